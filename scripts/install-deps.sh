#!/usr/bin/env bash
# Installs the Debian packages that building and testing need, and nothing
# that is already there. Runs apt-get as root, or through sudo otherwise.
# With "build", only what building the program needs; with "dev", that and
# the unit tests' libraries (`make build`, `make run`); with "deb", what
# building and checking the Debian package needs (`make deb`; "deb arm64"
# for `make deb ARCH=arm64`); with "fuzz", what building the fuzzers needs
# (`make fuzz`: clang and its fuzzing library); with "fresh", what `make
# test-fresh` needs (mmdebstrap); with "web", what building the web page needs
# (`make web`); with "bench", what "dev" installs and Google Benchmark
# (`make bench`); with "arm64", the cross toolchain, qemu and the arm64
# libraries of multiarch that `make arm64` and its tests need (adding the
# arm64 architecture to dpkg); "arm64 --check" installs nothing and only
# tells whether they are there; with "browser", headless Chromium, Node.js
# and the npm packages (`make bench-web`). Testing
# also needs the npm packages of package-lock.json (the browser's driver),
# installed into node_modules/.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  g++ cmake make pkg-config
  libncurses-dev libasound2-dev libcups2-dev
)
web=(emscripten binaryen esbuild fonts-dejavu-core python3-fonttools python3-brotli)
fuzz=(clang-14 libclang-rt-14-dev)
case ${1:-} in
  build) ;;
  # The tests' scripts run on the system python3, which configuring looks for.
  dev) packages+=(libgtest-dev libgmock-dev libgmp-dev python3) ;;
  arm64) packages=(g++-aarch64-linux-gnu qemu-user-static cmake make pkg-config python3
                   libncurses-dev:arm64 libasound2-dev:arm64 libgtest-dev:arm64
                   libgmock-dev:arm64 libgmp-dev:arm64 libcups2-dev) ;;
  deb) packages+=(libgtest-dev libgmock-dev libgmp-dev debhelper dpkg-dev lintian)
       # "deb arm64" (make deb ARCH=arm64): the cross compiler and the arm64
       # build dependencies too.
       [[ ${2:-} != arm64 ]] ||
         packages+=(g++-aarch64-linux-gnu pkg-config:arm64 libncurses-dev:arm64 libasound2-dev:arm64) ;;
  web) packages=(cmake make "${web[@]}") ;;
  fuzz) packages+=("${fuzz[@]}") ;;
  # make test-fresh: Debian 12 systems made from nothing.
  fresh) packages=(mmdebstrap git) ;;
  # Headless Chromium and Node.js, and the npm packages below (make bench-web).
  browser) packages=(chromium nodejs)
           command -v npm >/dev/null || packages+=(npm) ;;
  bench) packages+=(libgtest-dev libgmock-dev libgmp-dev python3 libbenchmark-dev) ;;
  *) packages+=(libgtest-dev libgmock-dev libgmp-dev tmux procps python3 python3-pyte
                python3-jsonschema librsvg2-bin
                shellcheck clang-format-14 mandoc man-db groff-base debhelper dpkg-dev lintian
                "${web[@]}" "${fuzz[@]}" chromium nodejs)
     # Debian's npm, unless a Node.js of its own brought one.
     command -v npm >/dev/null || packages+=(npm) ;;
esac

# A package named without an architecture is the machine's own, NAME:ARCH is
# that architecture's: a twin of another architecture installed (the arm64
# libncurses-dev of the cross build, say) does not stand in for it. One built
# for every architecture ("all") serves them all.
native=$(dpkg --print-architecture)
installed() {
  local name=${1%%:*} arch=$native
  [[ $1 != *:* ]] || arch=${1#*:}
  # One line for each architecture it is known for (amd64 and arm64, say).
  dpkg-query -W -f='${Architecture} ${Status}\n' "$name" 2>/dev/null |
    grep -Ex "($arch|all) install ok installed" >/dev/null
}
missing=()
for p in "${packages[@]}"; do
  installed "$p" || missing+=("$p")
done
[[ ${#missing[@]} -gt 0 && ${2:-} == --check ]] && exit 1
if [[ ${#missing[@]} -gt 0 ]]; then
  echo "Installing: ${missing[*]}"
  sudo=()
  [[ $(id -u) -eq 0 ]] || sudo=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  # The architectures of the packages to install that dpkg does not know yet.
  foreign=$(dpkg --print-foreign-architectures)
  for arch in $(printf '%s\n' "${missing[@]}" | sed -n 's/^[^:]*://p' | sort -u); do
    if [[ $arch != "$native" ]] && ! grep -qx "$arch" <<<"$foreign"; then
      "${sudo[@]}" dpkg --add-architecture "$arch"
    fi
  done
  "${sudo[@]}" apt-get -o DPkg::Lock::Timeout=1200 update -qq
  "${sudo[@]}" apt-get -o DPkg::Lock::Timeout=1200 install -y -qq --no-install-recommends "${missing[@]}"
fi

# The npm packages, again whenever package-lock.json has changed since.
if [[ (-z ${1:-} || ${1:-} == browser) && ! node_modules/.package-lock.json -nt package-lock.json ]]; then
  npm ci --no-audit --no-fund --loglevel=error
fi
