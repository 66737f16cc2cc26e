#!/usr/bin/env bash
# The manual pages pass mandoc's lint with no message from warnings up, and
# man-db's formatting (groff) prints no warning. Skipped (status 77) where
# the tools are missing, except in CI.
set -euo pipefail
root=$1
for tool in mandoc man groff; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is not installed"
    [[ ${CI:-} == true ]] && exit 1
    exit 77
  fi
done

failures=0
pages=("$root"/doc/*.[1-8])
[[ -f ${pages[0]} ]] || { echo "FAIL: no manual page in $root/doc"; exit 1; }
for page in "${pages[@]}"; do
  if ! lint=$(mandoc -Tlint -W warning "$page" 2>&1) || [[ -n $lint ]]; then
    echo "FAIL: mandoc -Tlint $page:"; echo "$lint"; failures=$((failures + 1))
  fi
  formatted=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null) || true
  if [[ -n $formatted ]]; then
    echo "FAIL: man --warnings -l $page:"; echo "$formatted"; failures=$((failures + 1))
  fi
done
[[ $failures -eq 0 ]] && echo "manual pages clean: ${pages[*]}"
exit $((failures > 0))
