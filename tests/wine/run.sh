#!/bin/bash
# Runs a Windows test program in the Wine test session (see session.sh):
#   run.sh STATE PROGRAM.exe [FILE...]
# The program and the FILEs it needs (other programs under test, stand-ins)
# are copied to C:\karvo-tests\ and the program is started from there, as
# the session's user, with the session's display. Its exit status is
# returned. GoogleTest options pass through the environment (GTEST_FILTER).
# The program sees KARVO_ARTIFACTS_DIR (a Windows path) for screenshots and
# other files worth keeping, and KARVO_TEST_BIN_DIR (C:\karvo-tests).
# A test program that ends before GoogleTest finishes (ended from outside,
# or by code under test ending its own process) fails even when its exit
# code is 0: GoogleTest removes its premature-exit file only at a normal end.
set -euo pipefail

state=${1:?state file}
program=${2:?program}
shift 2
[ -f "$state" ] || { echo "wine run: no session ($state); run the wine_session_start test first" >&2; exit 2; }
# shellcheck disable=SC1090
. "$state"

bin="$WINEPREFIX/drive_c/karvo-tests"
name=$(basename "$program")
# Tests running side by side share the folder and some of its programs
# (karvo-qua.exe, the probes): a file is put there only when it differs,
# under a temporary name and then renamed over the old one, so a program
# another test is starting or running is never half written.
place() {
  local source=$1 target=$bin/$(basename "$1") part
  cmp -s "$source" "$target" && return 0
  part=$(mktemp "$bin/.placing.XXXXXX")
  cp "$source" "$part"
  chmod 755 "$part"
  [ "$(id -u)" = 0 ] && chown "$KARVO_WINE_USER": "$part"
  mv -f "$part" "$target"
}
place "$program"
for file in "$@"; do place "$file"; done

envs=(HOME="$KARVO_WINE_BASE/home" PATH=/usr/bin:/bin USER="$KARVO_WINE_USER" LANG=C.UTF-8
      WINEPREFIX="$WINEPREFIX" DISPLAY="$DISPLAY" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
      KARVO_ARTIFACTS_DIR='C:\karvo-artifacts' KARVO_TEST_BIN_DIR='C:\karvo-tests'
      TEST_PREMATURE_EXIT_FILE="C:\\karvo-tests\\$name.running"
      ${GTEST_FILTER:+GTEST_FILTER="$GTEST_FILTER"})
ln -sfn "$KARVO_WINE_RUN_DIR/artifacts" "$WINEPREFIX/drive_c/karvo-artifacts"

# A 32-bit program starts with the 32-bit loader (through the emulator), as
# everything must in a 32-bit prefix; the others with the 64-bit one.
loader=/usr/lib/wine/wine64
pe_machine() {
  local header
  header=$(od -An -t u4 -j 60 -N 4 "$1" | tr -d ' ')
  od -An -t x2 -j $((header + 4)) -N 2 "$1" | tr -d ' '
}
[ "$(pe_machine "$program")" = 014c ] && loader=/usr/lib/wine/wine

running="$bin/$name.running"
rm -f "$running"
cd "$WINEPREFIX/drive_c"
status=0
# The output goes through a file, not straight to the caller: Wine starts
# its desktop process (explorer.exe /desktop) from the first program that
# needs it after the last one closed, and that process, living on for the
# rest of the session, would keep the caller's pipe open (ctest then waits
# for the end of the output until its timeout).
output=$(mktemp)
if [ "$(id -u)" = 0 ]; then
  runuser -u "$KARVO_WINE_USER" -- env -i "${envs[@]}" "$loader" "C:\\karvo-tests\\$name" \
    >"$output" 2>&1 </dev/null || status=$?
else
  env -i "${envs[@]}" "$loader" "C:\\karvo-tests\\$name" >"$output" 2>&1 </dev/null ||
    status=$?
fi
cat "$output"
rm -f "$output"
if [ -e "$running" ]; then
  echo "wine run: $name ended before its tests finished (exit status $status)" >&2
  rm -f "$running"
  [ "$status" -eq 0 ] && status=1
fi
exit "$status"
