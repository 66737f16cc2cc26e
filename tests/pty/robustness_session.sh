#!/usr/bin/env bash
# The real program in a pseudo-terminal under hostile conditions: bytes that
# are no characters, signals, a spooler that never answers, a sound library
# that never returns.
set -u
program=$1
# shellcheck source=session_lib.sh
source "$(dirname "$0")/session_lib.sh"

pid_of_program() { pgrep -n -f "^$program\$"; }
# The terminal's modes as the shell finds them after the program: tmux's
# view of the pane and the line discipline's settings.
pane_modes() {
  tm display -p -t t '#{alternate_on} #{cursor_flag} #{keypad_cursor_flag} #{keypad_flag} #{insert_flag} #{origin_flag} #{wrap_flag} #{mouse_any_flag}'
  screen | grep '^MODES=' | tail -1
}
after_end() {  # expected EXIT=... text
  wait_for "$1" && wait_for '^MODES='
}
start_modes() {
  tm kill-server 2>/dev/null
  sessions=$((sessions + 1))
  socket=$work/tmux$sessions.sock
  tm -f /dev/null new-session -d -s t -x 80 -y 25 \
    "printf 'BEFORE\n'; ${session_env:-} $program; echo \"EXIT=\$?\"; echo \"MODES=\$(stty -g)\"; sleep 60"
}

# Bytes that are no character: each bad sequence is one key without a code
# (an empty cell), and the letters after it echo at once.
for bad in 'ff' '80' 'c3 41' 'e2 94'; do
  start
  wait_for 'SELECTION (1 - 2) >?' || continue
  printf '%b' "$(sed 's/\([0-9a-f][0-9a-f]\)/\\x\1/g; s/ //g' <<<"$bad")" > "$work/bad"
  tm load-buffer -b bad "$work/bad"
  tm paste-buffer -b bad -t t
  tm send-keys -t t -l 'abcdefghij'
  want='>?  abcdefghij$'
  [[ $bad == 'c3 41' ]] && want='>?  Aabcdefghij$'
  wait_for "$want" || echo "after bytes $bad"
done

# In a locale that is not UTF-8 every byte of 128 and more is such a key.
session_env="LANG=C LC_ALL=C"
start
wait_for 'SELECTION (1 - 2) >?'
tm send-keys -t t -l 'é'
printf '\xe9' > "$work/latin1"
tm load-buffer -b l1 "$work/latin1"
tm paste-buffer -b l1 -t t
tm send-keys -t t -l 'xy'
wait_for '>?    xy$'
session_env=

# The modes after the orderly end, to compare the signal ends with.
start_modes
wait_for 'SELECTION (1 - 2) >?'
# SIGPIPE is ignored: the program goes on, and ends in order.
kill -PIPE "$(pid_of_program)"
sleep 0.2
tm send-keys -t t -l 'AB'
wait_for '>? AB$'
tm send-keys -t t Escape
sleep 0.2
answer 2
after_end 'EXIT=0' && orderly=$(pane_modes)

# Every signal end gives the terminal back as the orderly end does, keypad
# mode included.
for signal in TERM HUP QUIT INT SEGV; do
  start_modes
  wait_for 'SELECTION (1 - 2) >?' || continue
  tm send-keys -t t -l 'ZZ'
  sleep 0.2
  kill -"$signal" "$(pid_of_program)"
  after_end 'EXIT=1[0-9][0-9]' || continue
  [[ $(pane_modes) == "$orderly" ]] || fail "modes after SIG$signal: '$(pane_modes)', want '$orderly'"
done

# A stop from outside, in a shell with job control: SIGTSTP gives the
# terminal back while stopped; SIGSTOP, which no program can catch, leaves it
# to the shell. After fg the program takes it again and repaints, its keys
# read one by one again (not a line that the terminal echoes).
for stop in TSTP STOP; do
  tm kill-server 2>/dev/null
  sessions=$((sessions + 1))
  socket=$work/tmux$sessions.sock
  tm -f /dev/null new-session -d -s t -x 80 -y 25 "env PS1='SHELL> ' bash --norc --noprofile -i"
  wait_for 'SHELL>' || continue
  tm send-keys -t t -l "$program"
  tm send-keys -t t Enter
  wait_for 'SELECTION (1 - 2) >?' || continue
  tm send-keys -t t -l 'AB'
  wait_for '>? AB$'
  kill -"$stop" "$(pid_of_program)"
  wait_for 'Stopped' || continue
  [[ $stop == TSTP ]] && screen | grep -q 'SELECTION' && fail "the program's screen stays while stopped"
  tm send-keys -t t -l 'fg'
  tm send-keys -t t Enter
  wait_for '>? AB$'
  tm send-keys -t t -l 'C'
  wait_for '>? ABC$' || echo "after SIG$stop and fg"
  screen | grep -q 'Stopped' && fail "the screen is not repainted after SIG$stop and fg"
done

# No report printed, no printing library loaded.
start
wait_for 'SELECTION (1 - 2) >?'
grep -q libcups "/proc/$(pid_of_program)/maps" && fail "the printing library is loaded at the menu"

# A spooler that accepts and never answers: error 24 within the bound.
python3 - "$work/port" <<'PY' &
import socket, sys, time
s = socket.socket()
s.bind(("127.0.0.1", 0))
s.listen(8)
open(sys.argv[1], "w").write(str(s.getsockname()[1]))
held = []
while True:
    held.append(s.accept()[0])
PY
listener=$!
for _ in $(seq 1 50); do [[ -s $work/port ]] && break; sleep 0.1; done
session_env="env CUPS_SERVER=127.0.0.1:$(cat "$work/port") PRINTER=nowhere"
start
wait_for 'SELECTION (1 - 2) >?'
answer 1 Y TEST 60 40 5
wait_for 'LINE PRINT OUTPUT (Y)?'
begin=$SECONDS
answer Y
for _ in $(seq 1 150); do screen | grep -q 'EXIT=' && break; sleep 0.1; done
took=$((SECONDS - begin))
screen | grep -q '^Error 24  at pgm-ctr: 23 *$' || { fail "silent spooler: no error 24"; screen; }
screen | grep -q 'EXIT=1' || fail "silent spooler: status"
((took <= 8)) || fail "silent spooler: $took s"
kill "$listener" 2>/dev/null
session_env=

# A sound library that never returns holds up neither the beep nor the end.
session_env="ALSA_CONFIG_PATH=/dev/zero"
start
wait_for 'SELECTION (1 - 2) >?'
answer 3
wait_for 'SELECTION (1 - 2) >?'
begin=$SECONDS
answer 2
wait_for 'EXIT=0'
((SECONDS - begin <= 4)) || fail "the end waited $((SECONDS - begin)) s for the tone"
session_env=

finish
