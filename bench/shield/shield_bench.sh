#!/bin/bash
# The shield's latency, idle CPU and burst rate, measured from outside the
# running KARVO_AV.exe in a Wine test session of its own (goals: a threat's
# warning within 50 ms median and 100 ms at the 95th percentile with every
# engine on; a burst of 2,000 files with 50 threats listed whole at 500
# files a second or more):
#   bench/shield/shield_bench.sh [WIN64_BUILD_DIR]   (default build/win64)
# Build first: scripts/build.sh win64:karvo_bench_shield,KARVO_AV,KARVO_START
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
# shellcheck source=bench/wine_bench.sh
. "$root/bench/wine_bench.sh"
build=${1:-$root/build/win64}
bench=$build/bench/shield/karvo_bench_shield.exe
bench_require "$bench" "$build/shell/app/KARVO_AV.exe" "$build/launcher/KARVO_START.exe"
bench_session karvo-shield-bench
echo "load before: $(uptime | sed 's/.*load average/load average/')"
"$root/tests/wine/run.sh" "$state" "$bench" "$build/shell/app/KARVO_AV.exe" \
  "$build/launcher/KARVO_START.exe"
echo "load after: $(uptime | sed 's/.*load average/load average/')"
