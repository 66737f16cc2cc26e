#!/usr/bin/env bash
# make test-fresh: the README's quick start and CI's install order on Debian 12
# systems made from nothing, as a new builder's machine would be. Each system
# is Debian's mmdebstrap of bookworm (variant apt) with git, make and sudo,
# under build-fresh/, with a clone of this checkout's HEAD in /root/dualreflex:
#   1. `make run` in a terminal of its own (tmux, 80 x 25, which that system
#      gets too) until the menu is drawn; `2` Enter then ends it, status 0.
#   2. In a second system, `scripts/install-deps.sh arm64`, then `make build`.
# The two run side by side. Everything comes from the package archive
# (FRESH_MIRROR, FRESH_SECURITY_MIRROR; Debian's by default). The systems,
# their mounts and whatever still runs in them are gone afterwards, also
# after a failure or Ctrl+C. A failure names its step and shows the end of
# that step's output; each step's whole output stays in build-fresh/STEP.log.
# Runs as root (through sudo otherwise): it makes systems and mounts.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
if [[ $(id -u) -ne 0 ]]; then
  exec sudo --preserve-env=JOBS,CI,FRESH_MIRROR,FRESH_SECURITY_MIRROR,FRESH_TIMEOUT "$0" "$@"
fi
jobs=${JOBS:-$(nproc)}
mirror=${FRESH_MIRROR:-http://deb.debian.org/debian}
security=${FRESH_SECURITY_MIRROR:-http://deb.debian.org/debian-security}
# How long each step may take, in seconds, installing and building included.
timeout=${FRESH_TIMEOUT:-2400}
menu='SELECTION (1 - 2) >?'
# The checkout may belong to the user sudo came from.
git() { command git -c safe.directory='*' "$@"; }

command -v mmdebstrap >/dev/null || "$root/scripts/install-deps.sh" fresh
commit=$(git -C "$root" rev-parse HEAD)
[[ -z $(git -C "$root" status --porcelain --untracked-files=no) ]] ||
  echo "test-fresh: changes not committed are not tested: it clones $commit" >&2

mkdir -p "$root/build-fresh"
work=$(mktemp -d "$root/build-fresh/systems.XXXXXX")
# Readable by apt's download user, as a system's folder is.
chmod 755 "$work"
background=()

# shellcheck disable=SC2317 # these run from the trap
# The mounts under the systems' folder, the deepest first.
mounts() { awk -v top="$work/" 'index($2, top) == 1 { print $2 }' /proc/mounts | sort -r; }
# kill_tree PID: that process and all it started.
# shellcheck disable=SC2317
kill_tree() {
  local child
  for child in $(ps -o pid= --ppid "$1"); do kill_tree "$child"; done
  kill "$1" 2>/dev/null || true
}
# shellcheck disable=SC2317
cleanup() {
  local status=$? pid link target
  trap - EXIT INT TERM
  for pid in "${background[@]}"; do kill_tree "$pid"; done
  for pid in "${background[@]}"; do wait "$pid" 2>/dev/null || true; done
  # Whatever runs inside a system: the tmux server, a build.
  for link in /proc/[0-9]*/root; do
    target=$(readlink "$link" 2>/dev/null) || continue
    [[ $target == "$work"/* ]] || continue
    pid=${link#/proc/}; pid=${pid%/root}
    kill -KILL "$pid" 2>/dev/null || true
  done
  for target in $(mounts); do
    umount "$target" 2>/dev/null || umount -l "$target" || true
  done
  if [[ -n $(mounts) ]]; then
    echo "test-fresh: still mounted, $work left behind: $(mounts | tr '\n' ' ')" >&2
  else
    # Not across into another file system, should a mount have stayed.
    rm -rf --one-file-system "$work"
  fi
  exit "$status"
}
trap cleanup EXIT
trap 'echo "test-fresh: interrupted" >&2; exit 130' INT
trap 'echo "test-fresh: terminated" >&2; exit 143' TERM

now() { date +%s; }
start=$(now)
say() { printf 'test-fresh: [%4ds] %s\n' $(($(now) - start)) "$*"; }

# make_system NAME PACKAGES: $work/NAME, a bookworm with those packages added
# and the checkout cloned in, /proc and /dev mounted.
make_system() {
  local dir=$work/$1
  # Each step in turn: errexit does not hold where this is a condition.
  mmdebstrap --variant=apt --include="$2" bookworm "$dir" \
    "deb $mirror bookworm main" "deb $mirror bookworm-updates main" \
    "deb $security bookworm-security main" &&
    git clone -q --no-hardlinks --no-checkout "$root" "$dir/root/dualreflex" &&
    git -C "$dir/root/dualreflex" checkout -q --detach "$commit" &&
    mount -t proc proc "$dir/proc" &&
    mount --bind /dev "$dir/dev" &&
    mount --bind /dev/pts "$dir/dev/pts"
}
# in_system NAME COMMAND...: COMMAND run as root in the system, with a clean
# environment.
in_system() {
  local dir=$work/$1
  shift
  chroot "$dir" /usr/bin/env -i HOME=/root TERM=xterm-256color LANG=C.UTF-8 \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    CI="${CI:-}" JOBS="$jobs" "$@"
}
# keep STEP LOG: the step's output kept in build-fresh/STEP.log.
keep() { cp "$2" "$root/build-fresh/$1.log" 2>/dev/null || true; }
# fail STEP LOG MESSAGE: the step's failure and the end of its output.
fail() {
  echo "test-fresh: FAIL: step $1: $3; the last lines of its output (all of it in build-fresh/$1.log):" >&2
  tail -n 40 "$2" | sed 's/^/  | /' >&2
  return 1
}

# Step 2 in the background: the arm64 cross tools first, then the build.
step2() {
  local log=$work/arm64-build.log status=0
  {
    make_system arm64 git,make,sudo &&
      in_system arm64 timeout --kill-after=30 "$timeout" \
        sh -c 'cd /root/dualreflex && scripts/install-deps.sh arm64 && make build'
  } >"$log" 2>&1 || status=$?
  keep arm64-build "$log"
  case $status in
    0) ;;
    124 | 137) fail arm64-build "$log" "scripts/install-deps.sh arm64 && make build took more than ${timeout}s"; return 1 ;;
    *) fail arm64-build "$log" "scripts/install-deps.sh arm64 && make build failed (status $status)"; return 1 ;;
  esac
}
step2 &
background+=($!)
say "step arm64-build: a system of its own, scripts/install-deps.sh arm64, make build (in the background)"

# Step 1: make run in a terminal, the menu, then 2 Enter.
step1() {
  local log=$work/make-run.log tmux=(in_system run tmux -f /tmp/tmux.conf) screen='' ended=''
  make_system run git,make,sudo,tmux >"$log" 2>&1 ||
    { keep make-run "$log"; fail make-run "$log" "making the system failed"; return 1; }
  # A history long enough for what installing and building print.
  printf 'set -g history-limit 20000\nset -g remain-on-exit on\n' >"$work/run/tmp/tmux.conf"
  "${tmux[@]}" new-session -d -s fresh -x 80 -y 25 \
    'cd /root/dualreflex && make run; echo $? > /tmp/make-run.status' >>"$log" 2>&1 ||
    { keep make-run "$log"; fail make-run "$log" "tmux did not start"; return 1; }
  local deadline
  deadline=$(($(now) + timeout))
  until grep -qF "$menu" <<<"$screen"; do
    [[ ! -f $work/run/tmp/make-run.status ]] || { ended="make run ended before the menu was drawn"; break; }
    (($(now) < deadline)) || { ended="no menu after ${timeout}s"; break; }
    sleep 2
    screen=$("${tmux[@]}" capture-pane -p -t fresh) || { ended="the terminal is gone"; break; }
  done
  if [[ -z $ended ]]; then
    say "step make-run: the menu is drawn; 2 Enter"
    printf '%s\n' "--- the menu:" "$screen" "---" >>"$log"
    "${tmux[@]}" send-keys -t fresh -l 2
    "${tmux[@]}" send-keys -t fresh Enter
    deadline=$(($(now) + 30))
    until [[ -f $work/run/tmp/make-run.status ]] || (($(now) >= deadline)); do sleep 0.5; done
    if [[ ! -f $work/run/tmp/make-run.status ]]; then
      ended="2 Enter did not end the program in 30 s"
    elif [[ $(cat "$work/run/tmp/make-run.status") != 0 ]]; then
      ended="make run ended with status $(cat "$work/run/tmp/make-run.status")"
    fi
  fi
  "${tmux[@]}" capture-pane -p -J -S - -t fresh >>"$log" 2>&1 || true
  "${tmux[@]}" kill-server 2>/dev/null || true
  keep make-run "$log"
  [[ -z $ended ]] || { fail make-run "$log" "$ended"; return 1; }
}
say "step make-run: a system of its own, make run in tmux until the menu"
status=0
if step1; then say "step make-run: passed"; else status=1; fi
if wait "${background[0]}"; then say "step arm64-build: passed"; else status=1; fi
background=()
if [[ $status -eq 0 ]]; then say "PASS"; else say "FAIL"; fi
exit "$status"
