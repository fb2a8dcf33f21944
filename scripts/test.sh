#!/bin/bash
# Installs what is missing, builds every flavour and runs all tests: native,
# sanitizers, short fuzz runs, Windows tests under Wine and the checks of the
# 32-bit deliverables. Extra arguments go to ctest (e.g. -L wine, -R crc).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
start=$SECONDS
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
out=${KARVO_BUILD_DIR:-$root/build}
ctest --test-dir "$out" -j "${KARVO_JOBS:-$(nproc)}" --output-on-failure "$@"
echo "all tests passed in $((SECONDS - start)) s"
