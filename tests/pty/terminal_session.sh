#!/usr/bin/env bash
# The real program in a pseudo-terminal (tmux, 80 x 25, UTF-8): what a person
# at the terminal would see and what the shell gets back.
set -u
program=$1
export LANG=C.UTF-8 LC_ALL=C.UTF-8 TERM=xterm-256color
# ncurses keeps its allocations to the end of the process.
export ASAN_OPTIONS="detect_leaks=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
# No sound device: the speaker falls back to the bell.
work=$(mktemp -d)
export ALSA_CONFIG_PATH=$work/asound.conf
echo 'pcm.!default { type hw card 99 }' > "$ALSA_CONFIG_PATH"
sessions=0
socket=$work/tmux0.sock
failures=0
tm() { tmux -S "$socket" "$@"; }
cleanup() {
  for s in "$work"/tmux*.sock; do tmux -S "$s" kill-server 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
screen() { tm capture-pane -p -t t; }
# Waits until the pane shows a line matching $1.
wait_for() {
  for _ in $(seq 1 100); do
    screen | grep -q -- "$1" && return 0
    sleep 0.1
  done
  fail "never showed: $1"; screen; return 1
}
# A fresh tmux server for each session, $1 x $2 cells (80 x 25 by default).
start() {
  tm kill-server 2>/dev/null
  sessions=$((sessions + 1))
  socket=$work/tmux$sessions.sock
  tm -f /dev/null new-session -d -s t -x "${1:-80}" -y "${2:-25}" \
    "printf 'BEFORE\n'; $program; echo \"EXIT=\$?\"; sleep 30"
}

# The menu appears.
start
wait_for 'SELECTION (1 - 2) >?' && {
  screen | head -1 | grep -q "^                        DON'T FORGET TO USE CAPS LOCK$" || fail "menu heading"
  screen | grep -q 'BEFORE' && fail "the normal screen shows through"
}

# Left arrow, Backspace sent as 127 and Escape edit the line.
tm send-keys -t t -l 'ABCD'
tm send-keys -t t Left
tm send-keys -t t -H 7f
wait_for '>? AB$'
tm send-keys -t t Escape
sleep 0.3
tm send-keys -t t -l 'XY'
wait_for '>? XY$'
# A typed control code shows its glyph: Ctrl+A is the smiling face.
tm send-keys -t t C-a
wait_for '>? XY☺'
# An escape sequence typed in one go erases the line (Escape) and the rest
# shows as glyphs: nothing typed drives the terminal.
tm send-keys -t t -H 1b 5b 32 4a
wait_for '>? \[2J$' && {
  screen | grep -q "DON'T FORGET" || fail "the typed sequence cleared the terminal"
}
tm send-keys -t t Escape
sleep 0.3
tm send-keys -t t -l '2'
tm send-keys -t t Enter
wait_for 'EXIT=0' && {
  screen | grep -q 'BEFORE' || fail "the normal screen is not back after the end"
  screen | grep -q 'SELECTION' && fail "the program's screen is left behind"
}

# A wrong choice, then a whole design through to the result screen.
start
wait_for 'SELECTION (1 - 2) >?'
tm send-keys -t t -l '1'; tm send-keys -t t Enter
wait_for 'METRIC SYSTEM (Y)?'
for answer in Y TEST 60 40 5; do
  tm send-keys -t t -l "$answer"; tm send-keys -t t Enter
done
wait_for 'LINE PRINT OUTPUT (Y)?' && {
  screen | grep -q '^F2 =  77.19999694824219  HZ$' || fail "F2 line"
  screen | grep -q '^LVD =  6.393235683441162 (DAMPED BOX)$' || fail "LVD line"
}
tm send-keys -t t Enter
wait_for 'ANOTHER DUAL-CHAMBER REFLEX DESIGN (Y)?'
tm send-keys -t t Enter
wait_for 'SELECTION (1 - 2) >?'

# SIGTERM gives the terminal back.
tm send-keys -t t -l 'ZZ'
sleep 0.2
pkill -TERM -f "^$program\$" || fail "no program to stop"
wait_for 'EXIT=143' && {
  screen | grep -q 'BEFORE' || fail "the normal screen is not back after SIGTERM"
}

# A run-time error: the error line stays on the normal terminal, status 1.
start
wait_for 'SELECTION (1 - 2) >?'
tm send-keys -t t -l '1E39'; tm send-keys -t t Enter
wait_for 'EXIT=1' && {
  screen | grep -q '^Error 6  at pgm-ctr: 2 *$' || fail "error line on the normal terminal"
}

# Not a terminal: error 5 on standard error, status 1.
out=$("$program" </dev/null 2>&1 >/dev/null); status=$?
[[ $status -eq 1 ]] || fail "not a terminal: status $status"
[[ $out == "Error 5  at pgm-ctr: 1 " ]] || fail "not a terminal: '$out'"

# Too small a terminal: error 5 as well.
start 60 20
wait_for 'EXIT=1' && {
  screen | grep -q '^Error 5  at pgm-ctr: 1 *$' || fail "small terminal error line"
}

[[ $failures -eq 0 ]] && echo "all terminal sessions passed"
exit $((failures > 0))
