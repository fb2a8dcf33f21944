#!/bin/bash
# Scanner throughput, side by side on one corpus held in the page cache:
#   karvo-scan with the byte-pattern and checksum-list engines only,
#   karvo-scan with every engine,
#   clamscan with a database of the same six byte patterns (nothing else),
#   karvo_read_crc: every file read once plus zlib's CRC-32 (the limit).
# Reports MiB/s and the ratios, and checks that karvo-scan and clamscan name
# exactly the files the corpus has patterns planted in (no near miss).
#
#   bench/scan_compare.sh [BUILD_DIR] [CORPUS_DIR]
#
# BUILD_DIR: a native build with karvo-scan, karvo-testfiles and
# karvo_read_crc (default build/native). CORPUS_DIR (default
# /tmp/karvo-corpus) is made by bench/corpus/make_corpus.py when missing;
# KARVO_CORPUS_MIB and KARVO_CORPUS_FILES size it (400, 4000). Each program
# runs KARVO_BENCH_RUNS times (2); the best run counts.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/native}
corpus=${2:-/tmp/karvo-corpus}
runs=${KARVO_BENCH_RUNS:-2}
scan=$build/cli/karvo-scan
readcrc=$build/bench/karvo_read_crc
for program in "$scan" "$readcrc" "$build/tools/karvo-testfiles"; do
  [ -x "$program" ] || { echo "missing $program (build it first)" >&2; exit 2; }
done
command -v clamscan >/dev/null || { echo "clamscan is not installed (Debian package clamav)" >&2; exit 2; }

if [ ! -f "$corpus/manifest.tsv" ]; then
  python3 "$root/bench/corpus/make_corpus.py" "$corpus" \
    --size-mib "${KARVO_CORPUS_MIB:-400}" --files "${KARVO_CORPUS_FILES:-4000}" --seed 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The same six byte patterns, as a ClamAV extended signature database.
cat > "$work/custom.ndb" <<'NDB'
w32.service.exe:0:*:ca68a137541aed769c3f
w32.Burmecia:0:*:60aa606f4dd82135b73d
w32.KSpoold:0:*:2c245947f84623478d28
w32.TunggulKawung.C:0:*:15e01040008d4dc88d55d851526a02
w32.Service.exe:0:*:78b5549268a94cfe224200fa6fa17aef
w32.spooler:0:*:e8b3b6fbff8945f033d2
NDB
# Data files for the checksum-list and positional-key engines (they name
# only the harmless test files, so they cost lookups, not findings).
"$build/tools/karvo-testfiles" "$work/data" >/dev/null

bytes=$(find "$corpus" -type f -printf '%s\n' | awk '{s += $1} END {print s}')
files=$(find "$corpus" -type f | wc -l)
echo "corpus: $corpus, $files files, $((bytes / 1048576)) MiB"
# Read it once, so every program meets it in the page cache.
find "$corpus" -type f -print0 | xargs -0 cat > /dev/null
echo "load before: $(uptime | sed 's/.*load average/load average/')"

# time_best NAME OUTFILE COMMAND...: runs the command $runs times; prints
# and records the best wall-clock seconds; keeps the last run's stdout.
declare -A best
calc() { awk "BEGIN { print $* }"; }
time_best() {
  local name=$1 out=$2; shift 2
  local b="" t0 t1 s
  for ((i = 0; i < runs; i++)); do
    t0=$(date +%s.%N)
    "$@" > "$out" 2>"$out.err" || true
    t1=$(date +%s.%N)
    s=$(calc "$t1 - $t0")
    if [ -z "$b" ] || awk -v s="$s" -v b="$b" 'BEGIN { exit !(s < b) }'; then b=$s; fi
    printf '  %-28s run %d: %6.3f s  %8.1f MiB/s\n' "$name" $((i + 1)) "$s" \
      "$(calc "$bytes / 1048576 / $s")"
  done
  best[$name]=$b
}

time_best read-once+zlib-crc "$work/readcrc.out" "$readcrc" "$corpus"
time_best karvo-scan-patterns+crclist "$work/karvo_pc.out" "$scan" --no-progress \
  --engines patterns,crclist --list "$work/data/KARVO.dll" "$corpus"
time_best karvo-scan-all "$work/karvo_all.out" "$scan" --no-progress \
  --list "$work/data/KARVO.dll" --db "$work/data/Signature.KVOGuard" "$corpus"
time_best clamscan "$work/clam.out" clamscan --no-summary -r -d "$work/custom.ndb" "$corpus"
echo "load after: $(uptime | sed 's/.*load average/load average/')"

mibs() { calc "$bytes / 1048576 / ${best[$1]}"; }
echo
printf '%-30s %10s\n' program "MiB/s (best)"
for name in read-once+zlib-crc karvo-scan-patterns+crclist karvo-scan-all clamscan; do
  printf '%-30s %10.1f\n' "$name" "$(mibs "$name")"
done
pc_vs_clam=$(calc "${best[clamscan]} / ${best[karvo-scan-patterns+crclist]}")
all_vs_clam=$(calc "${best[clamscan]} / ${best[karvo-scan-all]}")
pc_vs_limit=$(calc "${best[karvo-scan-patterns+crclist]} / ${best[read-once+zlib-crc]}")
all_vs_limit=$(calc "${best[karvo-scan-all]} / ${best[read-once+zlib-crc]}")
echo
printf 'karvo-scan patterns+crclist vs clamscan:  %5.1fx faster (goal >= 40x)\n' "$pc_vs_clam"
printf 'karvo-scan all engines vs clamscan:       %5.1fx faster (goal >= 40x)\n' "$all_vs_clam"
printf 'karvo-scan patterns+crclist vs read+CRC:  %5.2fx the time (goal <= 1.2x)\n' "$pc_vs_limit"
printf 'karvo-scan all engines vs read+CRC:       %5.2fx the time (goal <= 1.2x)\n' "$all_vs_limit"

# The same files found, and none of the near misses.
found() { sed -n 's/^\(.*\): .* FOUND$/\1/p' "$1" | sed "s|^$corpus/||" | sort -u; }
awk -F'\t' '$2 != "near-miss" {print $1}' "$corpus/manifest.tsv" | sort -u > "$work/planted"
found "$work/clam.out" > "$work/clam.found"
found "$work/karvo_pc.out" > "$work/karvo_pc.found"
found "$work/karvo_all.out" > "$work/karvo_all.found"
status=0
echo
if cmp -s "$work/clam.found" "$work/karvo_pc.found" && cmp -s "$work/planted" "$work/karvo_pc.found"; then
  echo "same files found: karvo-scan = clamscan = planted ($(wc -l < "$work/planted") files, no near miss)"
else
  echo "MISMATCH between karvo-scan, clamscan and the planted files:"
  diff <(sed 's/^/planted /' "$work/planted") <(sed 's/^/karvo   /' "$work/karvo_pc.found") | head -20 || true
  diff "$work/clam.found" "$work/karvo_pc.found" | head -20 || true
  status=1
fi
if ! cmp -s "$work/karvo_pc.found" "$work/karvo_all.found"; then
  echo "note: all engines found other files too:"
  comm -13 "$work/karvo_pc.found" "$work/karvo_all.found" | head -20
fi
exit $status
