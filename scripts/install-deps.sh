#!/bin/bash
# Installs the Debian packages the build and the tests need (only those that
# are missing, so a prepared machine starts at once).
set -euo pipefail
packages=(
  cmake ninja-build g++ clang libclang-rt-14-dev python3 file
  mingw-w64 g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-win32 g++-mingw-w64-i686-posix
  googletest libgtest-dev libbenchmark-dev zlib1g-dev nlohmann-json3-dev
  wine64 xvfb x11-utils imagemagick fonts-wine fonts-wqy-microhei
  clamav nsis
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "installing: ${missing[*]}"
sudo=""
[ "$(id -u)" = 0 ] || sudo="sudo"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
