#!/bin/bash
# Installs what is missing, builds every flavour and runs all tests: native,
# sanitizers, short fuzz runs, Windows tests under Wine and the checks of the
# 32-bit deliverables; then, alone at the end, the i686 build run through
# the emulator (32-bit Wine: the deliverables' day, their tools, the
# portable tests). Extra arguments go to both ctest runs (e.g. -L wine,
# -R crc).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
start=$SECONDS
"$root/scripts/install-deps.sh"
"$root/scripts/enable-i386.sh"
"$root/scripts/build.sh"
out=${KARVO_BUILD_DIR:-$root/build}
ctest --test-dir "$out" -j "${KARVO_JOBS:-$(nproc)}" --output-on-failure -LE emulated "$@"
emulated=$SECONDS
# Two sessions side by side (the day's, and the tools' and portable
# tests'), one core each: every emulated program keeps a core busy.
ctest --test-dir "$out" -j 2 --output-on-failure --no-tests=ignore -L emulated "$@"
echo "emulated tests took $((SECONDS - emulated)) s"
echo "all tests passed in $((SECONDS - start)) s"
