#!/bin/bash
# The quarantine store's speed on the test drives of a Wine test session:
#   bench/quarantine_store/quarantine_store_bench.sh [WIN64_BUILD_DIR]  (default build/win64)
# Build first: scripts/build.sh win64:karvo_bench_quarantine_store
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
# shellcheck source=bench/wine_bench.sh
. "$root/bench/wine_bench.sh"
build=${1:-$root/build/win64}
bench=$build/bench/quarantine_store/karvo_bench_quarantine_store.exe
bench_require "$bench"
bench_session karvo-quarantine-bench
"$root/tests/wine/run.sh" "$state" "$bench"
