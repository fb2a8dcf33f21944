#!/bin/bash
# The process watcher's cost and speed under Wine, sampled from outside:
#   bench/shield/process_watch_bench.sh [SECONDS] [WIN64_BUILD_DIR]
# (SECONDS of idle sampling, default 60.)
# Build first: scripts/build.sh win64:karvo_bench_process_watch
# The Windows side (karvo_bench_process_watch.exe) starts 60 idle processes
# and KARVO_AV.exe with the shield on, marks the idle span in a phase file,
# then times 50 starts of a program the records name until each has ended.
# This script reads the program's and the session's Wine server's processor
# time from /proc over the idle span.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
# shellcheck source=bench/wine_bench.sh
. "$root/bench/wine_bench.sh"
seconds=${1:-60}
build=${2:-$root/build/win64}
bench=$build/bench/shield/karvo_bench_process_watch.exe
probe=$build/tests/win32/process_probe.exe
bench_require "$bench" "$probe" "$build/shell/app/KARVO_AV.exe" "$build/launcher/KARVO_START.exe"
bench_session karvo-watch-bench
bin="$WINEPREFIX/drive_c/karvo-tests"
echo "$seconds" > "$bin/process_watch_seconds"
rm -f "$bin/process_watch_phase"

. "$root/bench/wine_process_times.sh"
server_pid=$(session_server_pid "$WINEPREFIX")
[ -n "$server_pid" ] || { echo "cannot find the session's wineserver" >&2; exit 2; }

"$root/tests/wine/run.sh" "$state" "$bench" "$build/shell/app/KARVO_AV.exe" \
  "$build/launcher/KARVO_START.exe" "$probe" &
runner=$!
phase() { cat "$bin/process_watch_phase" 2>/dev/null || true; }
while [ "$(phase)" != begin ]; do
  kill -0 "$runner" 2>/dev/null || { wait "$runner"; exit $?; }
  sleep 0.05
done
pid=$(session_program_pid "$WINEPREFIX" 'KARVO_AV\.exe')
[ -n "$pid" ] || { echo "cannot find KARVO_AV.exe's process" >&2; exit 2; }
t0=$(date +%s.%N); s0=$(process_ticks "$server_pid"); p0=$(process_ticks "$pid")
while [ "$(phase)" != end ]; do
  kill -0 "$runner" 2>/dev/null || break
  sleep 0.05
done
t1=$(date +%s.%N); s1=$(process_ticks "$server_pid"); p1=$(process_ticks "$pid")
wait "$runner"
cpu_share_line "$p0" "$p1" "$s0" "$s1" "$t0" "$t1"
