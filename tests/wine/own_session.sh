#!/bin/bash
# Runs one Windows test program in a Wine session of its own, made for it
# and ended after it (session.sh), for a test that needs the drives as a
# fresh Windows has them (nothing other tests left there):
#   own_session.sh STATE PROGRAM.exe [FILE...]
# STATE is where the session's settings go (its artifacts are kept beside
# it); the other arguments are run.sh's. The program's exit status is
# returned.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
state=${1:?state file}
shift
mkdir -p "$(dirname "$state")"
stop() { "$here/session.sh" stop "$state" >/dev/null 2>&1 || true; }
trap stop EXIT
"$here/session.sh" start "$state"
"$here/run.sh" "$state" "$@"
