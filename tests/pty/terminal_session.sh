#!/usr/bin/env bash
# The real program in a pseudo-terminal (tmux, 80 x 25, UTF-8): what a person
# at the terminal would see and what the shell gets back.
set -u
program=$1
# shellcheck source=session_lib.sh
source "$(dirname "$0")/session_lib.sh"

# The menu appears.
start
wait_for 'SELECTION (1 - 2) >?' && {
  expect_screen menu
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
# An escape sequence typed in one go is one key without a character (an
# empty cell), and nothing typed drives the terminal.
tm send-keys -t t -H 1b 5b 32 4a
tm send-keys -t t -l 'Q'
wait_for '>? XY☺ Q$' && {
  screen | grep -q "DON'T FORGET" || fail "the typed sequence cleared the terminal"
}
# Alt with a letter is one key without a character, the letter dropped.
tm send-keys -t t M-a
tm send-keys -t t -l 'C'
wait_for '>? XY☺ Q C$'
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
answer 1
wait_for 'METRIC SYSTEM (Y)?'
answer Y TEST 60 40
tm send-keys -t t -l 5
wait_for 'ENTER PORT DIAMETER, D? 5' && expect_screen dialogue-metric
answer ""
wait_for 'LINE PRINT OUTPUT (Y)?' && expect_screen results-metric
# Made too small and large again, the terminal shows the whole grid again.
before=$(screen)
tm resize-window -t t -x 50 -y 15
sleep 0.5
tm resize-window -t t -x 80 -y 25
sleep 0.5
[[ $(screen) == "$before" ]] || { fail "grid not redrawn after a resize"; screen; }
tm send-keys -t t Enter
wait_for 'ANOTHER DUAL-CHAMBER REFLEX DESIGN (Y)?'
tm send-keys -t t Enter
wait_for 'SELECTION (1 - 2) >?'

# A pasted line of 1000 characters arrives in order; the line keeps 255.
answer 1 N
wait_for 'ENTER SYSTEM NAME?'
tm send-keys -t t -l "$(printf 'ABCDEFGHIJ%.0s' {1..100})"
tm send-keys -t t Enter
wait_for 'ENTER TOTAL VOLUME, VB?' && {
  [[ $(screen | sed -n 8,11p | tr -d '\n') == "ENTER SYSTEM NAME? $(printf 'ABCDEFGHIJ%.0s' {1..25})ABCDE" ]] ||
    { fail "pasted line"; screen; }
}
answer 60 40 5
wait_for 'LINE PRINT OUTPUT (Y)?'
answer "" ""
wait_for 'SELECTION (1 - 2) >?'

# The imperial worked design.
answer 1 N TEST 2 30 3
wait_for 'LINE PRINT OUTPUT (Y)?' && expect_screen results-imperial
answer "" ""
wait_for 'SELECTION (1 - 2) >?'

# SIGTERM gives the terminal back.
tm send-keys -t t -l 'ZZ'
sleep 0.2
# Only the program of this session's pane: a child of the pane's shell.
pkill -TERM -P "$(tm display-message -p -t t '#{pane_pid}')" -f "^$program\$" || fail "no program to stop"
wait_for 'EXIT=143' && {
  screen | grep -q 'BEFORE' || fail "the normal screen is not back after SIGTERM"
}

# Resized while a line is typed (the terminal left in reverse by the input
# cursor), typed at in the small window, grown back: every cell and its
# attributes as before, the heading not inverted.
start
wait_for 'SELECTION (1 - 2) >?'
answer 1 Y
wait_for 'ENTER SYSTEM NAME?'
tm send-keys -t t -l 'BOX'
wait_for 'NAME? BOX$'
before=$(tm capture-pane -p -e -t t)
tm resize-window -t t -x 60 -y 20
sleep 0.3
tm send-keys -t t -l 'ES'
wait_for 'NAME? BOXES$'
tm send-keys -t t -H 7f 7f 7f
wait_for 'NAME? BO$'
tm send-keys -t t -l 'X'
wait_for 'NAME? BOX$'
tm resize-window -t t -x 80 -y 25
sleep 0.5
[[ $(tm capture-pane -p -e -t t) == "$before" ]] ||
  { fail "cells or attributes differ after a resize while typing"; tm capture-pane -p -e -t t | cat -v | head -5; }

# A run-time error: the error line stays on the normal terminal, status 1.
start
wait_for 'SELECTION (1 - 2) >?'
answer 1E39
wait_for 'EXIT=1' && {
  screen | grep -q '^Error 6  at pgm-ctr: 2 *$' || fail "error line on the normal terminal"
}

# In a locale that is not UTF-8 glyphs have ASCII stand-ins.
session_env="LANG=C LC_ALL=C"
start
wait_for 'SELECTION (1 - 2) >?'
tm send-keys -t t C-a
tm send-keys -t t -l 'x'
wait_for '>? @x$'
session_env=

# Not a terminal: error 5 on standard error, status 1.
out=$("$program" </dev/null 2>&1 >/dev/null); status=$?
[[ $status -eq 1 ]] || fail "not a terminal: status $status"
[[ $out == "Error 5  at pgm-ctr: 1 "$'\n'"dualreflex: no suitable screen: "* ]] || fail "not a terminal: '$out'"
[[ $out == *": standard input and output are not terminals" ]] || fail "not a terminal, why: '$out'"

# The pane with wrapped lines joined.
joined() { tm capture-pane -p -J -t t; }

# Too small a terminal: error 5 as well, and its size.
start 60 20
wait_for 'EXIT=1' && {
  screen | grep -q '^Error 5  at pgm-ctr: 1 *$' || fail "small terminal error line"
  joined | grep -qxF 'dualreflex: no suitable screen: the window is 60 x 20, smaller than 80 x 25' ||
    fail "small terminal, why: $(joined)"
}

# A terminal type that cannot draw the screen, or none: the same error line,
# and which it is.
while IFS='|' read -r setting why; do
  session_env=$setting
  start
  wait_for 'EXIT=1' && {
    screen | grep -q '^Error 5  at pgm-ctr: 1 *$' || fail "$setting: error line"
    joined | grep -qxF "dualreflex: no suitable screen: $why" || fail "$setting, why: $(joined)"
  }
done <<'CASES'
TERM=dumb|the terminal type TERM=dumb cannot place the cursor (cup), clear the screen (clear), show reverse video (rev, smso)
TERM=no-such-terminal|the terminal type TERM=no-such-terminal is not known (no terminfo entry)
TERM=|the terminal type is not known: TERM is empty
env -u TERM|the terminal type is not known: TERM is not set
CASES
session_env=

# The terminal's own key strings are one key each: F1 of the Linux console
# (ESC [ [ A), rxvt-unicode's Shift+Delete (ESC [ 3 $, which no letter ends).
while IFS='|' read -r terminal bytes; do
  session_env="TERM=$terminal"
  start
  wait_for 'SELECTION (1 - 2) >?' || continue
  tm send-keys -t t -l 'X'
  # shellcheck disable=SC2086  # the bytes are separate words
  tm send-keys -t t -H $bytes 59
  wait_for '>? X Y$'
  tm send-keys -t t Left Left
  wait_for '>? X$'
done <<'CASES'
linux|1b 5b 5b 41
rxvt-unicode|1b 5b 33 24
CASES
session_env=

# A character whose bytes come in reads of their own is one character, even
# with no escape delay at all: "é" as C3, a pause, then A9.
session_env="ESCDELAY=0"
start
wait_for 'SELECTION (1 - 2) >?'
tm send-keys -t t -l 'X'
tm send-keys -t t -H c3
sleep 0.2
tm send-keys -t t -H a9
tm send-keys -t t -l 'Y'
wait_for '>? XéY$'
session_env=""

finish
