#!/bin/bash
# The quarantine store's speed on the test drives of a Wine test session:
#   bench/quarantine_store/quarantine_store_bench.sh [WIN64_BUILD_DIR]  (default build/win64)
# Build first: scripts/build.sh win64:karvo_bench_quarantine_store
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build/win64}
bench=$build/bench/quarantine_store/karvo_bench_quarantine_store.exe
[ -f "$bench" ] || { echo "missing $bench (build it first)" >&2; exit 2; }
state=$(mktemp /tmp/karvo-quarantine-bench.XXXXXX)
rm -f "$state"
trap '"$root/tests/wine/session.sh" stop "$state" >/dev/null' EXIT
"$root/tests/wine/session.sh" start "$state"
"$root/tests/wine/run.sh" "$state" "$bench"
