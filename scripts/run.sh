#!/bin/bash
# The program's main job, for a new user: installs what is missing, builds
# every deliverable and says where they are, then shows the scanner at work:
# writes the harmless test files (build/testfiles) and scans them with the
# native karvo-scan, or scans FOLDER when one is given.
#
#   scripts/run.sh [FOLDER]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${KARVO_BUILD_DIR:-$root/build}
"$root/scripts/install-deps.sh"
# Only what the main job needs: the 32-bit deliverables, the x86_64 programs
# (what runs here under Wine) and the native tools; no tests, sanitizers or fuzzers.
"$root/scripts/build.sh" win32 win64:KARVO_AV,KARVO_START,karvo-scan,karvo-qua,karvo-sig,karvo-testfiles \
  native:karvo-scan,karvo-qua,karvo-sig,karvo-testfiles

testfiles=$out/testfiles
echo
echo "== test files that each engine names ($testfiles):"
"$out/native/tools/karvo-testfiles" "$testfiles"
target=${1:-$testfiles}
echo
echo "== karvo-scan $target"
# The test files' checksum list and signature database name only those
# files; they are used for any folder, so the two engines have data.
status=0
"$out/native/cli/karvo-scan" --list "$testfiles/KARVO.dll" \
  --db "$testfiles/Signature.KVOGuard" "$target" || status=$?
# 1 means threats were found: that is what the test files are for.
if [ "$status" -gt 1 ]; then
  exit "$status"
fi
