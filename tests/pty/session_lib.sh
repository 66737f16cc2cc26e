# shellcheck shell=bash
# Helpers for running the real program in tmux pseudo-terminals; sourced by
# the session scripts, which set $program first.
: "${program:?set program before sourcing session_lib.sh}"
export LANG=C.UTF-8 LC_ALL=C.UTF-8 TERM=xterm-256color
# ncurses keeps its allocations to the end of the process.
export ASAN_OPTIONS="detect_leaks=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
work=$(mktemp -d)
# No sound device: the speaker falls back to the bell.
export ALSA_CONFIG_PATH=$work/asound.conf
echo 'pcm.!default { type hw card 99 }' > "$ALSA_CONFIG_PATH"
sessions=0
socket=$work/tmux0.sock
failures=0

tm() { tmux -S "$socket" "$@"; }
session_cleanup() {
  for s in "$work"/tmux*.sock; do tmux -S "$s" kill-server 2>/dev/null; done
  rm -rf "$work"
}
trap session_cleanup EXIT

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
screen() { tm capture-pane -p -t t; }
# Compares the whole pane, trailing blanks dropped, with the expected screen
# tests/screens/$1.txt: the same screens that the web page is checked against.
expect_screen() {
  local expected
  expected=$(dirname "${BASH_SOURCE[0]}")/../screens/$1.txt
  diff <(screen | sed 's/ *$//') "$expected" >/dev/null || {
    fail "screen is not $1"
    diff <(screen | sed 's/ *$//') "$expected"
  }
}
# Waits until the pane shows a line matching $1.
wait_for() {
  for _ in $(seq 1 100); do
    screen | grep -q -- "$1" && return 0
    sleep 0.1
  done
  fail "never showed: $1"
  screen
  return 1
}
# A fresh tmux server for each session, $1 x $2 cells (80 x 25 by default).
# Environment settings for the program go in $session_env.
start() {
  tm kill-server 2>/dev/null
  sessions=$((sessions + 1))
  socket=$work/tmux$sessions.sock
  tm -f /dev/null new-session -d -s t -x "${1:-80}" -y "${2:-25}" \
    "printf 'BEFORE\n'; ${session_env:-} $program; echo \"EXIT=\$?\"; sleep 60"
}
# Types each argument as an answer followed by Enter.
answer() {
  for a in "$@"; do
    [[ -n $a ]] && tm send-keys -t t -l "$a"
    tm send-keys -t t Enter
  done
}
# The paper of the worked metric design (TEST, 60 L, 40 Hz, 5 cm) as od
# prints it: what the printer is given for it.
worked_report() {
  printf '%s\r\n' \
    '               DOUBLE-CHAMBER REFLEX DESIGN' '' '' \
    'V1 =  40 ' 'V2 =  20 ' 'F1 =  40  HZ' 'F2 =  77.19999694824219  HZ' 'D  =  5 ' \
    'LVD =  6.393235683441162 (DAMPED BOX)'
}
finish() {
  [[ $failures -eq 0 ]] && echo "all sessions passed"
  exit $((failures > 0))
}
