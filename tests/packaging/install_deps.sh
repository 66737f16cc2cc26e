#!/usr/bin/env bash
# What scripts/install-deps.sh installs, given what a machine has: run with
# stand-ins for dpkg-query, dpkg, apt-get, sudo and npm first on PATH, which
# answer from a made-up package database and write down what they were asked
# to do, so nothing is installed. A package named without an architecture is
# the machine's own and NAME:ARCH is that architecture's: a twin of another
# architecture does not count as installed, one for every architecture does.
set -uo pipefail
export LC_ALL=C
root=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

mkdir "$work/bin"
# The package database is FAKE_INSTALLED, words applied in order: "*:ARCH"
# has every package installed for ARCH, "NAME:ARCH" that one, "-NAME:ARCH"
# not that one; "NAME:ARCH=STATUS" gives it another status (config-files,
# say). dpkg-query -W prints FORMAT once for each architecture a package is
# known for, as the real one does, and fails for a package it does not know.
cat >"$work/bin/dpkg-query" <<'EOF'
#!/usr/bin/env bash
format='${binary:Package}\t${Version}\n' names=()
while [[ $# -gt 0 ]]; do
  case $1 in
    -W | --show) ;;
    -f | --showformat) format=$2; shift ;;
    -f=* | --showformat=*) format=${1#*=} ;;
    -*) echo "dpkg-query stand-in: unexpected option $1" >&2; exit 3 ;;
    *) names+=("$1") ;;
  esac
  shift
