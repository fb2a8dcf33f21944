#!/bin/bash
# A small drive S: in the Wine test session, for the tests of a full disk:
# a 1 MiB tmpfs mounted in the session's run folder and linked as S: in its
# prefix (Wine takes a drive link made while its server runs).
#
#   small_drive.sh STATE COMMAND...   S: exists while COMMAND runs, then
#                                     goes; COMMAND's exit status is kept
#
# Only root can mount; otherwise there is no S: and the tests that want it
# skip. The drive is seen by every program of the session, so the test run
# under it runs alone (other tests list the session's drives).
set -euo pipefail

state=${1:?state file}
shift
[ $# -gt 0 ] || { echo "usage: small_drive.sh STATE COMMAND..." >&2; exit 2; }
[ -f "$state" ] || { echo "small drive: no session ($state)" >&2; exit 2; }
# shellcheck disable=SC1090
. "$state"
dir="$KARVO_WINE_RUN_DIR/drives/s"
link="$WINEPREFIX/dosdevices/s:"

unmount() {
  rm -f "$link"
  if mountpoint -q "$dir" 2>/dev/null; then umount "$dir" || umount -l "$dir"; fi
  rmdir "$dir" 2>/dev/null || true
}

if [ "$(id -u)" != 0 ]; then
  echo "small drive: not running as root, no S:"
else
  mkdir -p "$dir"
  if mount -t tmpfs -o "size=1m,mode=0755,uid=$(id -u "$KARVO_WINE_USER"),gid=$(id -g "$KARVO_WINE_USER")" \
      karvo-small-drive "$dir"; then
    trap unmount EXIT
    ln -sfn "$dir" "$link"
    echo "small drive: S: is a 1 MiB file system"
  else
    rmdir "$dir" 2>/dev/null || true
    echo "small drive: cannot mount a tmpfs here, no S:"
  fi
fi
status=0
"$@" || status=$?
exit "$status"
