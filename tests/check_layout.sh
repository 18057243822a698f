#!/usr/bin/env bash
# check_layout.sh SOURCE_DIR: the folder rules of the sources.
#   - Only host/ and the entries (<family>/entry/) include a host header
#     (host/..., the host's mex.h or matrix.h, the stand-in's headers);
#     tests/, fuzz/ and bench/ drive the entries and may too.  So the
#     kernels never touch the host.
#   - Each module of cmake/modules.txt has its entry in <family>/entry/,
#     and every source there is a module's entry.
set -u
root=$1
status=0
cd "$root" || exit 1

host_include='^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"](host/|standin/|mex\.h|matrix\.h)'
offenders=$(find . -path ./build -prune -o -path './build-*' -prune -o -path ./.git -prune -o \
              \( -name '*.h' -o -name '*.cpp' \) -print |
            sed 's|^\./||' |
            grep -vE '^(host|tests|fuzz|bench)/|^[^/]+/entry/' |
            while read -r f; do grep -lE "$host_include" "$f"; done)
if [ -n "$offenders" ]; then
  echo "files outside host/ and */entry/ that include a host header:"; echo "$offenders"
  status=1
fi

entries=$(awk '$1 == "module" { print $3 }' cmake/modules.txt | sort)
misplaced=$(echo "$entries" | grep -vE '^[^/]+/entry/[^/]+\.cpp$')
if [ -n "$misplaced" ]; then
  echo "module entries outside a <family>/entry/ folder:"; echo "$misplaced"
  status=1
fi
stray=$(comm -13 <(echo "$entries") <(find . -mindepth 3 -maxdepth 3 -path './*/entry/*.cpp' |
                                      sed 's|^\./||' | sort))
if [ -n "$stray" ]; then
  echo "sources in an entry folder that are no module's entry in cmake/modules.txt:"; echo "$stray"
  status=1
fi
[ $status -eq 0 ] && echo "$(echo "$entries" | wc -l) entries in */entry/; no host header outside host/ and the entries"
exit $status
