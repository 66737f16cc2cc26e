#!/usr/bin/env bash
# Start-up time and idle CPU at the menu, side by side with a bare ncurses
# program that draws one line. Run by hand: bench/menu_wait.sh [build-dir]
set -euo pipefail
build=${1:-build}
here=$(cd "$(dirname "$0")" && pwd)
program=$(cd "$build" && pwd)/dualreflex
work=$(mktemp -d)
trap 'tmux -S "$work/sock" kill-server 2>/dev/null; rm -rf "$work"' EXIT
g++ -O2 -o "$work/bare" "$here/bare_curses.cpp" $(pkg-config --cflags --libs ncursesw)
export LANG=C.UTF-8 TERM=xterm-256color
idle_seconds=${IDLE_SECONDS:-10}
runs=${RUNS:-5}

now() { date +%s.%N; }
calc() { awk "BEGIN { printf \"%.6f\", $1 }"; }
# Prints "<seconds to the drawn prompt> <CPU seconds while idle>" for one run of $1.
measure() {
  tmux -S "$work/sock" kill-server 2>/dev/null || true
  sleep 0.2
  local t0 t1 pid ticks0 ticks1 hz
  t0=$(now)
  tmux -S "$work/sock" -f /dev/null new-session -d -s b -x 80 -y 25 "exec $1"
  until tmux -S "$work/sock" capture-pane -p -t b 2>/dev/null | grep -q 'SELECTION (1 - 2) >?'; do
    sleep 0.002
  done
  t1=$(now)
  pid=$(tmux -S "$work/sock" list-panes -t b -F '#{pane_pid}')
  hz=$(getconf CLK_TCK)
  ticks0=$(awk '{print $14 + $15}' "/proc/$pid/stat")
  sleep "$idle_seconds"
  ticks1=$(awk '{print $14 + $15}' "/proc/$pid/stat")
  echo "$(calc "$t1 - $t0") $(calc "($ticks1 - $ticks0) / $hz")"
}

best() { sort -n | head -1; }
declare -A start cpu
for name in dualreflex bare; do
  cmd=$program
  [[ $name == bare ]] && cmd=$work/bare
  : > "$work/$name.runs"
  for _ in $(seq 1 "$runs"); do measure "$cmd" >> "$work/$name.runs"; done
  start[$name]=$(cut -d' ' -f1 "$work/$name.runs" | best)
  cpu[$name]=$(cut -d' ' -f2 "$work/$name.runs" | sort -n | tail -1)
done

printf '%-34s %12s %12s %8s\n' "" dualreflex "bare curses" ratio
printf '%-34s %11.1fms %11.1fms %8.2f\n' "start to drawn prompt (best of $runs)" \
  "$(calc "${start[dualreflex]} * 1000")" "$(calc "${start[bare]} * 1000")" \
  "$(calc "${start[dualreflex]} / ${start[bare]}")"
ratio=n/a
[[ $(calc "${cpu[bare]} > 0") == 1.000000 ]] && ratio=$(calc "${cpu[dualreflex]} / ${cpu[bare]}")
printf '%-34s %11.3fs %11.3fs %8s\n' "CPU while waiting ${idle_seconds}s (worst)" "${cpu[dualreflex]}" "${cpu[bare]}" "$ratio"
