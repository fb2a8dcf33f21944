#!/bin/bash
# Lets this machine run the i686 build users get: installs the 32-bit Wine
# loader (wine32:i386, after adding the i386 architecture) and qemu's
# user-mode emulator, and registers the emulator for 32-bit x86 programs
# (this kernel runs no 32-bit code itself). Each step is done only when
# missing, so a prepared machine passes at once. Needs root (or sudo).
set -euo pipefail
sudo=""
[ "$(id -u)" = 0 ] || sudo="sudo"

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }

missing=()
for p in qemu-user-static wine32:i386; do installed "$p" || missing+=("$p"); done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  dpkg --print-foreign-architectures | grep -qx i386 || $sudo dpkg --add-architecture i386
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends \
    "${missing[@]}" >/dev/null
fi

# The kernel's table of interpreters for foreign programs; mounted by the
# system on most machines, not in every container.
binfmt=/proc/sys/fs/binfmt_misc
[ -e "$binfmt/register" ] || $sudo mount -t binfmt_misc binfmt_misc "$binfmt"
# 32-bit x86 ELF programs (EXEC and DYN) go to the static emulator. F: the
# emulator is opened now, so it is found in any mount namespace; O and C:
# it gets the program opened and runs it with the program's credentials.
if [ ! -e "$binfmt/qemu-i386" ]; then
  printf '%s' ':qemu-i386:M::\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00:\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff:/usr/bin/qemu-i386-static:FOC' |
    $sudo tee "$binfmt/register" >/dev/null
fi
grep -qx enabled "$binfmt/qemu-i386" || { echo "enable-i386: qemu-i386 is registered but disabled" >&2; exit 1; }
