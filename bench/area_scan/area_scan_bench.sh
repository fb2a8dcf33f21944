#!/bin/bash
# The area scan's start-up, registry and process steps with 200 Run values
# and 100 running processes, in a Wine test session of its own:
#   bench/area_scan/area_scan_bench.sh [WIN64_BUILD_DIR]   (default build/win64)
# Build first: scripts/build.sh win64:karvo_bench_area_scan,karvo_bench_sleeper
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build/win64}
bench=$build/bench/area_scan/karvo_bench_area_scan.exe
sleeper=$build/bench/area_scan/karvo_bench_sleeper.exe
for program in "$bench" "$sleeper"; do
  [ -f "$program" ] || { echo "missing $program (build it first)" >&2; exit 2; }
done
state=$(mktemp /tmp/karvo-area-bench.XXXXXX)
rm -f "$state"
trap '"$root/tests/wine/session.sh" stop "$state" >/dev/null' EXIT
"$root/tests/wine/session.sh" start "$state"
"$root/tests/wine/run.sh" "$state" "$bench" "$sleeper"
