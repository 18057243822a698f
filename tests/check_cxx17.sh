#!/usr/bin/env bash
# check_cxx17.sh COMPILER INCLUDE_FLAGS -- SOURCE...: every module source
# (entries and kernels) compiles as C++17, the standard MATLAB's mex line
# uses, against a host's MEX header.
set -u
cxx=$1; shift
flags=()
while [ "$1" != "--" ]; do flags+=("$1"); shift; done
shift
status=0
for src in "$@"; do
  "$cxx" -std=c++17 -fsyntax-only -Wall -ffp-contract=off "${flags[@]}" "$src" || { echo "not C++17: $src"; status=1; }
done
[ $status -eq 0 ] && echo "$# sources compile as C++17"
exit $status
