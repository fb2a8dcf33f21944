#!/bin/bash
# Builds every flavour of the project into build/ (or $KARVO_BUILD_DIR):
#   build/native    Linux: portable core, tools, native tests, benchmarks
#   build/sanitize  Linux: the native tests under AddressSanitizer + UBSan
#   build/fuzz      Linux, clang: libFuzzer targets (short runs as tests)
#   build/win64     x86_64 Windows programs and tests (run under Wine)
#   build/win32     i686 deliverables for Windows XP to 7
# and writes build/CTestTestfile.cmake so one `ctest --test-dir build` runs
# the tests of all of them.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${KARVO_BUILD_DIR:-$root/build}
jobs=${KARVO_JOBS:-$(nproc)}
mkdir -p "$out"

configure() {
  local name=$1; shift
  cmake -S "$root" -B "$out/$name" -G Ninja -Wno-dev "$@" >/dev/null
}
configure win32 -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/mingw-i686.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DKARVO_BUILD_TESTS=OFF
configure win64 -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/mingw-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=Release
configure native -DCMAKE_BUILD_TYPE=Release \
  -DKARVO_I686_BUILD_DIR="$out/win32" -DKARVO_WIN64_BUILD_DIR="$out/win64"
configure sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKARVO_SANITIZE=ON -DKARVO_BUILD_BENCH=OFF
configure fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKARVO_FUZZ=ON -DKARVO_BUILD_TESTS=OFF \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++

for flavour in win32 win64 native sanitize fuzz; do
  echo "== building $flavour"
  cmake --build "$out/$flavour" -j "$jobs"
done

cat > "$out/CTestTestfile.cmake" <<EOT
# Written by scripts/build.sh: the tests of every flavour.
subdirs("native" "sanitize" "fuzz" "win64")
EOT
echo "deliverables for Windows XP to 7 (32-bit):"
for f in shell/app/KARVO_AV.exe launcher/KARVO_START.exe tools/karvo-qua.exe cli/karvo-scan.exe tools/karvo-sig.exe \
  tools/karvo-testfiles.exe; do
  echo "  $out/win32/$f"
done
