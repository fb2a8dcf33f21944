#!/bin/bash
# The resident program's cost under Wine, sampled from outside:
#   bench/resident/resident_bench.sh [SECONDS] [WIN64_BUILD_DIR]
# (SECONDS defaults to 60; 600 shows whether the working set grows.)
# Build first: scripts/build.sh win64:karvo_bench_resident,KARVO_AV,KARVO_START
# The Windows side (karvo_bench_resident.exe) starts KARVO_AV.exe, hides its
# main window and reports the program's CPU share, working set and sweeps per
# second; this script adds the Wine server's CPU share over the same span,
# read from /proc for the server of this session's prefix.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
# shellcheck source=bench/wine_bench.sh
. "$root/bench/wine_bench.sh"
seconds=${1:-60}
build=${2:-$root/build/win64}
bench=$build/bench/resident/karvo_bench_resident.exe
bench_require "$bench" "$build/shell/app/KARVO_AV.exe" "$build/launcher/KARVO_START.exe"
bench_session karvo-resident-bench
bin="$WINEPREFIX/drive_c/karvo-tests"
echo "$seconds" > "$bin/resident_seconds"
rm -f "$bin/resident_phase"

. "$root/bench/wine_process_times.sh"
server_pid=$(session_server_pid "$WINEPREFIX")
[ -n "$server_pid" ] || { echo "cannot find the session's wineserver" >&2; exit 2; }

"$root/tests/wine/run.sh" "$state" "$bench" "$build/shell/app/KARVO_AV.exe" \
  "$build/launcher/KARVO_START.exe" &
runner=$!
phase() { cat "$bin/resident_phase" 2>/dev/null || true; }
while [ "$(phase)" != begin ]; do
  kill -0 "$runner" 2>/dev/null || { wait "$runner"; exit $?; }
  sleep 0.05
done
pid=$(session_program_pid "$WINEPREFIX" 'KARVO_AV\.exe')
[ -n "$pid" ] || { echo "cannot find KARVO_AV.exe's process" >&2; exit 2; }
rss0=$(awk '/^VmRSS/ { print $2 }' "/proc/$pid/status")
t0=$(date +%s.%N); s0=$(process_ticks "$server_pid"); p0=$(process_ticks "$pid")
while [ "$(phase)" != end ]; do
  kill -0 "$runner" 2>/dev/null || break
  sleep 0.05
done
t1=$(date +%s.%N); s1=$(process_ticks "$server_pid"); p1=$(process_ticks "$pid")
rss1=$(awk '/^VmRSS/ { print $2 }' "/proc/$pid/status")
wait "$runner"
cpu_share_line "$p0" "$p1" "$s0" "$s1" "$t0" "$t1"
awk -v r0="$rss0" -v r1="$rss1" 'BEGIN {
  printf "from /proc: program resident set %.1f MB at the start, %.1f MB at the end\n",
         r0 / 1024, r1 / 1024 }'
