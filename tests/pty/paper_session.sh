#!/usr/bin/env bash
# The dialogue's reports kept in a file (--paper) on a machine without a
# printer: each one appended with the bytes the printer would get, and a
# file that cannot take them the printer's fault, never a silent loss.
set -u
program=$1
# shellcheck source=session_lib.sh
source "$(dirname "$0")/session_lib.sh"

# No spooler to be had, whatever the machine has: reports can only go to the file.
session_env="env -u LPDEST PRINTER=none CUPS_SERVER=$work/no-spooler.sock"
paper=$work/paper.prn
dialogue=$program

printed() {  # from the units' question: the worked metric design, printed
  wait_for 'METRIC SYSTEM (Y)?'
  answer Y TEST 60 40 5
  wait_for 'LINE PRINT OUTPUT (Y)?'
  answer Y
  wait_for 'ANOTHER DUAL-CHAMBER REFLEX DESIGN (Y)?'
}

# Two reports, after what the file held: appended, byte for byte.
printf 'kept\n' > "$paper"
program="$dialogue --paper $paper"
start
wait_for 'SELECTION (1 - 2) >?'
answer 1
printed
answer Y
printed
answer N 2
wait_for 'EXIT=0'
[[ $(od -An -tx1 < "$paper") == $({ printf 'kept\n'; worked_report; worked_report; } | od -An -tx1) ]] ||
  { fail "the paper file after two reports"; od -c "$paper"; }

# A file that cannot be written stops the dialogue with the printer's I/O
# error and says why once the terminal is back: one that cannot be opened at
# the report's first byte (as a destination that refuses the job), one that
# cannot take the report at its end (as a failing write to the job).
while read -r target at reason; do
  program="$dialogue --paper $target"
  start
  wait_for 'SELECTION (1 - 2) >?'
  answer 1 Y TEST 60 40 5
  wait_for 'LINE PRINT OUTPUT (Y)?'
  answer Y
  wait_for 'EXIT=1' && {
    screen | grep -q "^Error 57  at pgm-ctr: $at *\$" || { fail "$target: no error 57 at $at"; screen; }
    tm capture-pane -p -J -t t | grep -qx "dualreflex: the paper file '$target' cannot be written: $reason" ||
      { fail "$target: not the reason"; screen; }
  }
done <<LIST
/dev/full 52 No space left on device
$work/no-folder/paper.prn 23 No such file or directory
LIST
program=$dialogue

# On the command line --print takes --paper too; -P with it is a usage error.
: > "$paper"
for _ in 1 2; do
  "$program" --vb 60 --f1 40 --d 5 --name TEST --print --paper "$paper" > "$work/cli.out" 2>&1 ||
    fail "--print --paper: status $? $(cat "$work/cli.out")"
done
[[ $(od -An -tx1 < "$paper") == $({ worked_report; worked_report; } | od -An -tx1) ]] ||
  { fail "--print --paper twice"; od -c "$paper"; }
"$program" --vb 60 --f1 40 --d 5 --print --paper /dev/full > "$work/cli.out" 2> "$work/cli.err"
status=$?
# The design is still written; only its paper is missing.
if [[ $status -ne 1 ||
      $(cat "$work/cli.err") != "dualreflex: error 57: the paper file '/dev/full' cannot be written: No space left on device" ]] ||
   ! grep -q '^LVD =  6.393235683441162 (DAMPED BOX)$' "$work/cli.out"; then
  fail "--print --paper /dev/full: status $status $(cat "$work/cli.err")"
fi
"$program" --paper "$paper" -P lab > /dev/null 2> "$work/cli.err"
status=$?
if [[ $status -ne 2 ]] || ! grep -q "both say where reports go" "$work/cli.err"; then
  fail "--paper with -P: status $status $(cat "$work/cli.err")"
fi

finish
