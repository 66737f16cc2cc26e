#!/usr/bin/env bash
# Installs the Debian packages that building and testing need, and nothing
# that is already there. Runs apt-get as root, or through sudo otherwise.
# With "build", only what building the program needs; with "deb", what
# building and checking the Debian package needs (`make deb`).
set -euo pipefail

packages=(
  g++ cmake make pkg-config
  libncurses-dev libasound2-dev libcups2-dev
)
case ${1:-} in
  build) ;;
  deb) packages+=(libgtest-dev libgmock-dev libgmp-dev debhelper dpkg-dev lintian) ;;
  *) packages+=(libgtest-dev libgmock-dev libgmp-dev tmux procps python3 python3-pyte
                python3-jsonschema
                shellcheck mandoc man-db groff-base) ;;
esac

missing=()
for p in "${packages[@]}"; do
  # One line for each architecture it is installed for (amd64 and arm64, say).
  dpkg-query -W -f='${Status}\n' "$p" 2>/dev/null | grep -x 'install ok installed' >/dev/null ||
    missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "Installing: ${missing[*]}"
sudo=()
[[ $(id -u) -eq 0 ]] || sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get -o DPkg::Lock::Timeout=1200 update -qq
"${sudo[@]}" apt-get -o DPkg::Lock::Timeout=1200 install -y -qq --no-install-recommends "${missing[@]}"
