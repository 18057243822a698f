#!/usr/bin/env bash
# check_kernels.sh NM OBJDUMP LIBRARY: the kernel library holds no fused
# multiply-add instruction (x86-64 or aarch64: they round once where the
# arithmetic rounds twice), and each per-unit object (*_<unit>, for the
# units of simd/units.h) defines exactly its one table and no weak or other
# global symbol, so that the linker can never keep a copy of a shared
# function compiled for a wider unit.
set -u
nm=$1 objdump=$2 lib=$3
status=0

# The units' ids and table suffixes, from the rows "X(arg, id, Name, arch)".
units_h="$(dirname "$0")/../simd/units.h"
ids=$(sed -n 's/^ *X(arg, \([a-z0-9]*\), [A-Za-z0-9]*, [a-z0-9_]*).*/\1/p' "$units_h" | paste -sd'|')
names=$(sed -n 's/^ *X(arg, [a-z0-9]*, \([A-Za-z0-9]*\), [a-z0-9_]*).*/\1/p' "$units_h" | paste -sd'|')
if [ -z "$ids" ] || [ -z "$names" ]; then
  echo "no vector units read from $units_h"; exit 1
fi

fma=$("$objdump" -d --no-show-raw-insn "$lib" |
      grep -E '\bv?fn?m(add|sub)[0-9]{3}|\b(fmla|fmls|fmadd|fmsub|fnmadd|fnmsub)\b' | head -5)
if [ -n "$fma" ]; then
  echo "$lib contains fused multiply-adds:"; echo "$fma"
  status=1
fi

units=0
# Members of the archive and their defined global symbols ("member: T sym"),
# less those the toolchain adds itself (ASan's ODR indicators, the
# unwinder's reference to the C++ personality routine).
while read -r member; do
  [[ "$member" =~ _($ids)\.cpp\.o(bj)?$ ]] || continue
  units=$((units + 1))
  defined=$("$nm" -C --defined-only "$lib" 2>/dev/null |
            awk -v m="$member:" '$0 == m { on = 1; next } /:$/ { on = 0 } on && NF >= 3 { print }' |
            awk '$2 ~ /^[A-Zu]$/ && $2 != "U" && $3 !~ /^(__odr_asan\.|DW\.ref\.__gxx_personality_v0$)/ { $1 = ""; print }')
  weak=$(echo "$defined" | awk '$1 ~ /^[WVu]$/')
  count=$(echo "$defined" | grep -c . || true)
  if [ -n "$weak" ] || [ "$count" -gt 1 ]; then
    echo "$member defines more than its table:"; echo "$defined" | head -10
    status=1
  fi
  if [ "$count" -eq 1 ] && ! echo "$defined" | grep -qE "gg::detail::k[A-Z][A-Za-z]+($names)\$"; then
    echo "$member defines something other than a unit's table: $defined"
    status=1
  fi
done < <("$nm" -A --defined-only "$lib" 2>/dev/null | sed -n 's/^[^:]*:\([^:]*\):.*/\1/p' | sort -u)

if [ $units -eq 0 ]; then
  echo "no per-unit objects found in $lib"; status=1
fi
[ $status -eq 0 ] && echo "$lib: no FMA; $units per-unit objects define their table alone"
exit $status
