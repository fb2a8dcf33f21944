#!/bin/sh
# Exit statuses and outputs of karvo-qua on temporary files.
# Usage: karvo_qua_test.sh PATH-TO-karvo-qua
set -u
qua=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
failed=0
passed=0

fail() {
  echo "FAIL: $*"
  failed=$((failed + 1))
}

# run WANT WHAT ARGS...: runs karvo-qua and checks its exit status; a
# failure must say why on stderr.
run() {
  want=$1
  what=$2
  shift 2
  "$qua" "$@" >"$dir/stdout" 2>"$dir/stderr"
  got=$?
  if [ "$got" != "$want" ]; then
    fail "$what: exit status $got, expected $want"
    cat "$dir/stderr"
  elif [ "$want" != 0 ] && [ ! -s "$dir/stderr" ]; then
    fail "$what: no message on stderr"
  else
    passed=$((passed + 1))
  fi
}

printf 'abc' >"$dir/abc"
printf '\110\105\063\015\140\003\000\000\000\003\000\141\002\142\002\143\001\015\015' \
  >"$dir/abc.expected"

run 0 "encode" encode "$dir/abc" "$dir/abc.qua"
cmp -s "$dir/abc.qua" "$dir/abc.expected" || fail "encode: wrong container"
run 0 "decode" decode "$dir/abc.qua" "$dir/abc.out"
cmp -s "$dir/abc.out" "$dir/abc" || fail "decode: wrong plain data"

: >"$dir/empty"
run 0 "encode empty file" encode "$dir/empty" "$dir/empty.qua"
printf 'HE0\r' | cmp -s - "$dir/empty.qua" || fail "encode empty file: wrong container"

printf 'MZ not a container' >"$dir/plain"
run 1 "decode non-container" decode "$dir/plain" "$dir/out1"
[ -e "$dir/out1" ] && fail "decode non-container: output written"

# Checksum byte changed.
printf '\110\105\063\015\141\003\000\000\000\003\000\141\002\142\002\143\001\015\015' \
  >"$dir/bad_checksum"
run 1 "decode checksum error" decode "$dir/bad_checksum" "$dir/out2"
[ -e "$dir/out2" ] && fail "decode checksum error: output written"

head -c 17 "$dir/abc.qua" >"$dir/truncated"
run 1 "decode truncated" decode "$dir/truncated" "$dir/out3"
[ -e "$dir/out3" ] && fail "decode truncated: output written"

# list: every file of a quarantine folder, sorted by name, with its state.
mkdir "$dir/qf" "$dir/qf/sub folder"
cp "$dir/abc.qua" "$dir/qf/abc.abc.kvo2"
printf 'HE0\raaaa' >"$dir/qf/a a.txt.kvo10"
cp "$dir/truncated" "$dir/qf/cut.exe.kvo1"
printf 'restored' >"$dir/qf/abc.abc"
run 1 "list with a damaged container" list "$dir/qf"
"$qua" list "$dir/qf" >"$dir/list" 2>/dev/null
cat >"$dir/list.expected" <<'EOT'
sound               8            4  a a.txt.kvo10
other               8            -  abc.abc
sound              19            3  abc.abc.kvo2
damaged            17            -  cut.exe.kvo1
EOT
cmp -s "$dir/list" "$dir/list.expected" || { fail "list: wrong lines"; diff "$dir/list.expected" "$dir/list"; }
rm "$dir/qf/cut.exe.kvo1"
run 0 "list of sound containers" list "$dir/qf"
run 2 "list of a missing folder" list "$dir/no such folder"

# A container KARVO_AV.exe wrote under Wine (tests/win32/quarantine_store_test
# keeps one among its artifacts) restores here to the file it came from.
fixtures=$(cd "$(dirname "$0")/../tests/fixtures/quarantine" && pwd)
run 0 "list of the program's container" list "$fixtures"
grep -q '^sound  *3313  *3000  protected.dat.dat.kvo1$' "$dir/stdout" ||
  fail "list of the program's container: $(cat "$dir/stdout")"
run 0 "decode of the program's container" decode "$fixtures/protected.dat.dat.kvo1" "$dir/protected"
cmp -s "$dir/protected" "$fixtures/protected.dat" || fail "the program's container restores other bytes"

run 2 "no arguments"
run 2 "unknown mode" squeeze "$dir/abc" "$dir/out4"
run 2 "missing input" encode "$dir/missing" "$dir/out5"
run 2 "unwritable output" encode "$dir/abc" "$dir/no/such/folder/out"

echo "$passed passed, $failed failed"
[ "$failed" = 0 ]
