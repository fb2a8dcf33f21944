#!/bin/bash
# The area scan's start-up, registry and process steps with 200 Run values
# and 100 running processes, in a Wine test session of its own:
#   bench/area_scan/area_scan_bench.sh [WIN64_BUILD_DIR]   (default build/win64)
# Build first: scripts/build.sh win64:karvo_bench_area_scan,karvo_bench_sleeper
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
# shellcheck source=bench/wine_bench.sh
. "$root/bench/wine_bench.sh"
build=${1:-$root/build/win64}
bench=$build/bench/area_scan/karvo_bench_area_scan.exe
sleeper=$build/bench/area_scan/karvo_bench_sleeper.exe
bench_require "$bench" "$sleeper"
bench_session karvo-area-bench
"$root/tests/wine/run.sh" "$state" "$bench" "$sleeper"
