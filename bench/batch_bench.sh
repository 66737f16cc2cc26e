#!/usr/bin/env bash
# CPU time of a batch of 100,000 designs in each output format, of 10,000
# designs with a driver and --response at the default grid (target: under 2 s
# of CPU), of a --plot sweep of about a million designs, and the peak memory
# of a million rows streamed.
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

# 10,000 designs with a driver each (the batch's driver columns) and their
# response at the default grid, 136 rows a design, in each format.
drivers=10000
"$(dirname "$0")/driver_batch.py" "$drivers" > "$work/drivers.csv"
printf '%-22s %10s %10s %10s\n' "with --response" "user s" "sys s" "CPU s"
for format in text csv json; do
  best=
  for _ in 1 2 3; do
    # The warnings (a cone past Xmax, a port too fast) are not timed output.
    t=$( { time "$program" --batch "$work/drivers.csv" --response --format "$format" > /dev/null 2>&3; } 3>/dev/null 2>&1 )
    cpu=$(awk '{ print $1 + $2 }' <<<"$t")
    if [[ -z $best ]] || awk -v a="$cpu" -v b="${best%% *}" 'BEGIN { exit !(a < b) }'; then
      best="$cpu $t"
    fi
  done
  read -r cpu user sys <<<"$best"
  printf '%-22s %10s %10s %10s%s\n' "$drivers designs, $format" "$user" "$sys" "$cpu" \
    "$(awk -v c="$cpu" 'BEGIN { if (c >= 2) print "  OVER TARGET (2 s)" }')"
done

# A --plot sweep of 990,001 designs whose chart takes the results' place on
# standard output: only the chart's points are made of each design, no
# results screen (target: under 2.5 s of CPU; it was 3.6 s when every
# design's screen was formatted and thrown away).
best=
for _ in 1 2 3; do
  # The warnings (ports too small to be cut) are not timed output.
  t=$( { time "$program" --vb 60 --f1 40 --d 1:100:0.0001 --plot > /dev/null 2>&3; } 3>/dev/null 2>&1 )
  cpu=$(awk '{ print $1 + $2 }' <<<"$t")
  if [[ -z $best ]] || awk -v a="$cpu" -v b="$best" 'BEGIN { exit !(a < b) }'; then best=$cpu; fi
done
printf '%-22s %10s CPU s%s\n' "--plot sweep" "$best" \
  "$(awk -v c="$best" 'BEGIN { if (c >= 2.5) print "  OVER TARGET (2.5 s)" }')"

# Peak resident memory of a batch of a million rows streamed through a pipe:
# flat, whatever the number of rows (target: under 10 MB). Read from the
# program's own high-water mark once every row is out, its input still open.
python3 - "$program" <<'PY'
import subprocess, sys, threading
rows = 1000000
program = subprocess.Popen([sys.argv[1], "--batch", "-", "--format", "csv"],
                           stdin=subprocess.PIPE, stdout=subprocess.PIPE)
feeder = threading.Thread(target=lambda: (program.stdin.write(b"name,units,VB,F1,D\n"),
                                          program.stdin.write(b"A,metric,60,40,5\n" * rows),
                                          program.stdin.flush()))
feeder.start()
reader = threading.Thread(target=lambda: [program.stdout.readline() for _ in range(rows + 1)])
reader.start()
reader.join(300)
if reader.is_alive():
    program.kill()
    sys.exit("the rows did not come out while the input was still open")
feeder.join()
with open("/proc/%d/status" % program.pid) as status:
    peak = next(int(line.split()[1]) for line in status if line.startswith("VmHWM:")) / 1024
program.stdin.close()
program.wait()
print("%d rows through a pipe: peak resident %.1f MB (target under 10 MB)%s"
      % (rows, peak, "" if peak < 10 else "  OVER TARGET"))
PY
