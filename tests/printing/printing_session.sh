#!/usr/bin/env bash
# The whole program printing through a real CUPS spooler: queues whose
# backend (dualreflex-capture) appends each job's bytes to a file.
# Needs a running cupsd, the backend installed and the right to add queues;
# without them the test is skipped (status 77), except in CI.
set -u
program=$1
source "$(dirname "$0")/../pty/session_lib.sh"

skip() {
  echo "SKIP: $*"
  [[ ${CI:-} == true ]] && exit 1
  exit 77
}
lpstat -r 2>/dev/null | grep -q 'is running' || skip "no CUPS scheduler running"
[[ -x /usr/lib/cups/backend/dualreflex-capture ]] || skip "capture backend not installed"

queues=()
add_queue() {  # name, device URI
  lpadmin -p "$1" -E -v "$2" -m raw 2>/dev/null || skip "cannot add a CUPS queue"
  queues+=("$1")
}
remove_queues() {
  for q in "${queues[@]}"; do lpadmin -x "$q" 2>/dev/null; done
  session_cleanup
}
trap remove_queues EXIT

capture=$work/paper.out
: > "$capture"
chmod 666 "$capture"
tag=dr$$
add_queue "${tag}ok" "dualreflex-capture:$capture"
add_queue "${tag}reject" "dualreflex-capture:$work/reject.out"
cupsreject "${tag}reject"
add_queue "${tag}empty" "dualreflex-capture:$work/empty.out?media-empty"
# One job through the queue makes its printer report media-empty.
echo x | lp -d "${tag}empty" >/dev/null
for _ in $(seq 1 50); do
  lpstat -l -p "${tag}empty" | grep -q 'media-empty' && break
  sleep 0.2
done

report=$(printf '%s\r\n' \
  '               DOUBLE-CHAMBER REFLEX DESIGN' '' '' \
  'V1 =  40 ' 'V2 =  20 ' 'F1 =  40  HZ' 'F2 =  77.19999694824219  HZ' 'D  =  5 ' \
  'LVD =  6.393235683441162 (DAMPED BOX)' | od -An -tx1)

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
for _ in $(seq 1 100); do [[ -s $capture ]] && break; sleep 0.1; done
[[ $(od -An -tx1 < "$capture") == "$report" ]] || { fail "printed report"; od -c "$capture"; }
answer N 2
wait_for 'EXIT=0'

# Faults: each stops with its error while the result screen is up.
expect_error() {  # environment, error line
  session_env=$1
  start
  design
  answer Y
  wait_for 'EXIT=1' && { screen | grep -q "^$2 *\$" || fail "expected '$2'"; }
}
expect_error "env -u LPDEST PRINTER=${tag}reject" 'Error 57  at pgm-ctr: 18'
expect_error "env -u LPDEST PRINTER=${tag}empty" 'Error 27  at pgm-ctr: 18'
expect_error "env -u LPDEST PRINTER=${tag}none" 'Error 24  at pgm-ctr: 18'

# With the scheduler stopped no spooler answers: a time-out.
if [[ $(id -u) -eq 0 ]]; then
  pkill -x cupsd
  for _ in $(seq 1 50); do pgrep -x cupsd >/dev/null || break; sleep 0.1; done
  expect_error "env -u LPDEST PRINTER=${tag}ok" 'Error 24  at pgm-ctr: 18'
  mkdir -p /run/cups && cupsd
  for _ in $(seq 1 50); do lpstat -r 2>/dev/null | grep -q 'is running' && break; sleep 0.2; done
fi

finish
