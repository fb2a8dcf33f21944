#!/bin/bash
# The program's main job, for a new user.
#
#   scripts/run.sh           a live demonstration of KARVO: installs what is
#                            missing, builds the installer and the day's driver,
#                            makes a Wine prefix of its own (C: and D: fixed, E:
#                            removable, no Z:), installs KARVO with its setup,
#                            starts it through its start-up value as a log-on
#                            does and plays a user's day (a USB worm kit, a folder
#                            scan of D:, a threat copied onto the watched drive,
#                            the uninstall). Prints what the program did at each
#                            step and writes an HTML page with a screenshot of
#                            each window that came; says where the page is.
#                            With DISPLAY set (and usable) the program shows
#                            there too; otherwise it runs on its own Xvfb.
#   scripts/run.sh FOLDER    scans FOLDER with the console scanner karvo-scan.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${KARVO_BUILD_DIR:-$root/build}

t0=$SECONDS
"$root/scripts/install-deps.sh"
t_deps=$((SECONDS - t0))

if [ $# -gt 0 ]; then
  "$root/scripts/build.sh" native:karvo-scan,karvo-testfiles
  testfiles=$out/testfiles
  "$out/native/tools/karvo-testfiles" "$testfiles" >/dev/null
  echo "== karvo-scan $1"
  # The test files' checksum list and signature database give the two data
  # engines something to look for.
  status=0
  "$out/native/cli/karvo-scan" --list "$testfiles/KARVO.dll" \
    --db "$testfiles/Signature.KVOGuard" "$1" || status=$?
  # 1 means threats were found.
  [ "$status" -gt 1 ] && exit "$status"
  exit 0
fi

# Only what the day needs: the 32-bit deliverables with their installer (what
# a user gets), and the x86_64 installer and the day's driver (what runs here).
t1=$SECONDS
"$root/scripts/build.sh" win32 win64:KARVO_Setup,karvo_day
t_build=$((SECONDS - t1))

demo=$out/demo
state=$demo/session.env
if [ -f "$state" ]; then "$root/tests/wine/session.sh" stop "$state" >/dev/null || true; fi
rm -rf "$demo"
mkdir -p "$demo/pictures"
t2=$SECONDS
KARVO_WINE_DISPLAY=${DISPLAY:-} "$root/tests/wine/session.sh" start "$state"
stopped=0
stop_session() {
  [ "$stopped" = 1 ] && return
  stopped=1
  "$root/tests/wine/session.sh" stop "$state" >/dev/null || true
}
trap stop_session EXIT
echo
status=0
"$root/tests/wine/run.sh" "$state" "$out/win64/tests/win32/karvo_day.exe" \
  "$out/win64/installer/KARVO_Setup.exe" || status=$?
stop_session
t_day=$((SECONDS - t2))

artifacts=$demo/wine-artifacts
if [ ! -f "$artifacts/day.txt" ]; then
  echo "run.sh: the day left no account of itself ($artifacts/day.txt)" >&2
  exit 1
fi
for bmp in "$artifacts"/*.bmp; do
  [ -e "$bmp" ] || continue
  convert-im6.q16 "$bmp" "$demo/pictures/$(basename "${bmp%.bmp}").png"
done
setup32=$out/win32/installer/KARVO_Setup.exe
timings="Installing packages ${t_deps} s, building ${t_build} s, the day ${t_day} s;"
timings+=" KARVO_Setup.exe (32-bit) $(stat -c %s "$setup32") bytes."
python3 "$root/scripts/day_page.py" "$artifacts/day.txt" "$demo/pictures" "$demo/index.html" \
  "$timings"
echo
echo "$timings"
echo "The 32-bit installer for Windows XP to 7: $setup32"
echo "The day, with its pictures: $demo/index.html"
if [ "$status" -ne 0 ]; then
  echo "run.sh: some steps of the day did not go as expected (see PROBLEM above)" >&2
  exit "$status"
fi
