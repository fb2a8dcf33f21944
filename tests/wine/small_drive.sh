#!/bin/bash
# A small drive S: in the Wine test session, for the tests of a full disk:
# a 1 MiB tmpfs mounted in the session's run folder and linked as S: in its
# prefix (Wine takes a drive link made while its server runs).
#
#   small_drive.sh mount STATE     mount it (only root can; otherwise there
#                                  is no S: and the tests that want it skip)
#   small_drive.sh unmount STATE   remove the link and unmount
set -euo pipefail

state=${2:?state file}
[ -f "$state" ] || { echo "small drive: no session ($state)" >&2; exit 2; }
# shellcheck disable=SC1090
. "$state"
dir="$KARVO_WINE_RUN_DIR/drives/s"
link="$WINEPREFIX/dosdevices/s:"

case "${1:-}" in
  mount)
    if [ "$(id -u)" != 0 ]; then
      echo "small drive: not running as root, no S:"
      exit 0
    fi
    mkdir -p "$dir"
    if ! mount -t tmpfs -o "size=1m,mode=0755,uid=$(id -u "$KARVO_WINE_USER"),gid=$(id -g "$KARVO_WINE_USER")" \
        karvo-small-drive "$dir"; then
      rmdir "$dir" 2>/dev/null || true
      echo "small drive: cannot mount a tmpfs here, no S:"
      exit 0
    fi
    ln -sfn "$dir" "$link"
    echo "small drive: S: is a 1 MiB file system"
    ;;
  unmount)
    rm -f "$link"
    if mountpoint -q "$dir" 2>/dev/null; then umount "$dir" || umount -l "$dir"; fi
    rmdir "$dir" 2>/dev/null || true
    ;;
  *)
    echo "usage: small_drive.sh mount|unmount STATE" >&2
    exit 2
    ;;
esac
