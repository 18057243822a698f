#!/usr/bin/env bash
# check_modules.sh MODULE...: each module must define mexFunction as its only
# exported symbol (besides, in a module of interleaved complex values, the
# host's marker of that layout) and contain no fused multiply-add instruction, x86-64 or
# aarch64 (they round once where the arithmetic rounds twice).
set -u
status=0
for m in "$@"; do
  exported=$(nm -D --defined-only "$m" | awk '{ print $NF }' | grep -vx '__mx_has_interleaved_complex__' | sort -u)
  if [ "$exported" != "mexFunction" ]; then
    echo "$m exports more than mexFunction:"; echo "$exported" | head -20
    status=1
  fi
  fma=$(objdump -d --no-show-raw-insn "$m" | grep -E '\bv?fn?m(add|sub)[0-9]{3}|\b(fmla|fmls|fmadd|fmsub|fnmadd|fnmsub)\b' | head -5)
  if [ -n "$fma" ]; then
    echo "$m contains fused multiply-adds:"; echo "$fma"
    status=1
  fi
done
[ $status -eq 0 ] && echo "$# modules: mexFunction only, no FMA"
exit $status
