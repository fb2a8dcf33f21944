# What every Wine bench begins with; sourced by the bench scripts, which set
# `root` (the source tree) first:
#   bench_require FILE...  stops with a message when one of them is not built
#   bench_session NAME     starts a Wine test session of its own
#                          (tests/wine/session.sh, its state file named after
#                          NAME), stopped when the script ends, and reads its
#                          state (WINEPREFIX, DISPLAY, the drives' folders)
bench_require() {
  local program
  for program in "$@"; do
    [ -f "$program" ] || { echo "missing $program (build it first)" >&2; exit 2; }
  done
}

bench_session() {
  state=$(mktemp "/tmp/$1.XXXXXX")
  rm -f "$state"
  trap '"$root/tests/wine/session.sh" stop "$state" >/dev/null || true' EXIT
  "$root/tests/wine/session.sh" start "$state"
  # shellcheck disable=SC1090
  . "$state"
}
