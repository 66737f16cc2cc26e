#!/usr/bin/env bash
# Builds the Debian package as `make deb` does (without its unit tests, which
# make test runs anyway), checks that lintian reports no error or warning,
# unpacks it into a scratch root with dpkg -x and runs the installed program:
# --version and one design, which must match the build's own program, and the
# package's own autopkgtests (debian/tests/control) with PATH leading to it.
# Skipped (status 77) where the packaging tools are missing, except in CI.
set -uo pipefail
root=$1
program=$2
for tool in dpkg-buildpackage dh lintian; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is not installed"
    [[ ${CI:-} == true ]] && exit 1
    exit 77
  fi
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

if ! DEB_BUILD_OPTIONS=nocheck "$root/scripts/build-deb.sh" "$work/out" >"$work/build.log" 2>&1; then
  tail -60 "$work/build.log"
  echo "FAIL: the package build or lintian failed"
  exit 1
fi
# lintian's own verdict, besides build-deb.sh's --fail-on.
grep -E '^[EW]: ' "$work/build.log" && fail "lintian reported errors or warnings"

version=$(sed -n 's/^project(dualreflex VERSION \([^ )]*\).*/\1/p' "$root/CMakeLists.txt")
deb=$work/out/dualreflex_${version}_$(dpkg --print-architecture).deb
[[ -f $deb ]] || { fail "no $deb (built: $(ls "$work/out"))"; exit 1; }

# What the package declares: the run-time libraries that are loaded only
# when needed are recommended, not required.
depends=$(dpkg-deb -f "$deb" Depends)
[[ $depends == *libc6* && $depends != *libasound* && $depends != *libcups* ]] ||
  fail "Depends: $depends"
recommends=$(dpkg-deb -f "$deb" Recommends)
[[ $recommends == "libasound2, libcups2" ]] || fail "Recommends: $recommends"

dpkg -x "$deb" "$work/root"
for f in usr/bin/dualreflex usr/share/man/man1/dualreflex.1.gz \
         usr/share/bash-completion/completions/dualreflex usr/share/doc/dualreflex/copyright \
         usr/share/doc/dualreflex/dualreflex.schema.json; do
  [[ -f $work/root/$f ]] || fail "the package has no /$f"
done
cmp -s "$root/doc/dualreflex.schema.json" "$work/root/usr/share/doc/dualreflex/dualreflex.schema.json" ||
  fail "the packaged JSON Schema differs from doc/dualreflex.schema.json"
grep -q '^License: Expat$' "$work/root/usr/share/doc/dualreflex/copyright" || fail "copyright names no licence"

installed=$work/root/usr/bin/dualreflex
out=$("$installed" --version) || fail "--version: status $?"
[[ $out == "dualreflex $version"$'\n'* || $out == "dualreflex $version" ]] || fail "--version: '$out'"
[[ $out == "$("$program" --version)" ]] || fail "--version differs from the build's: '$out'"

design=(--vb 60 --f1 40 --d 5 --name TEST --format csv)
out=$("$installed" "${design[@]}") || fail "design: status $?"
[[ $out == *$'\n'TEST,metric,60,* ]] || fail "design: '$out'"
[[ $out == "$("$program" "${design[@]}")" ]] || fail "the packaged program's design differs: '$out'"

# The autopkgtests, as autopkgtest would run them on an installed package:
# each passes with status 0 and nothing on standard error.
tests=$(sed -n 's/^Tests: *//p' "$root/debian/tests/control" | tr ',' ' ')
[[ -n $tests ]] || fail "debian/tests/control names no test"
for t in $tests; do
  mkdir -p "$work/autopkgtest/$t"
  PATH="$work/root/usr/bin:$PATH" AUTOPKGTEST_TMP="$work/autopkgtest/$t" \
    "$root/debian/tests/$t" >"$work/autopkgtest/$t.out" 2>"$work/autopkgtest/$t.err"
  status=$?
  if [[ $status -ne 0 || -s $work/autopkgtest/$t.err ]]; then
    cat "$work/autopkgtest/$t.out" "$work/autopkgtest/$t.err"
    fail "autopkgtest $t: status $status"
  fi
done

[[ $failures -eq 0 ]] && echo "package $(basename "$deb") built, lintian-clean and working"
exit $((failures > 0))
