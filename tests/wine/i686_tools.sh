#!/bin/bash
# The i686 command-line tools users get give the native tools' results on
# the harmless test files: karvo-scan's findings (threat, engine, detail)
# and counts, karvo-sig's icon key, karvo-qua's
# containers (written and restored). The native tools run here, the 32-bit ones in the
# Wine session STATE (an i686 kind, see session.sh) through the emulator,
# on the same files (on the session's D: drive). Each 32-bit start takes
# most of a minute there: the cases are few and cover the readers of
# structures from files (the scan's engines read programs, shortcuts, the
# signature database and checksum list).
#
#   i686_tools.sh STATE NATIVE_BIN I686_BIN
# NATIVE_BIN and I686_BIN are the build folders (native and win32); the
# tools are cli/karvo-scan, tools/karvo-sig, tools/karvo-qua there, and the
# native tools/karvo-testfiles writes the files. The icon key is taken of
# the i686 KARVO_AV.exe (shell/app), a program with icons.
set -euo pipefail
state=${1:?state file}
native=${2:?native build folder}
i686=${3:?win32 build folder}
[ -f "$state" ] || { echo "i686 tools: no session ($state)" >&2; exit 2; }
# shellcheck disable=SC1090
. "$state"

drive=$KARVO_WINE_RUN_DIR/drives/d
work=$drive/tools
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
rm -rf "$work"
mkdir -p "$work/files" "$work/native" "$work/i686" "$work/bin"
"$native/tools/karvo-testfiles" "$work/files" >/dev/null
cp "$i686/shell/app/KARVO_AV.exe" "$work/files/KARVO_AV.exe"
cp "$i686/cli/karvo-scan.exe" "$i686/tools/karvo-sig.exe" "$i686/tools/karvo-qua.exe" "$work/bin/"
[ "$(id -u)" = 0 ] && chown -R "$KARVO_WINE_USER": "$work"

failed=0
passed=0
check() {  # check WHAT: compares $out/native and $out/i686
  if diff -u "$out/native" "$out/i686" >"$out/diff"; then
    passed=$((passed + 1))
  else
    echo "FAIL: $1 differs (native -, i686 +):"
    cat "$out/diff"
    failed=$((failed + 1))
  fi
}

# Runs a 32-bit tool (D:\tools\bin\NAME.exe) with Windows-path arguments
# as the session's user; its output (CRs dropped) and then its exit status
# go to FILE.
emulated() {
  local file=$1 tool=$2 status=0 started=$SECONDS
  shift 2
  local envs=(HOME="$KARVO_WINE_BASE/home" PATH=/usr/bin:/bin USER="$KARVO_WINE_USER" LANG=C.UTF-8
              WINEPREFIX="$WINEPREFIX" DISPLAY="$DISPLAY" WINEDEBUG=-all
              WINEDLLOVERRIDES="mscoree,mshtml=")
  local as=()
  [ "$(id -u)" = 0 ] && as=(runuser -u "$KARVO_WINE_USER" --)
  (cd "$drive" && "${as[@]}" env -i "${envs[@]}" /usr/lib/wine/wine "D:\\tools\\bin\\$tool.exe" "$@" \
    </dev/null >"$file.raw" 2>&1) || status=$?
  tr -d '\r' <"$file.raw" >"$file"
  rm -f "$file.raw"
  echo "exit status $status" >>"$file"
  echo "i686 $tool $1: $((SECONDS - started)) s"
}
native() {
  local file=$1 tool=$2 status=0
  shift 2
  "$tool" "$@" </dev/null >"$file" 2>&1 || status=$?
  echo "exit status $status" >>"$file"
}

# The scanner's findings on the folder, by file name, and its counts (the
# time taken is the machine's).
findings() {
  sed -e "s#$work/files/##g" -e 's#D:\\\\tools\\\\files\\\\##g' \
    -e 's/"seconds": [0-9.e+-]*, //' "$1"
}
native "$out/scan" "$native/cli/karvo-scan" --json "$work/files"
findings "$out/scan" >"$out/native"
emulated "$out/scan" karvo-scan --json 'D:\tools\files'
findings "$out/scan" >"$out/i686"
grep -q '"threat"' "$out/native" || { echo "FAIL: the native scan found nothing"; failed=$((failed + 1)); }
check "karvo-scan --json"

# karvo-sig: the icon key of a program with icons (the keys of the other
# engines are in the scan's findings above; the signature database's reader
# runs in the i686 portable tests, and in the scan as its positional key).
sig_cases=(
  "icon KARVO_AV.exe"
)
for case in "${sig_cases[@]}"; do
  read -r command file <<<"$case"
  native "$out/native" "$native/tools/karvo-sig" "$command" "$work/files/$file"
  emulated "$out/i686" karvo-sig "$command" "D:\\tools\\files\\$file"
  sed -i -e "s#$work/files/##g" "$out/native"
  sed -i -e 's#D:\\tools\\files\\##g' "$out/i686"
  check "karvo-sig $case"
done

# karvo-qua: the same container from both, and each restores the other's.
native "$out/native" "$native/tools/karvo-qua" encode "$work/files/sampled_checksum.exe" \
  "$work/native/threat.exe.exe.kvo1"
emulated "$out/i686" karvo-qua encode 'D:\tools\files\sampled_checksum.exe' \
  'D:\tools\i686\threat.exe.exe.kvo1'
check "karvo-qua encode (output and status)"
if cmp "$work/native/threat.exe.exe.kvo1" "$work/i686/threat.exe.exe.kvo1"; then
  passed=$((passed + 1))
else
  echo "FAIL: the containers differ"
  failed=$((failed + 1))
fi
native "$out/native" "$native/tools/karvo-qua" decode "$work/i686/threat.exe.exe.kvo1" \
  "$work/native/threat.exe"
emulated "$out/i686" karvo-qua decode 'D:\tools\native\threat.exe.exe.kvo1' 'D:\tools\i686\threat.exe'
check "karvo-qua decode (output and status)"
for side in native i686; do
  if cmp "$work/files/sampled_checksum.exe" "$work/$side/threat.exe"; then
    passed=$((passed + 1))
  else
    echo "FAIL: the file restored by the $side karvo-qua differs"
    failed=$((failed + 1))
  fi
done

echo "$passed passed, $failed failed"
[ "$failed" = 0 ]
