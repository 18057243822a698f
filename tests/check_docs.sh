#!/usr/bin/env bash
# check_docs.sh ROOT: every file the README and docs/*.md name must exist.
# Checked: relative markdown links (from the file that holds them), and
# backticked paths under the source folders (from ROOT). Paths in build
# folders, absolute paths and patterns (<...>, *, {...}) are not files of
# the tree and are skipped.
set -u
root=${1:-.}
cd "$root" || exit 2
status=0
checked=0
tops='adjoint|forward|dense|common|host|simd|reference|tests|bench|scripts|cmake|toolbox|fuzz|docs|examples|demo|\.ci'
for doc in README.md docs/*.md; do
  dir=$(dirname "$doc")
  # ](target) links, without anchors or URLs.
  while IFS= read -r link; do
    [ -z "$link" ] && continue
    checked=$((checked + 1))
    if [ ! -e "$dir/$link" ]; then
      echo "$doc: link to $link: no such file"; status=1
    fi
  done < <(grep -oE '\]\([^)]+\)' "$doc" | sed -E 's/^\]\(//; s/\)$//; s/#.*//' |
           grep -vE '^(https?:|mailto:|$)')
  # `path` in backticks, under a source folder.
  while IFS= read -r path; do
    checked=$((checked + 1))
    if [ ! -e "$path" ]; then
      echo "$doc: \`$path\`: no such file"; status=1
    fi
  done < <(grep -oE '`[^` ]+`' "$doc" | tr -d '`' | grep -E "^($tops)/" |
           grep -vE '[<>*{}]')
done
[ $status -eq 0 ] && echo "README.md and docs/*.md: $checked named files exist"
exit $status
