#!/usr/bin/env bash
# Builds the Debian package from a copy of the source tree and checks it with
# lintian: build-deb.sh OUTDIR [ARCH]. Leaves OUTDIR/dualreflex_VERSION_ARCH.deb
# and fails when lintian reports an error or a warning. DEB_BUILD_OPTIONS is
# passed on (nocheck skips the unit tests, and the build needs no GoogleTest);
# an ARCH other than the machine's is cross-built, without the tests.
set -euo pipefail
[[ $# -ge 1 && $# -le 2 ]] || { echo "usage: $0 OUTDIR [ARCH]" >&2; exit 2; }
root=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "$1"
out=$(cd "$1" && pwd)
native=$(dpkg --print-architecture)
arch=${2:-$native}

# dpkg-buildpackage writes into the source tree and puts the package beside
# it, so it works on a copy in OUTDIR: the files git knows of (committed or
# not, without the ignored build folders), or everything but build folders.
src=$out/source
rm -rf "$src" "$out"/dualreflex{,-dbgsym}_*_"$arch".*
mkdir -p "$src"
if git -C "$root" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  git -C "$root" ls-files -z --cached --others --exclude-standard |
    while IFS= read -r -d '' f; do [[ ! -e $root/$f ]] || printf '%s\0' "$f"; done |
    tar -C "$root" --null -T - -cf - | tar -C "$src" -xf -
else
  tar -C "$root" --exclude='./build*' -cf - . | tar -C "$src" -xf -
fi

options=(-us -uc -b -jauto)
if [[ $arch != "$native" ]]; then
  # A cross build: its tests could not run here (make test-arm64 runs them
  # under qemu).
  options+=("--host-arch=$arch")
  export DEB_BUILD_OPTIONS="nocheck${DEB_BUILD_OPTIONS:+ $DEB_BUILD_OPTIONS}"
fi
[[ " ${DEB_BUILD_OPTIONS:-} " != *" nocheck "* ]] || options+=(-Pnocheck)
(cd "$src" && dpkg-buildpackage "${options[@]}")

version=$(dpkg-parsechangelog -l "$src/debian/changelog" -S Version)
deb=$out/dualreflex_${version}_$arch.deb
[[ -f $deb ]] || { echo "$0: $deb was not built" >&2; exit 1; }
lintian --fail-on error,warning --display-info --pedantic "$deb"
echo "Built $deb"
