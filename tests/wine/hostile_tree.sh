#!/bin/bash
# A tree on the Wine session's D: drive with what only the host can make:
# a folder nobody may list and symbolic links that loop back up. The scan
# test walks it (and adds, from Windows, odd names, a long path and files
# that vanish during the walk).
#
#   hostile_tree.sh setup STATE     makes <D:>\hostile tree
#   hostile_tree.sh cleanup STATE   makes the locked folder removable again
set -euo pipefail
action=${1:?setup or cleanup}
state=${2:?state file}
[ -f "$state" ] || { echo "hostile tree: no session ($state)" >&2; exit 2; }
# shellcheck disable=SC1090
. "$state"
tree="$KARVO_WINE_RUN_DIR/drives/d/hostile tree"
case "$action" in
  setup)
    rm -rf "$tree"
    mkdir -p "$tree/locked" "$tree/a/b"
    printf 'a plain note\r\n' > "$tree/a/b/note.txt"
    # The first byte-pattern signature: a threat nobody can reach.
    printf '\xca\x68\xa1\x37\x54\x1a\xed\x76\x9c\x3f' > "$tree/locked/inside.exe"
    ln -s .. "$tree/a/b/up"
    ln -s . "$tree/a/self"
    ln -s "$tree" "$tree/a/b/root"
    if [ "$(id -u)" = 0 ]; then chown -R "$KARVO_WINE_USER": "$tree"; fi
    chmod 000 "$tree/locked"
    ;;
  cleanup)
    [ -d "$tree/locked" ] && chmod 700 "$tree/locked"
    ;;
  *) echo "hostile tree: unknown action $action" >&2; exit 2 ;;
esac
