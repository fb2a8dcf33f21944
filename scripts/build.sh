#!/bin/bash
# Builds the project's flavours into build/ (or $KARVO_BUILD_DIR):
#   build/native    Linux: portable core, tools, native tests, benchmarks
#   build/sanitize  Linux: the native tests under AddressSanitizer + UBSan
#   build/fuzz      Linux, clang: libFuzzer targets (short runs as tests)
#   build/win64     x86_64 Windows programs and tests (run under Wine)
#   build/win32     i686 deliverables for Windows XP to 7
#   build/win32-tests  i686 test programs (posix threads, for GoogleTest):
#                   the portable tests as one program, run under the
#                   32-bit Wine loader through the emulator
# and writes build/CTestTestfile.cmake so one `ctest --test-dir build` runs
# the tests of every flavour configured (partial builds included).
#
#   scripts/build.sh                      every flavour, every target
#   scripts/build.sh win32 native         only these flavours
#   scripts/build.sh native:karvo-scan,karvo-sig win64
#                                         only these targets of a flavour
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${KARVO_BUILD_DIR:-$root/build}
jobs=${KARVO_JOBS:-$(nproc)}
mkdir -p "$out"

configure() {
  local name=$1
  case "$name" in
    win32) set -- -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/mingw-i686.cmake" \
             -DCMAKE_BUILD_TYPE=Release -DKARVO_BUILD_TESTS=OFF ;;
    win64) set -- -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/mingw-x86_64.cmake" \
             -DCMAKE_BUILD_TYPE=Release ;;
    win32-tests) set -- -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/mingw-i686-posix.cmake" \
             -DCMAKE_BUILD_TYPE=Release -DKARVO_BUILD_BENCH=OFF -DKARVO_ONE_TEST_PROGRAM=ON ;;
    native) set -- -DCMAKE_BUILD_TYPE=Release \
              -DKARVO_I686_BUILD_DIR="$out/win32" -DKARVO_WIN64_BUILD_DIR="$out/win64" \
              -DKARVO_I686_TESTS_BUILD_DIR="$out/win32-tests" ;;
    sanitize) set -- -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKARVO_SANITIZE=ON -DKARVO_BUILD_BENCH=OFF ;;
    fuzz) set -- -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKARVO_FUZZ=ON -DKARVO_BUILD_TESTS=OFF \
            -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ ;;
    *) echo "build.sh: unknown flavour '$name' (win32 win64 win32-tests native sanitize fuzz)" >&2
       exit 2 ;;
  esac
  cmake -S "$root" -B "$out/$name" -G Ninja -Wno-dev "$@" >/dev/null
}

requests=("$@")
[ ${#requests[@]} -eq 0 ] && requests=(win32 win64 win32-tests native sanitize fuzz)
for request in "${requests[@]}"; do
  flavour=${request%%:*}
  targets=()
  if [ "$request" != "$flavour" ]; then
    IFS=, read -r -a targets <<<"${request#*:}"
  fi
  # The i686 test build makes only its test program (the deliverables are
  # the win32 flavour's).
  if [ "$flavour" = win32-tests ] && [ ${#targets[@]} -eq 0 ]; then
    targets=(karvo_portable_tests)
  fi
  configure "$flavour"
  echo "== building $flavour${targets:+ (${targets[*]})}"
  if [ ${#targets[@]} -eq 0 ]; then
    cmake --build "$out/$flavour" -j "$jobs"
  else
    cmake --build "$out/$flavour" -j "$jobs" --target "${targets[@]}"
  fi
done

# Every flavour configured so far, whichever this run built: a build of a few
# targets keeps the other flavours' tests runnable.
tested=()
for flavour in win64 native sanitize fuzz; do
  [ -f "$out/$flavour/CTestTestfile.cmake" ] && tested+=("\"$flavour\"")
done
cat > "$out/CTestTestfile.cmake" <<EOT
# Written by scripts/build.sh: the tests of every flavour configured.
subdirs(${tested[*]})
EOT
if [ -d "$out/win32" ]; then
  echo "deliverables for Windows XP to 7 (32-bit):"
  for f in shell/app/KARVO_AV.exe launcher/KARVO_START.exe tools/karvo-qua.exe cli/karvo-scan.exe \
    tools/karvo-sig.exe tools/karvo-testfiles.exe installer/KARVO_Setup.exe; do
    if [ -f "$out/win32/$f" ]; then echo "  $out/win32/$f"; fi
  done
fi
