#!/usr/bin/env bash
# CPU time of a batch of 100,000 designs in each output format.
# Run by hand: bench/batch_bench.sh PROGRAM [rows]
set -euo pipefail
program=$1
rows=${2:-100000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 - "$rows" > "$work/designs.csv" <<'PY'
import random, sys
random.seed(1)
print("name,units,VB,F1,D")
for i in range(int(sys.argv[1])):
    print("BOX %d,%s,%.3f,%.2f,%.2f" % (i, random.choice(["metric", "imperial"]),
          random.uniform(1, 200), random.uniform(20, 80), random.uniform(2, 10)))
PY
TIMEFORMAT='%U %S'
printf '%-8s %10s %10s %12s\n' format "user s" "sys s" "rows/s CPU"
for format in text csv json; do
  best=
  for _ in 1 2 3; do
    # The designs' warnings (ports that cannot be built) are not timed output.
    t=$( { time "$program" --batch "$work/designs.csv" --format "$format" > /dev/null 2>&3; } 3>/dev/null 2>&1 )
    cpu=$(awk '{ print $1 + $2 }' <<<"$t")
    if [[ -z $best ]] || awk -v a="$cpu" -v b="${best%% *}" 'BEGIN { exit !(a < b) }'; then
      best="$cpu $t"
    fi
  done
  read -r cpu user sys <<<"$best"
  printf '%-8s %10s %10s %12.0f\n' "$format" "$user" "$sys" "$(awk -v r="$rows" -v c="$cpu" 'BEGIN { print r / c }')"
done
