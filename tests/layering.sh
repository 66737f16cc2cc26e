#!/usr/bin/env bash
# The layers include one way only. Each folder of src/ names the folders whose
# headers it may include; any other project include fails the test.
set -u
src=${1:-$(dirname "$0")/../src}
declare -A allowed=(
  [base]="base"
  [acoustics]="base acoustics"
  [search]="base acoustics search"
  [console]="base console"
  [printer]="base printer"
  [calculator]="base console printer calculator"
  [platform]="base console printer platform"
  [chart]="base chart"
  [cli]="base console printer calculator chart acoustics search build_plan box_drawing cli"
  [web]="base console printer web"
  [build_plan]="build_plan"
  [box_drawing]="base chart build_plan box_drawing"
)
failures=0
for folder in "$src"/*/; do
  layer=$(basename "$folder")
  if [[ -z ${allowed[$layer]+set} ]]; then
    echo "FAIL: src/$layer is not a known layer"
    failures=$((failures + 1))
    continue
  fi
  while IFS=: read -r file line include; do
    target=$(sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*["<]([^/">]+)\/.*/\1/' <<<"$include")
    [[ $target == "$include" || -z ${allowed[$target]+set} ]] && continue  # not a project header
    if [[ " ${allowed[$layer]} " != *" $target "* ]]; then
      echo "FAIL: ${file#"$src"/}:$line includes $target/, which $layer may not use"
      failures=$((failures + 1))
    fi
  done < <(grep -HnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*["<]' -r "$folder")
done
# No header includes itself through others (#pragma once would hide the
# loop until an include order breaks the build): tsort finds a loop.
loops=$(
  grep -HoE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"]+\.h"' -r "$src" --include='*.h' |
    sed -E 's#^'"$src"'/?([^:]+)\.h:.*"([^"]+)\.h"$#\2 \1#' |
    awk '$1 != $2' | tsort 2>&1 >/dev/null)
if [[ -n $loops ]]; then
  echo "FAIL: headers that include each other:"
  printf '  %s\n' "$loops"
  failures=$((failures + 1))
fi
[[ $failures -eq 0 ]] && echo "layering holds"
exit $((failures > 0))
