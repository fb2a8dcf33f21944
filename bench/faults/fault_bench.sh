#!/bin/bash
# Fault injection under Wine: each of the program's operations (quarantine,
# restore, registry repair, the launcher's repair of the program file, the
# activity log) ended from outside COUNT times at random moments, with the
# checks of bench/faults/fault_bench.cpp after each:
#   bench/faults/fault_bench.sh [COUNT] [SEED] [WIN64_BUILD_DIR]   (COUNT defaults to 200)
# Build first: scripts/build.sh win64:karvo_bench_faults
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
# shellcheck source=bench/wine_bench.sh
. "$root/bench/wine_bench.sh"
count=${1:-200}
seed=${2:-1}
build=${3:-$root/build/win64}
bench=$build/bench/faults/karvo_bench_faults.exe
[ -f "$bench" ] || { echo "missing $bench (build it first)" >&2; exit 2; }
bench_session karvo-fault-bench
echo "$count $seed" > "$WINEPREFIX/drive_c/karvo-tests/fault_args"
start=$(date +%s)
"$root/tests/wine/run.sh" "$state" "$bench"
echo "fault injection took $(( $(date +%s) - start )) s"
