#!/usr/bin/env bash
# make install and make uninstall with DESTDIR and PREFIX, in a build folder
# and a destination of the test's own: install puts the program, its manual
# page, its completion and the JSON Schema under DESTDIR/PREFIX; uninstall
# removes exactly those, from that destination only, and leaves what was
# there before.
set -uo pipefail
root=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
run_make() {
  env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL make --no-print-directory -C "$root" \
    INSTALL_BUILD="$work/build" DESTDIR="$work/dest" "$@" >>"$work/make.log" 2>&1
}
installed=(bin/dualreflex share/man/man1/dualreflex.1 share/bash-completion/completions/dualreflex
           share/doc/dualreflex/dualreflex.schema.json)
files_under() { (cd "$work/dest$1" 2>/dev/null && find . -type f | sed 's|^\./||' | sort); }

# A file of someone else's in a folder the program goes into.
mkdir -p "$work/dest/opt/a/bin"
echo other > "$work/dest/opt/a/bin/other"

run_make install PREFIX=/opt/a || { tail -30 "$work/make.log"; echo "FAIL: make install"; exit 1; }
run_make install PREFIX=/opt/b || fail "make install PREFIX=/opt/b"
want=$(printf '%s\n' "${installed[@]}" bin/other | sort)
[[ $(files_under /opt/a) == "$want" ]] || fail "installed in /opt/a: $(files_under /opt/a)"
[[ $(files_under /opt/b) == "$(printf '%s\n' "${installed[@]}" | sort)" ]] ||
  fail "installed in /opt/b: $(files_under /opt/b)"
"$work/dest/opt/a/bin/dualreflex" --version | grep -q '^dualreflex ' || fail "the installed program does not run"

run_make uninstall PREFIX=/opt/a || fail "make uninstall PREFIX=/opt/a"
[[ $(files_under /opt/a) == bin/other ]] || fail "left in /opt/a: $(files_under /opt/a)"
[[ $(files_under /opt/b) == "$(printf '%s\n' "${installed[@]}" | sort)" ]] ||
  fail "uninstalling /opt/a touched /opt/b: $(files_under /opt/b)"
run_make uninstall PREFIX=/opt/a && fail "a second make uninstall PREFIX=/opt/a succeeded"
grep -q "nothing installed in '$work/dest/opt/a'" "$work/make.log" || fail "no message for a second uninstall"
run_make uninstall PREFIX=/opt/b || fail "make uninstall PREFIX=/opt/b"
[[ -z $(files_under /opt/b) ]] || fail "left in /opt/b: $(files_under /opt/b)"

if [[ $failures -gt 0 ]]; then
  tail -30 "$work/make.log"
  exit 1
fi
echo "install and uninstall honour DESTDIR and PREFIX"