done
[[ ${#names[@]} -gt 0 ]] || { echo "dpkg-query stand-in: no package named" >&2; exit 3; }
status=0
for pattern in "${names[@]}"; do
  name=${pattern%%:*} want=
  [[ $pattern != *:* ]] || want=${pattern#*:}
  declare -A known=()
  for word in $FAKE_INSTALLED; do
    entry=${word#-} state='install ok installed'
    [[ $entry != *=* ]] || { state=${entry#*=}; entry=${entry%%=*}; }
    [[ ${entry%%:*} == "$name" || ${entry%%:*} == '*' ]] || continue
    if [[ $word == -* ]]; then unset "known[${entry#*:}]"; else known[${entry#*:}]=$state; fi
  done
  found=0
  for arch in "${!known[@]}"; do
    [[ -z $want || $want == "$arch" ]] || continue
    line=${format//'${Package}'/$name}
    line=${line//'${binary:Package}'/$name:$arch}
    line=${line//'${Architecture}'/$arch}
    line=${line//'${Status}'/${known[$arch]}}
    line=${line//'${db:Status-Abbrev}'/ii }
    printf '%b' "$line"
    found=1
  done
  unset known
  [[ $found -eq 1 ]] || { echo "dpkg-query: no packages found matching $pattern" >&2; status=1; }
done
exit "$status"
EOF
cat >"$work/bin/dpkg" <<'EOF'
#!/usr/bin/env bash
case $1 in
  --print-architecture) echo "$FAKE_NATIVE" ;;
  --print-foreign-architectures) [[ -z $FAKE_FOREIGN ]] || printf '%s\n' $FAKE_FOREIGN ;;
  --add-architecture) echo "add-architecture $2" >>"$FAKE_LOG" ;;
  *) echo "dpkg stand-in: unexpected $*" >>"$FAKE_LOG"; exit 3 ;;
esac
EOF
cat >"$work/bin/apt-get" <<'EOF'
#!/usr/bin/env bash
# Writes down the packages of an install, the options left out.
words=() install=0
for word in "$@"; do
  case $word in
    -o) ;;
    -*) ;;
    install) install=1 ;;
    *) [[ $install -eq 0 ]] || words+=("$word") ;;
  esac
done
if [[ $install -eq 1 ]]; then echo "install ${words[*]}" >>"$FAKE_LOG"; fi
EOF
cat >"$work/bin/sudo" <<'EOF'
#!/usr/bin/env bash
exec "$@"
EOF
cat >"$work/bin/npm" <<'EOF'
#!/usr/bin/env bash
echo "npm $*" >>"$FAKE_LOG"
EOF
chmod +x "$work/bin"/*

# run NATIVE FOREIGN INSTALLED ARGS...: the script's status, the packages
# it installed (sorted) and dpkg's other actions.
run() {
  export FAKE_NATIVE=$1 FAKE_FOREIGN=$2 FAKE_INSTALLED=$3 FAKE_LOG=$work/log
  shift 3
  : >"$FAKE_LOG"
  PATH="$work/bin:$PATH" bash "$root/scripts/install-deps.sh" "$@" >"$work/out" 2>&1
  status=$?
  # The packages of the install line, sorted.
  packages=$(sed -n 's/^install //p' "$FAKE_LOG" | tr ' ' '\n' | sed '/^$/d' | sort | tr '\n' ' ')
  packages=${packages% }
  actions=$(grep -v '^install ' "$FAKE_LOG" | grep -v '^npm ' | sort | tr '\n' ';')
}

# What each group installs on an amd64 machine with nothing of it installed:
# the yardstick for the machines that have only other architectures' twins.
declare -A fresh
for group in build dev arm64 "deb arm64" web fuzz bench fresh ""; do
  # shellcheck disable=SC2086 # the group may be two words, or none
  run amd64 "" "" $group
  [[ $status -eq 0 ]] || fail "[$group] on an empty machine: status $status: $(cat "$work/out")"
  [[ -n $packages ]] || fail "[$group] on an empty machine installs nothing"
  fresh[${group:-full}]=$packages
done

# Cases: description | native | foreign | installed | arguments |
# the packages installed ("=GROUP": the same as on an empty amd64 machine;
# "=full" for no group; "-": none) | dpkg's other actions, ";"-terminated.
while IFS='|' read -r what native foreign have args want actions_want; do
  [[ -n $what ]] || continue
  # shellcheck disable=SC2086 # the arguments are words
  run "$native" "$foreign" "$have" $args
  [[ $status -eq 0 ]] || { fail "$what: status $status: $(cat "$work/out")"; continue; }
  case $want in
    =*) want=${fresh[${want#=}]} ;;
    -) want= ;;
  esac
  [[ $packages == "$want" ]] || fail "$what: installs '$packages', not '$want'"
  [[ $actions == "$actions_want" ]] || fail "$what: dpkg did '$actions', not '$actions_want'"
done <<'EOF'
only the arm64 twins installed: dev installs the machine's own|amd64|arm64|*:arm64|dev|=dev|
only the arm64 twins installed: make test's own too|amd64|arm64|*:arm64||=full|
only the arm64 twins installed: build installs the machine's own|amd64|arm64|*:arm64|build|=build|
the libasound2-dev of arm64 alone, the rest there|amd64|arm64|*:amd64 *:arm64 -libasound2-dev:amd64|build|libasound2-dev|
both architectures installed: dev installs nothing|amd64|arm64|*:amd64 *:arm64|dev|-|
both architectures installed: arm64 installs nothing|amd64|arm64|*:amd64 *:arm64|arm64|-|
both architectures installed: deb arm64 installs nothing|amd64|arm64|*:amd64 *:arm64|deb arm64|-|
the machine's own alone: arm64 adds the architecture and its twins|amd64||*:amd64|arm64|libasound2-dev:arm64 libgmock-dev:arm64 libgmp-dev:arm64 libgtest-dev:arm64 libncurses-dev:arm64|add-architecture arm64;
the architecture known already is not added again|amd64|arm64|*:amd64|arm64|libasound2-dev:arm64 libgmock-dev:arm64 libgmp-dev:arm64 libgtest-dev:arm64 libncurses-dev:arm64|
the cross tools and the arm64 twins alone: the native tools of arm64|amd64|arm64|*:arm64 g++-aarch64-linux-gnu:amd64 qemu-user-static:amd64|arm64|cmake libcups2-dev make pkg-config python3|
nothing of arm64's to install adds no architecture|amd64||*:amd64 *:arm64 -cmake:amd64|arm64|cmake|
a package for every architecture is installed|amd64||*:amd64 -fonts-dejavu-core:amd64 fonts-dejavu-core:all -python3-fonttools:amd64 python3-fonttools:all|web|-|
only the configuration left is not installed|amd64||*:amd64 -libgmp-dev:amd64 libgmp-dev:amd64=deinstall ok config-files|dev|libgmp-dev|
on an arm64 machine its own are arm64's|arm64||*:amd64|dev|=dev|
on an arm64 machine, arm64 installs no other architecture|arm64||*:arm64|arm64|-|
EOF

# The arm64 check installs nothing and tells whether the cross build has
# everything: make test runs the arm64 tests or skips them on its answer.
while IFS='|' read -r what foreign have want; do
  [[ -n $what ]] || continue
  run amd64 "$foreign" "$have" arm64 --check
  [[ $status -eq $want ]] || fail "arm64 --check, $what: status $status, not $want"
  [[ -z $(cat "$FAKE_LOG") ]] || fail "arm64 --check, $what: did $(cat "$FAKE_LOG")"
done <<'EOF'
everything there|arm64|*:amd64 *:arm64|0
the arm64 twins alone|arm64|*:arm64|1
the machine's own alone|arm64|*:amd64|1
EOF

# make test on such a machine: without the arm64 twins, or with them alone,
# it skips the arm64 tests and says so, and in CI that is a failure; with
# both it runs them (here it only says it would: MAKE is an echo).
while IFS='|' read -r what have ci want_status want_out; do
  [[ -n $what ]] || continue
  export FAKE_NATIVE=amd64 FAKE_FOREIGN=arm64 FAKE_INSTALLED=$have FAKE_LOG=$work/log
  PATH="$work/bin:$PATH" env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL CI="$ci" \
    make --no-print-directory -C "$root" MAKE='echo would run make' test-arm64-if-installed >"$work/out" 2>&1
  status=$?
  what="make test's arm64 tests, $what"
  [[ $status -eq $want_status ]] || fail "$what: status $status, not $want_status: $(cat "$work/out")"
  grep -qF "$want_out" "$work/out" || fail "$what: not '$want_out': $(cat "$work/out")"
  [[ $want_out == 'would run'* ]] || ! grep -q 'would run' "$work/out" || fail "$what: $(cat "$work/out")"
done <<'EOF'
the machine's own alone|*:amd64||0|arm64 tests skipped: no cross toolchain
the arm64 twins alone|*:arm64||0|arm64 tests skipped: no cross toolchain
the machine's own alone in CI|*:amd64|true|2|CI without the arm64 cross toolchain
the arm64 twins alone in CI|*:arm64|true|2|CI without the arm64 cross toolchain
both|*:amd64 *:arm64||0|would run make --no-print-directory test-arm64
EOF

if [[ $failures -eq 0 ]]; then echo "PASS"; else echo "$failures failed"; exit 1; fi
