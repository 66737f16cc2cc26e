#!/usr/bin/env bash
# Runs shellcheck on every shell script of the source tree: files named *.sh,
# *.bash or *.bash-completion, files whose #! line runs a shell, and files
# that name their shell in a "# shellcheck shell=" line near the top.
# Skipped (status 77) where shellcheck is missing, except in CI.
set -euo pipefail
root=$1
self=$(realpath "${BASH_SOURCE[0]}")
if ! command -v shellcheck >/dev/null; then
  echo "SKIP: shellcheck is not installed"
  [[ ${CI:-} == true ]] && exit 1
  exit 77
fi

cd "$root"
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  list() { git ls-files -z --cached --others --exclude-standard; }
else
  list() { find . -path './build*' -prune -o -path ./.git -prune -o -type f -printf '%P\0'; }
fi
scripts=()
while IFS= read -r -d '' f; do
  [[ -f $f ]] || continue
  case $f in
    *.sh | *.bash | *.bash-completion) scripts+=("$f"); continue ;;
  esac
  if head -n 1 "$f" | grep -Eq '^#! */(usr/)?bin/(env +)?(ba|da|k)?sh( |$)' ||
     head -n 3 "$f" | grep -Eq '^# shellcheck shell='; then
    scripts+=("$f")
  fi
done < <(list)

# The search must at least find this script and the CI script.
self=$(realpath --relative-to=. "$self")
for known in "$self" .ci/run; do
  [[ " ${scripts[*]} " == *" $known "* ]] || { echo "FAIL: $known was not found as a shell script"; exit 1; }
done
printf 'shellcheck: %s\n' "${scripts[@]}"
shellcheck "${scripts[@]}"
