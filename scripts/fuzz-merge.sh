#!/usr/bin/env bash
# Merges what the fuzzers of BUILD/ have gathered in BUILD/corpus/NAME/ back
# into the seeds of fuzz/corpus/NAME/: only the inputs that reach code the
# seeds do not (libFuzzer's -merge=1), each named by its SHA-1. The crashes
# found stay in BUILD/artifacts/ for a test of their own.
#
#   scripts/fuzz-merge.sh BUILD NAME...
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$1" && pwd)
shift
[[ $# -gt 0 ]] || { echo "fuzz-merge.sh: no fuzzer named" >&2; exit 2; }
for name in "$@"; do
  fuzzer=$build/fuzz/${name}_fuzzer
  [[ -x $fuzzer ]] || { echo "fuzz-merge.sh: no fuzzer '$name' in $build/fuzz" >&2; exit 2; }
  seeds=$root/fuzz/corpus/$name
  mkdir -p "$seeds" "$build/logs"
  if [[ ! -d $build/corpus/$name ]]; then
    echo "fuzzer $name: nothing gathered (make fuzz first)"
    continue
  fi
  before=$(find "$seeds" -type f | wc -l)
  (cd "$build" && "$fuzzer" -merge=1 -max_len="${MAX_LEN:-16384}" -timeout=10 -rss_limit_mb=2048 \
     "$seeds" "$build/corpus/$name" >"$build/logs/$name.merge.log" 2>&1) ||
    { echo "fuzz-merge.sh: merging $name failed (log: $build/logs/$name.merge.log)" >&2; exit 1; }
  after=$(find "$seeds" -type f | wc -l)
  echo "fuzzer $name: $((after - before)) new inputs in fuzz/corpus/$name ($after in all)"
done
