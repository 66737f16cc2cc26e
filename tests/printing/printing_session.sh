#!/usr/bin/env bash
# The whole program printing through a real CUPS spooler: queues whose
# backend (dualreflex-capture) appends each job's bytes to a file.
# Runs a scheduler of its own; where none can be started the test is skipped
# (status 77), except in CI.
set -u
program=$1
# shellcheck source=../pty/session_lib.sh
source "$(dirname "$0")/../pty/session_lib.sh"

skip() {
  echo "SKIP: $*"
  [[ ${CI:-} == true ]] && exit 1
  exit 77
}

# A scheduler of the test's own: its own configuration, spool and socket in
# the work folder, so that no spooler of the system is touched.
{ command -v cupsd && command -v lpadmin; } >/dev/null || skip "CUPS is not installed"
cups=$work/cups
mkdir -p "$cups"/{etc,bin/backend,spool/tmp,run,cache,log}
for d in filter daemon cgi-bin monitor notifier driver; do ln -s "/usr/lib/cups/$d" "$cups/bin/$d"; done
# Mode 0700: run as the scheduler's own user, so it may write into the work folder.
install -m 0700 "$(dirname "$0")/capture-backend" "$cups/bin/backend/dualreflex-capture"
# Beside the socket, where the scheduler knows the user by the socket's
# credentials, a TCP port, where a queue may ask for a password.
tcp_port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
cat > "$cups/etc/cupsd.conf" <<EOF
Listen $cups/cups.sock
Listen 127.0.0.1:$tcp_port
LogLevel warn
Browsing No
WebInterface No
DefaultAuthType None
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
<Policy password>
  <Limit Create-Job Print-Job Send-Document>
    AuthType Basic
    Require valid-user
    Order deny,allow
  </Limit>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
EOF
cat > "$cups/etc/cups-files.conf" <<EOF
ServerRoot $cups/etc
ServerBin $cups/bin
DataDir /usr/share/cups
RequestRoot $cups/spool
TempDir $cups/spool/tmp
StateDir $cups/run
CacheDir $cups/cache
AccessLog $cups/log/access_log
ErrorLog $cups/log/error_log
PageLog $cups/log/page_log
EOF
export CUPS_SERVER=$cups/cups.sock
cupsd -f -c "$cups/etc/cupsd.conf" -s "$cups/etc/cups-files.conf" 2>"$work/cupsd.err" &
cupsd_pid=$!
stop_cupsd() {
  kill "$cupsd_pid" 2>/dev/null
  wait "$cupsd_pid" 2>/dev/null
}
trap 'stop_cupsd; session_cleanup' EXIT
for _ in $(seq 1 50); do lpstat -r 2>/dev/null | grep -q 'is running' && break; sleep 0.1; done
lpstat -r 2>/dev/null | grep -q 'is running' ||
  { cat "$work/cupsd.err" "$cups/log/error_log" 2>/dev/null; skip "cannot start a scheduler"; }

add_queue() {  # name, device URI
  lpadmin -p "$1" -E -v "$2" -m raw 2>/dev/null || skip "cannot add a queue"
}

capture=$work/paper.out
: > "$capture"
chmod 666 "$capture"
tag=dr$$
add_queue "${tag}ok" "dualreflex-capture:$capture"
add_queue "${tag}reject" "dualreflex-capture:$work/reject.out"
cupsreject "${tag}reject"
add_queue "${tag}empty" "dualreflex-capture:$work/empty.out?media-empty"
add_queue "${tag}password" "dualreflex-capture:$work/password.out"
lpadmin -p "${tag}password" -o printer-op-policy=password 2>/dev/null || skip "cannot set a queue's policy"
# One job through the queue makes its printer report media-empty.
echo x | lp -d "${tag}empty" >/dev/null
for _ in $(seq 1 50); do
  lpstat -l -p "${tag}empty" | grep -q 'media-empty' && break
  sleep 0.2
done

report=$(worked_report | od -An -tx1)

