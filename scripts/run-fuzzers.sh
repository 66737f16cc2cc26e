#!/usr/bin/env bash
# Runs the fuzzers of BUILD/fuzz/ at once, each for SECONDS, on the corpus
# that BUILD/corpus/NAME/ has gathered (the seeds of fuzz/corpus/NAME/ copied
# into it first: nothing new is written into the source tree; `make
# fuzz-merge` takes what is new back), with the dictionary fuzz/NAME.dict and
# inputs up to MAX_LEN bytes (16384 unless set: past the 4096-byte limits of
# a field and a driver-file line). Fails when a
# fuzzer finds a crash, a sanitizer report, a leak, a timeout or too much
# memory; the input that did it is kept in BUILD/artifacts/NAME/ and the log in
# BUILD/logs/NAME.log.
#
#   scripts/run-fuzzers.sh BUILD SECONDS NAME...
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$1" && pwd)
seconds=$2
shift 2
[[ $# -gt 0 ]] || { echo "run-fuzzers.sh: no fuzzer named" >&2; exit 2; }

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"

pids=()
for name in "$@"; do
  fuzzer=$build/fuzz/${name}_fuzzer
  [[ -x $fuzzer ]] || { echo "run-fuzzers.sh: no fuzzer '$name' in $build/fuzz" >&2; exit 2; }
  mkdir -p "$build/corpus/$name" "$build/artifacts/$name" "$build/logs"
  cp -p "$root/fuzz/corpus/$name"/* "$build/corpus/$name/"
  dictionary=()
  [[ ! -f $root/fuzz/$name.dict ]] || dictionary=(-dict="$root/fuzz/$name.dict")
  (cd "$build" && exec "$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
     -max_len="${MAX_LEN:-16384}" "${dictionary[@]}" \
     -detect_leaks=1 -print_final_stats=1 -artifact_prefix="$build/artifacts/$name/" \
     "$build/corpus/$name" >"$build/logs/$name.log" 2>&1) &
  pids+=($!)
done

failed=0
i=0
for name in "$@"; do
  log=$build/logs/$name.log
  if wait "${pids[$i]}"; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    took=$(sed -n 's/^Done [0-9]* runs in \([0-9]*\) second.*/\1/p' "$log")
    rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
    echo "fuzzer $name: ok, ${runs:-?} runs in ${took:-?} s (${rate:-?} per second)"
  else
    failed=1
    echo "fuzzer $name: FAILED (log: $log)" >&2
    grep -E -A 40 '^(==[0-9]+==ERROR|rule broken|.*runtime error|==[0-9]+== ERROR: libFuzzer)' "$log" | head -60 >&2 || tail -n 40 "$log" >&2
  fi
  i=$((i + 1))
done
exit "$failed"
