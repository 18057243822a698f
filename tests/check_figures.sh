#!/usr/bin/env bash
# The accuracy figures of the single-precision path, from their one table
# (host/transform_args.h: the floor and the growth per cell of its rounding
# bound, the error near tol = 10), as the help texts of the transforms and
# the documentation state them:
#   the bound            max(<floor>, <per cell> * max(N1, N2))  (* or ×)
#   where it warns       tol <= <floor / 10> on any grid; tol = 1e-5 on
#                        grids wider than <1e-4 / per cell>
#   no accuracy          <error near 10> at tol near 10
# Fails when a text states the bound or a threshold with other figures, or
# leaves one out.
#
#   check_figures.sh <source dir>
set -u
src=${1:?usage: check_figures.sh <source dir>}
table=$src/host/transform_args.h
figure() {
  sed -n "s/^constexpr double $1 = \([0-9.e+-]*\);.*/\1/p" "$table"
}
floor=$(figure kSinglePrecisionFloor)
cell=$(figure kCoordinateErrorPerCell)
nearTen=$(figure kErrorNearTolTen)
if [ -z "$floor" ] || [ -z "$cell" ] || [ -z "$nearTen" ]; then
  echo "check_figures: the table in $table lacks a figure" >&2
  exit 1
fi
# 2e-05 -> 2e-5, as the texts write exponents.
short() { sed 's/e-0*/e-/; s/e+0*/e/'; }
threshold=$(awk -v f="$floor" 'BEGIN { printf "%g", f / 10 }' | short)
width=$(awk -v c="$cell" 'BEGIN { printf "%d", 1e-4 / c }')

status=0
problem() {
  echo "check_figures: $1" >&2
  status=1
}
# Every text is checked whole: the help texts one by one, the README with
# the docs it links (where sections may live).
check() {
  local name=$1
  shift
  local text
  text=$(sed 's/^%//' "$@" | tr '\n' ' ' | tr -s ' ')
  local bounds
  bounds=$(grep -o 'max([0-9.e+-]*, [0-9.e+-]* [*×] max(N1, N2))' <<<"$text" | sort -u)
  [ -n "$bounds" ] || problem "$name states no bound max($floor, $cell * max(N1, N2))"
  while IFS= read -r b; do
    [ -z "$b" ] && continue
    case "$b" in
      "max($floor, $cell * max(N1, N2))" | "max($floor, $cell × max(N1, N2))") ;;
      *) problem "$name states the bound $b; the table gives max($floor, $cell * max(N1, N2))" ;;
    esac
  done <<<"$bounds"
  grep -q "tol [<≤]=* *$threshold on any grid" <<<"$text" ||
    problem "$name does not say that it warns at tol <= $threshold on any grid"
  while IFS= read -r t; do
    [ -n "$t" ] && problem "$name states \"$t\"; the table gives $threshold"
  done < <(grep -o 'tol [<≤]=* *[0-9.e+-]* on any grid' <<<"$text" | grep -v " $threshold on any grid")
  grep -q "grids wider than $width" <<<"$text" ||
    problem "$name does not say that tol = 1e-5 warns on grids wider than $width"
  while IFS= read -r t; do
    [ -n "$t" ] && problem "$name states \"$t\"; the table gives $width"
  done < <(grep -o 'grids wider than [0-9]*' <<<"$text" | grep -v "than $width\$")
  grep -q "$nearTen" <<<"$text" || problem "$name does not state the error $nearTen near tol = 10"
}
check toolbox/nufft2_adjoint.m "$src/toolbox/nufft2_adjoint.m"
check toolbox/nufft2_forward.m "$src/toolbox/nufft2_forward.m"
check "README.md and docs/" "$src/README.md" $(ls "$src"/docs/*.md 2>/dev/null)
[ $status -eq 0 ] && echo "check_figures: max($floor, $cell * max(N1, N2)), tol <= $threshold, wider than $width, $nearTen near tol = 10: stated alike everywhere"
exit $status