# The capture holds the report, byte for byte, once the job has gone through.
expect_report() {  # what printed it
  for _ in $(seq 1 100); do [[ -s $capture ]] && break; sleep 0.1; done
  [[ $(od -An -tx1 < "$capture") == "$report" ]] || { fail "report from $1"; od -c "$capture"; }
  : > "$capture"
}

design() {  # the worked metric design up to the print question
  wait_for 'SELECTION (1 - 2) >?'
  answer 1 Y TEST 60 40 5
  wait_for 'LINE PRINT OUTPUT (Y)?'
}

# A yes prints the report while the program runs, byte for byte.
session_env="env -u LPDEST PRINTER=${tag}ok"
start
design
answer Y
wait_for 'ANOTHER DUAL-CHAMBER REFLEX DESIGN (Y)?'
expect_report "the dialogue"
answer N 2
wait_for 'EXIT=0'

# -P names the destination, in the dialogue and on the command line alike.
session_env="env -u LPDEST -u PRINTER"
dialogue=$program
program="$dialogue -P ${tag}ok"
start
design
answer Y
wait_for 'ANOTHER DUAL-CHAMBER REFLEX DESIGN (Y)?'
expect_report "the dialogue with -P"
program=$dialogue
env -u LPDEST -u PRINTER "$program" --vb 60 --f1 40 --d 5 --name TEST --print -P "${tag}ok" \
  > "$work/cli.out" 2> "$work/cli.err" || fail "--print: status $? $(cat "$work/cli.err")"
grep -q '^LVD =  6.393235683441162 (DAMPED BOX)$' "$work/cli.out" || fail "--print: results"
expect_report "--print"
env -u LPDEST "$program" --vb 60 --f1 40 --d 5 --print -P "${tag}empty" \
  > "$work/cli.out" 2> "$work/cli.err"
status=$?
# The design is still written; only its paper is missing.
if [[ $status -ne 1 ]] || ! grep -q '^LVD =  6.393235683441162 (DAMPED BOX)$' "$work/cli.out"; then
  fail "--print out of paper: status $status"
fi
grep -q '^dualreflex: error 27: the printer is out of paper$' "$work/cli.err" || fail "--print: $(cat "$work/cli.err")"

# Faults: each stops with its error while the result screen is up.
expect_error() {  # environment, error line
  session_env=$1
  start
  design
  answer Y
  wait_for 'EXIT=1' && { screen | grep -q "^$2 *\$" || fail "expected '$2'"; }
}
expect_error "env -u LPDEST PRINTER=${tag}reject" 'Error 57  at pgm-ctr: 23'
expect_error "env -u LPDEST PRINTER=${tag}empty" 'Error 27  at pgm-ctr: 23'
expect_error "env -u LPDEST PRINTER=${tag}none" 'Error 24  at pgm-ctr: 23'

# A queue that asks for a password: the job is refused at once, error 57 at
# the report's end, where the job is made. The program asks for none: on its
# screen the printing library's own prompt would break the grid and read the
# keys, and the bound would end it anyway.
session_env="env -u LPDEST CUPS_SERVER=127.0.0.1:$tcp_port PRINTER=${tag}password"
start
design
begin=$SECONDS
answer Y
prompted=
for _ in $(seq 1 100); do
  screen | grep -q 'Password' && prompted=$(screen | grep 'Password')
  screen | grep -q 'EXIT=' && break
  sleep 0.1
done
[[ -z $prompted ]] || fail "a password asked for on the program's screen: $prompted"
screen | grep -q '^Error 57  at pgm-ctr: 52 *$' || { fail "a queue asking for a password: no error 57 at the job's end"; screen; }
((SECONDS - begin <= 3)) || fail "a queue asking for a password: $((SECONDS - begin)) s"
env -u LPDEST CUPS_SERVER="127.0.0.1:$tcp_port" "$program" --vb 60 --f1 40 --d 5 --print \
  -P "${tag}password" > "$work/cli.out" 2> "$work/cli.err" </dev/null
status=$?
[[ $status -eq 1 && $(cat "$work/cli.err") == 'dualreflex: error 57: the printer refuses the job' ]] ||
  fail "--print, a queue asking for a password: status $status $(cat "$work/cli.err")"
