#!/usr/bin/env bash
# Checks that every C and C++ file of the source tree is in the format that
# .clang-format describes (clang-format-14, as Debian 12 has it): the files
# that differ are named, with the first lines of the change each needs.
# Skipped (status 77) where clang-format-14 is missing, except in CI.
set -euo pipefail
root=$1
format=${CLANG_FORMAT:-clang-format-14}
if ! command -v "$format" >/dev/null; then
  echo "SKIP: $format is not installed"
  [[ ${CI:-} == true ]] && exit 1
  exit 77
fi

cd "$root"
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  list() { git ls-files -z --cached --others --exclude-standard -- '*.c' '*.cpp' '*.h'; }
else
  list() { find . -path './build*' -prune -o -path ./.git -prune -o -path ./node_modules -prune -o \
             -type f \( -name '*.c' -o -name '*.cpp' -o -name '*.h' \) -printf '%P\0'; }
fi
differ=0
while IFS= read -r -d '' f; do
  [[ -f $f ]] || continue
  if ! "$format" --style=file "$f" | cmp -s - "$f"; then
    echo "not formatted: $f ($format -i $f)"
    "$format" --style=file "$f" | diff -u "$f" - | sed -n '3,12p'
    differ=$((differ + 1))
  fi
done < <(list)
if ((differ > 0)); then
  echo "$differ files are not in the format of .clang-format"
  exit 1
fi
