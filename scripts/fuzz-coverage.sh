#!/usr/bin/env bash
# The line coverage that each fuzzer's corpus gives of the parser it is for:
# the fuzzers of COVERAGE_BUILD/ (built with clang's -fprofile-instr-generate
# -fcoverage-mapping, no sanitizers) run once over the seeds of
# fuzz/corpus/NAME/ and what FUZZ_BUILD/corpus/NAME/ has gathered, and
# llvm-cov reports the parser's files. The full reports are left in
# COVERAGE_BUILD/coverage/NAME.txt.
#
#   scripts/fuzz-coverage.sh COVERAGE_BUILD FUZZ_BUILD NAME...
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$1" && pwd)
gathered=$(cd "$2" 2>/dev/null && pwd || echo "$2")  # absent before the first `make fuzz`
shift 2
[[ $# -gt 0 ]] || { echo "fuzz-coverage.sh: no fuzzer named" >&2; exit 2; }
profdata=${LLVM_PROFDATA:-llvm-profdata-14}
cov=${LLVM_COV:-llvm-cov-14}

# The parser that each harness is for.
parser_of() {
  case $1 in
    batch) echo src/cli/batch_reader.cpp src/cli/batch_columns.cpp ;;
    options) echo src/cli/options.cpp ;;
    number) echo src/base/fields.cpp src/base/number_text.cpp ;;
    utf8) echo src/base/utf8.cpp ;;
    keys) echo src/platform/key_decoder.cpp ;;
    sweep) echo src/cli/sweep.cpp ;;
    driver) echo src/cli/driver_input.cpp ;;
    chart) echo src/chart/axis.cpp src/chart/text_grid.cpp src/chart/response_chart.cpp src/chart/sweep_chart.cpp ;;
    web) echo src/web_command.cpp src/cli/options.cpp ;;
    atomic_file) echo src/cli/atomic_file.cpp ;;
    *) echo "fuzz-coverage.sh: no parser known for '$1'" >&2; exit 2 ;;
  esac
}

mkdir -p "$build/coverage"
printf '%-12s %8s %8s %7s  %s\n' fuzzer lines missed cover files
for name in "$@"; do
  fuzzer=$build/fuzz/${name}_fuzzer
  [[ -x $fuzzer ]] || { echo "fuzz-coverage.sh: no fuzzer '$name' in $build/fuzz" >&2; exit 2; }
  inputs=("$root/fuzz/corpus/$name")
  [[ ! -d $gathered/corpus/$name ]] || inputs+=("$gathered/corpus/$name")
  raw=$build/coverage/$name.profraw
  rm -f "$raw"
  (cd "$build" && LLVM_PROFILE_FILE="$raw" "$fuzzer" -runs=0 -max_len="${MAX_LEN:-16384}" \
     -timeout=30 "${inputs[@]}" >"$build/coverage/$name.log" 2>&1) ||
    { echo "fuzz-coverage.sh: $name failed on its corpus (log: $build/coverage/$name.log)" >&2; exit 1; }
  "$profdata" merge -sparse "$raw" -o "$build/coverage/$name.profdata"
  read -r -a files <<<"$(parser_of "$name")"
  paths=()
  for f in "${files[@]}"; do paths+=("$root/$f"); done
  "$cov" report "$fuzzer" -instr-profile="$build/coverage/$name.profdata" "${paths[@]}" \
    >"$build/coverage/$name.txt"
  # The TOTAL line: regions, missed, cover, functions, missed, cover, lines, missed, cover, ...
  read -r _ _ _ _ _ _ _ lines missed cover _ < <(grep '^TOTAL' "$build/coverage/$name.txt")
  printf '%-12s %8s %8s %7s  %s\n' "$name" "$lines" "$missed" "$cover" "${files[*]}"
done
