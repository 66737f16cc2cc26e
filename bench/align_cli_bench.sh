#!/usr/bin/env bash
# CPU time of the command line's search for the box that suits a driver, the
# whole run (reading, the search, the figures of the three boxes, the
# output): --align and --align=free for four drivers, the best of three runs
# each. Target: under 2 s of CPU for --align=free.
# Run by hand: bench/align_cli_bench.sh PROGRAM
set -euo pipefail
program=$1
declare -A drivers=(
  [10-inch]="--fs 38 --qts 0.38 --qes 0.45 --vas 95 --re 5.6 --le 0.9 --sd 214 --xmax 6"
  [6.5-inch]="--fs 45 --qts 0.36 --qes 0.40 --vas 18 --re 5.8 --le 0.5 --sd 133 --xmax 5"
  [12-inch]="--fs 25 --qts 0.6 --qes 0.67 --vas 150 --re 6.2 --le 1.5 --sd 500 --xmax 8"
  [15-inch]="--fs 40 --qts 0.2 --qes 0.21 --vas 180 --re 5.4 --le 1.2 --sd 855 --xmax 5"
)
TIMEFORMAT='%U %S'
over=0
printf '%-9s %-13s %8s\n' driver search "CPU s"
for name in 10-inch 6.5-inch 12-inch 15-inch; do
  for mode in --align --align=free; do
    best=
    for _ in 1 2 3; do
      # shellcheck disable=SC2086 # the driver's options, split on purpose
      t=$( { time "$program" ${drivers[$name]} "$mode" --format json > /dev/null 2>&3; } 3>/dev/null 2>&1 )
      cpu=$(awk '{ print $1 + $2 }' <<<"$t")
      if [[ -z $best ]] || awk -v a="$cpu" -v b="$best" 'BEGIN { exit !(a < b) }'; then best=$cpu; fi
    done
    printf '%-9s %-13s %8.2f\n' "$name" "$mode" "$best"
    if [[ $mode == --align=free ]] && awk -v a="$best" 'BEGIN { exit !(a >= 2) }'; then over=1; fi
  done
done
if (( over )); then echo "align_cli_bench: --align=free took 2 s of CPU or more" >&2; exit 1; fi
