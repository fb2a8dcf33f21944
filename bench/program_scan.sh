#!/bin/bash
# The main program's folder scan against karvo-scan.exe, under Wine, on the
# bench corpus: a test session of its own (tests/wine/session.sh), the
# corpus copied to its D: drive, then program_scan_bench.exe (bench/
# program_scan_bench.cpp) scans it both ways and presses STOP SCAN in each
# pass. Prints the figures next to their goals:
#   the program's scan takes at most 1.5 times karvo-scan.exe's time on the
#   same folder (its "System Area" and "Registry Value" steps unticked; the
#   scan with them, the defaults, is shown too);
#   the main window answers another process within 100 ms all along;
#   STOP SCAN takes effect within 100 ms, also inside a file of 1 GiB (a
#   sparse file made on the session's D: drive).
#
#   bench/program_scan.sh [WIN64_BUILD_DIR] [CORPUS_DIR]
#
# WIN64_BUILD_DIR (default build/win64) holds program_scan_bench.exe,
# KARVO_AV.exe, KARVO_START.exe and karvo-scan.exe. CORPUS_DIR (default
# /tmp/karvo-corpus, shared with bench/scan_compare.sh) is made by
# bench/corpus/make_corpus.py when missing; KARVO_CORPUS_MIB and
# KARVO_CORPUS_FILES size it (400, 4000). KARVO_BENCH_RUNS (2) whole scans
# each way; the best counts.
set -euo pipefail
export LC_ALL=C
root=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=bench/wine_bench.sh
. "$root/bench/wine_bench.sh"
build=${1:-$root/build/win64}
corpus=${2:-/tmp/karvo-corpus}
runs=${KARVO_BENCH_RUNS:-2}
programs=("$build/bench/program_scan_bench.exe" "$build/shell/app/KARVO_AV.exe"
          "$build/launcher/KARVO_START.exe" "$build/cli/karvo-scan.exe")
bench_require "${programs[@]}"
if [ ! -f "$corpus/manifest.tsv" ]; then
  python3 "$root/bench/corpus/make_corpus.py" "$corpus" \
    --size-mib "${KARVO_CORPUS_MIB:-400}" --files "${KARVO_CORPUS_FILES:-4000}" --seed 1
fi

bench_session karvo-bench-session
target="$KARVO_WINE_RUN_DIR/drives/d/bench corpus"
cp -r "$corpus" "$target"
rm -f "$target/manifest.tsv"
if [ "$(id -u)" = 0 ]; then chown -R "$KARVO_WINE_USER": "$target"; fi
files=$(find "$target" -type f | wc -l)
bytes=$(find "$target" -type f -printf '%s\n' | awk '{s += $1} END {print s}')
echo "corpus: $files files, $((bytes / 1048576)) MiB on D:\\bench corpus"
echo "load before: $(uptime | sed 's/.*load average/load average/')"

out=$(mktemp)
args=$(mktemp -d)/program_scan_bench.args
# run.sh starts the driver without arguments: it reads them from this file
# beside it (the corpus folder, the runs).
printf 'D:\\bench corpus\r\n%s\r\n' "$runs" > "$args"
status=0
"$root/tests/wine/run.sh" "$state" "${programs[@]}" "$args" \
  > "$out" 2> >(sed 's/^/  /' >&2) || status=$?
rm -rf "$(dirname "$args")"
echo "load after: $(uptime | sed 's/.*load average/load average/')"
[ "$status" -eq 0 ] || { echo "program_scan_bench failed ($status)" >&2; cat "$out" >&2; exit 1; }
# The driver's own lines (each run, each STOP SCAN), besides its figures.
tr -d '\r' < "$out" | grep -Ev '^[a-z_]+ [0-9.]+$' | sed 's/^/  /' || true
figure() { tr -d '\r' < "$out" | awk -v n="$1" '$1 == n {print $2}'; }
calc() { awk "BEGIN { print $* }"; }
program=$(figure program_ms)
scanner=$(figure scanner_ms)
echo
printf 'files scanned:                     %d (%s rows listed by the program)\n' \
  "$(figure files | cut -d. -f1)" "$(figure listed_rows | cut -d. -f1)"
printf 'karvo-scan.exe:                    %8.0f ms  %7.1f files/s\n' "$scanner" \
  "$(figure scanner_files_per_s)"
printf 'KARVO_AV folder scan:              %8.0f ms  %7.1f files/s\n' "$program" \
  "$(figure program_files_per_s)"
printf 'program vs karvo-scan.exe:         %8.2fx the time (goal <= 1.5x)\n' \
  "$(calc "$program / $scanner")"
printf 'longest wait for the main window:  %8.1f ms (goal <= 100 ms)\n' \
  "$(figure longest_answer_ms)"
printf 'with the area steps (defaults):    %8.0f ms, longest wait %.1f ms\n' \
  "$(figure default_program_ms)" "$(figure default_longest_answer_ms)"
printf 'STOP SCAN shown after:             %8.1f ms (goal <= 100 ms)\n' "$(figure stop_shown_ms)"
printf 'walk still after STOP SCAN:        %8.1f ms (goal <= 100 ms)\n' "$(figure stop_walk_ms)"
printf 'STOP SCAN inside a 1 GiB file:     %8.1f ms to "File Scan done!" (goal <= 100 ms)\n' \
  "$(figure stop_in_large_file_ms)"
printf 'longest wait inside that file:     %8.1f ms (goal <= 100 ms)\n' \
  "$(figure large_file_longest_answer_ms)"
rm -f "$out"