[[ -s $work/password.out ]] && fail "a queue asking for a password printed the report"

# A spooler that stops answering holds the report up to the 5 s bound and no
# longer, whatever the printing library tries again on its own: silent from
# the first request, or passing the first requests of the report through to
# the scheduler and silent from a later one.
stalls=0
stall() {  # request to stall at; "" for a listener that never answers
  stalls=$((stalls + 1))
  stall_socket=$work/stall$stalls.sock
  python3 "$(dirname "$0")/stalling_spooler.py" "$stall_socket" ${1:+"$CUPS_SERVER" "$1"} \
    > "$stall_socket.log" &
  stall_pid=$!
  for _ in $(seq 1 50); do [[ -S $stall_socket ]] && break; sleep 0.1; done
}
unstall() {  # what was tested; the request that must have been reached
  kill "$stall_pid"
  wait "$stall_pid" 2>/dev/null
  local seen=connection
  [[ -n ${2:-} ]] && seen="request $2"
  grep -qx "$seen" "$stall_socket.log" || fail "$1: the spooler never saw $seen"
}
for at in "" 2 3; do
  stall "$at"
  started=$(date +%s%N)
  env -u LPDEST CUPS_SERVER="$stall_socket" timeout 200 "$program" --vb 60 --f1 40 --d 5 \
    --print -P "${tag}ok" > "$work/cli.out" 2> "$work/cli.err"
  status=$?
  held=$((($(date +%s%N) - started) / 1000000))
  [[ $status -eq 1 && $(cat "$work/cli.err") == 'dualreflex: error 24: '* ]] ||
    fail "--print, silent from request ${at:-1}: status $status $(cat "$work/cli.err")"
  ((held < 10000)) || fail "--print, silent from request ${at:-1}: held for $held ms"
  unstall "--print, silent from request ${at:-1}" "$at"
done
# A batch against a silent spooler: the first report waits out the bound,
# then printing ends for the batch with one message and every design is
# still written.
stall ""
started=$(date +%s%N)
printf 'name,units,VB,F1,D\nA,metric,60,40,5\nB,metric,50,40,5\nC,metric,40,40,5\n' |
  env -u LPDEST CUPS_SERVER="$stall_socket" timeout 200 "$program" --batch - --format csv \
    --print -P "${tag}ok" > "$work/cli.out" 2> "$work/cli.err"
status=$?
held=$((($(date +%s%N) - started) / 1000000))
[[ $status -eq 1 && $(wc -l < "$work/cli.out") -eq 4 && $(wc -l < "$work/cli.err") -eq 1 &&
   $(cat "$work/cli.err") == 'dualreflex: standard input:2: error 24: '*'; no more reports are printed' ]] ||
  fail "--batch --print, silent spooler: status $status $(cat "$work/cli.out" "$work/cli.err")"
((held < 10000)) || fail "--batch --print, silent spooler: held for $held ms"
unstall "--batch --print, silent spooler"
# A queue that rejects the job: said once for the batch.
printf 'name,units,VB,F1,D\nA,metric,60,40,5\nB,metric,50,40,5\n' |
  env -u LPDEST PRINTER="${tag}reject" "$program" --batch - --print > "$work/cli.out" 2> "$work/cli.err"
status=$?
[[ $status -eq 1 && $(grep -c 'DOUBLE-CHAMBER' "$work/cli.out") -eq 2 && $(wc -l < "$work/cli.err") -eq 1 &&
   $(cat "$work/cli.err") == *'error 57: '* ]] ||
  fail "--batch --print, rejecting queue: status $status $(cat "$work/cli.err")"

stall ""
program="$dialogue -P ${tag}ok"
expect_error "env -u LPDEST CUPS_SERVER=$stall_socket" 'Error 24  at pgm-ctr: 23'
program=$dialogue
unstall "the dialogue, silent spooler"
: > "$capture"

# With the scheduler stopped no spooler answers: a time-out.
stop_cupsd
expect_error "env -u LPDEST PRINTER=${tag}ok" 'Error 24  at pgm-ctr: 23'

finish
