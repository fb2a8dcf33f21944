#!/bin/bash
# The soak under Wine: the program with shield and sweep on under steady
# churn (files, threats, programs, start-up values, the removable drive
# pulled out and put back), sampled every 10 s:
#   bench/soak/soak_bench.sh [SECONDS] [PARTS] [WIN64_BUILD_DIR]
# SECONDS defaults to 3600; PARTS (quoted, any of "churn threats programs
# startup") to all of them: one part alone shows what it costs.
# Build first: scripts/build.sh win64:karvo_bench_soak,KARVO_AV,KARVO_START
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
# shellcheck source=bench/wine_bench.sh
. "$root/bench/wine_bench.sh"
seconds=${1:-3600}
parts=${2:-churn threats programs startup}
build=${3:-$root/build/win64}
bench=$build/bench/soak/karvo_bench_soak.exe
bench_require "$bench" "$build/shell/app/KARVO_AV.exe" "$build/launcher/KARVO_START.exe"
bench_session karvo-soak-bench
echo "$seconds" > "$WINEPREFIX/drive_c/karvo-tests/soak_seconds"
printf '%s' "$parts" > "$WINEPREFIX/drive_c/karvo-tests/soak_parts"
# The removable drive E: pulled out and put back every minute (each for
# half of it), with a file on it: Wine sends no device notice, but paths on
# the drive fail while its link is gone and work again once it is back.
drive_link="$WINEPREFIX/dosdevices/e:"
drive_target=$(readlink "$drive_link")
mkdir -p "$drive_target/soak stick"
printf 'a clean file on the stick\r\n' > "$drive_target/soak stick/notes.txt"
chmod -R a+rwX "$drive_target/soak stick"
(
  while sleep 30; do
    rm -f "$drive_link"
    sleep 30
    ln -sfn "$drive_target" "$drive_link"
  done
) &
stick=$!
status=0
"$root/tests/wine/run.sh" "$state" "$bench" "$build/shell/app/KARVO_AV.exe" \
  "$build/launcher/KARVO_START.exe" || status=$?
kill "$stick" 2>/dev/null || true
wait "$stick" 2>/dev/null || true
ln -sfn "$drive_target" "$drive_link"
if cmp -s <(printf 'a clean file on the stick\r\n') "$drive_target/soak stick/notes.txt"; then
  echo "the stick's clean file is untouched after its insertions and removals"
else
  echo "the stick's clean file was TOUCHED"
  status=1
fi
exit "$status"
