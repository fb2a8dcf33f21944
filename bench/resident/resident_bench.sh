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
seconds=${1:-60}
build=${2:-$root/build/win64}
bench=$build/bench/resident/karvo_bench_resident.exe
for program in "$bench" "$build/shell/app/KARVO_AV.exe" "$build/launcher/KARVO_START.exe"; do
  [ -f "$program" ] || { echo "missing $program (build it first)" >&2; exit 2; }
done
state=$(mktemp /tmp/karvo-resident-bench.XXXXXX)
rm -f "$state"
trap '"$root/tests/wine/session.sh" stop "$state" >/dev/null' EXIT
"$root/tests/wine/session.sh" start "$state"
# shellcheck disable=SC1090
. "$state"
bin="$WINEPREFIX/drive_c/karvo-tests"
echo "$seconds" > "$bin/resident_seconds"
rm -f "$bin/resident_phase"

# The session's server works in /tmp/.wine-UID/server-DEV-INO of its prefix.
server_dir=$(printf 'server-%x-%x' "$(stat -c %d "$WINEPREFIX")" "$(stat -c %i "$WINEPREFIX")")
server_pid=
for p in /proc/[0-9]*; do
  case "$(readlink "$p/cwd" 2>/dev/null)" in
    */"$server_dir") [ "$(cat "$p/comm" 2>/dev/null)" = wineserver64 ] || \
                     [ "$(cat "$p/comm" 2>/dev/null)" = wineserver ] && server_pid=${p#/proc/} ;;
  esac
done
[ -n "$server_pid" ] || { echo "cannot find the session's wineserver" >&2; exit 2; }
ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
# The program's own Unix process (Wine's own count of another process's
# time is not to be trusted): KARVO_AV.exe in this session's prefix.
program_pid() {
  local p
  for p in /proc/[0-9]*; do
    tr '\0' '\n' < "$p/cmdline" 2>/dev/null | grep -q 'KARVO_AV\.exe' || continue
    tr '\0' '\n' < "$p/environ" 2>/dev/null | grep -qx "WINEPREFIX=$WINEPREFIX" || continue
    echo "${p#/proc/}"; return
  done
}
hz=$(getconf CLK_TCK)

"$root/tests/wine/run.sh" "$state" "$bench" "$build/shell/app/KARVO_AV.exe" \
  "$build/launcher/KARVO_START.exe" &
runner=$!
phase() { cat "$bin/resident_phase" 2>/dev/null || true; }
while [ "$(phase)" != begin ]; do
  kill -0 "$runner" 2>/dev/null || { wait "$runner"; exit $?; }
  sleep 0.05
done
pid=$(program_pid)
[ -n "$pid" ] || { echo "cannot find KARVO_AV.exe's process" >&2; exit 2; }
rss0=$(awk '/^VmRSS/ { print $2 }' "/proc/$pid/status")
t0=$(date +%s.%N); s0=$(ticks "$server_pid"); p0=$(ticks "$pid")
while [ "$(phase)" != end ]; do
  kill -0 "$runner" 2>/dev/null || break
  sleep 0.05
done
t1=$(date +%s.%N); s1=$(ticks "$server_pid"); p1=$(ticks "$pid")
rss1=$(awk '/^VmRSS/ { print $2 }' "/proc/$pid/status")
wait "$runner"
awk -v a="$s0" -v b="$s1" -v c="$p0" -v d="$p1" -v t0="$t0" -v t1="$t1" -v hz="$hz" \
    -v r0="$rss0" -v r1="$rss1" 'BEGIN {
  server = 100 * (b - a) / hz / (t1 - t0); program = 100 * (d - c) / hz / (t1 - t0)
  printf "from /proc: program %.2f%% + Wine server %.2f%% = %.2f%% of one core (goal <= 1%%)\n",
         program, server, program + server
  printf "from /proc: program resident set %.1f MB at the start, %.1f MB at the end\n",
         r0 / 1024, r1 / 1024 }'
