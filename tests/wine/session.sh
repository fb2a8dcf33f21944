#!/bin/bash
# Wine test session: one Wine prefix, one persistent wineserver and one X
# display shared by every Windows test of a ctest run.
#
#   session.sh start STATE [KIND]  set the session up, write its settings to
#                                  STATE
#   session.sh stop STATE          end it: stop the server and the display,
#                                  keep the artifacts next to STATE, remove
#                                  the prefix
# KIND is the Windows the prefix stands for:
#   x86_64       (the default) 64-bit Windows 7 for the x86_64 build
#   i686-wow64   64-bit Windows 7 made by the 32-bit loader, for the i686
#                build users get ("Program Files (x86)", Wow6432Node)
#   i686-win32   32-bit Windows (WINEARCH=win32), standing in for XP
# The i686 kinds run 32-bit programs through qemu-user (registered for
# i386 programs by scripts/enable-i386.sh): everything there is slow, and
# making their templates takes minutes.
# With KARVO_WINE_DISPLAY set to a display the session's user can use, the
# session shows there instead of on a display of its own.
#
# Layout of a session (a fresh folder under /tmp for each run):
#   prefix/      copy of a ready template prefix (the template is made once
#                per machine with wineboot, which takes several seconds)
#   drives/d     backs D: (fixed)
#   drives/e     backs E: (removable)
#   artifacts/   screenshots and other files tests leave for people to see
# The default Z: drive, which maps the whole Linux file system, is removed:
# the program under test deletes files and ends processes by design.
#
# Run as root, the session belongs to an unprivileged user made for it:
# as root, Wine lets a read-only file be opened for writing and overwritten,
# which Windows refuses and which the program's decoy files rely on.
set -euo pipefail

WINE=/usr/lib/wine/wine64
WINESERVER=/usr/lib/wine/wineserver64
TEMPLATE_RECIPE=2   # bump when the template recipe below changes
WINE32=/usr/lib/wine/wine   # the 32-bit loader
EMULATED_RECIPE=1   # bump when the i686 templates' recipe changes
TEST_USER_NAME=karvotest

die() { echo "wine session: $*" >&2; exit 1; }

test_user() {
  if [ "$(id -u)" = 0 ]; then
    if ! id -u "$TEST_USER_NAME" >/dev/null 2>&1; then
      useradd --system --user-group --no-create-home --home-dir /nonexistent \
        --shell /usr/sbin/nologin "$TEST_USER_NAME"
    fi
    echo "$TEST_USER_NAME"
  else
    id -un
  fi
}

# Runs a command as the session's user with a clean Wine environment.
as_user() {
  local user=$1; shift
  local envs=(HOME="$BASE/home" PATH=/usr/bin:/bin USER="$user" LANG=C.UTF-8
              WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=")
  if [ "$(id -u)" = 0 ]; then
    runuser -u "$user" -- env -i "${envs[@]}" "$@"
  else
    env -i "${envs[@]}" "$@"
  fi
}

# The registry settings of every template: D: fixed, E: removable, the
# virtual desktop, fonts for East Asian names.
template_settings() {
  cat <<'EOF'
REGEDIT4

[HKEY_LOCAL_MACHINE\Software\Wine\Drives]
"d:"="hd"
"e:"="floppy"

[HKEY_CURRENT_USER\Software\Wine\Explorer]
"Desktop"="Default"

[HKEY_CURRENT_USER\Software\Wine\Explorer\Desktops]
"Default"="1024x768"

; Chinese, Japanese and Korean text falls back to these faces; without a
; font behind them such names are drawn as boxes in screenshots.
[HKEY_CURRENT_USER\Software\Wine\Fonts\Replacements]
"SimSun"="WenQuanYi Micro Hei"
"MS UI Gothic"="WenQuanYi Micro Hei"
"PMingLiU"="WenQuanYi Micro Hei"
"Gulim"="WenQuanYi Micro Hei"
EOF
}

make_template() {
  local user=$1 tpl="$BASE/template" stamp
  stamp="recipe=$TEMPLATE_RECIPE $($WINE --version)"
  if [ -f "$tpl/.karvo-stamp" ] && [ "$(cat "$tpl/.karvo-stamp")" = "$stamp" ]; then
    return
  fi
  echo "wine session: making the template prefix (once per machine)" >&2
  rm -rf "$tpl" "$tpl.new"
  mkdir -p "$tpl.new"
  chown "$user": "$tpl.new" 2>/dev/null || true
  local t0=$SECONDS
  as_user "$user" env WINEPREFIX="$tpl.new" "$WINE" wineboot -i </dev/null >/dev/null 2>&1
  template_settings > "$tpl.new/karvo-template.reg"
  chown "$user": "$tpl.new/karvo-template.reg" 2>/dev/null || true
  (cd "$tpl.new" && as_user "$user" env WINEPREFIX="$tpl.new" "$WINE" regedit /S karvo-template.reg \
    </dev/null >/dev/null 2>&1)
  as_user "$user" env WINEPREFIX="$tpl.new" "$WINESERVER" -w </dev/null >/dev/null 2>&1
  rm -f "$tpl.new/dosdevices/z:"
  # Caption buttons are drawn with this font; without it they show letters.
  if [ -f /usr/share/wine/fonts/marlett.ttf ]; then
    install -o "$user" -m 644 /usr/share/wine/fonts/marlett.ttf "$tpl.new/drive_c/windows/Fonts/"
  fi
  echo "$stamp" > "$tpl.new/.karvo-stamp"
  mv "$tpl.new" "$tpl"
  echo "wine session: template ready in $((SECONDS - t0)) s" >&2
}

# A template for the i686 build, made by the 32-bit loader through the
# emulator (minutes). A kind that cannot be made is recorded with the
# reason in template-KIND.failed and not tried again for the same recipe
# and Wine; the session's start then fails with that reason.
make_emulated_template() {
  local user=$1 kind=$2 tpl="$BASE/template-$2" stamp arch=()
  stamp="recipe=$EMULATED_RECIPE kind=$kind $($WINE --version)"
  if [ -f "$tpl/.karvo-stamp" ] && [ "$(cat "$tpl/.karvo-stamp")" = "$stamp" ]; then
    return
  fi
  if [ -f "$tpl.failed" ] && [ "$(head -n 1 "$tpl.failed")" = "$stamp" ]; then
    die "the $kind prefix cannot be made here (recorded in $tpl.failed): $(tail -n +2 "$tpl.failed")"
  fi
  [ -x "$WINE32" ] || die "no 32-bit Wine loader ($WINE32): run scripts/enable-i386.sh"
  [ -e /proc/sys/fs/binfmt_misc/qemu-i386 ] ||
    die "32-bit programs cannot run: qemu-i386 is not registered (scripts/enable-i386.sh)"
  [ "$kind" = i686-win32 ] && arch=(WINEARCH=win32)
  echo "wine session: making the $kind template prefix (once per machine; minutes)" >&2
  rm -rf "$tpl" "$tpl.new" "$tpl.failed"
  mkdir -p "$tpl.new"
  chown "$user": "$tpl.new" 2>/dev/null || true
  local t0=$SECONDS status=0 log="$BASE/template-$kind.log"
  as_user "$user" env "${arch[@]}" WINEPREFIX="$tpl.new" timeout 1500 "$WINE32" wineboot -i \
    </dev/null >"$log" 2>&1 || status=$?
  as_user "$user" env WINEPREFIX="$tpl.new" "$WINESERVER" -w </dev/null >/dev/null 2>&1 || true
  # A prefix that works has its system folders and a registry that names
  # its architecture; Wine's own complaints are in the log.
  local system=system32 reason=""
  [ "$kind" = i686-wow64 ] && system=syswow64
  if [ "$status" != 0 ]; then
    reason="wineboot ended with status $status"
  elif [ ! -f "$tpl.new/drive_c/windows/$system/kernel32.dll" ] || [ ! -f "$tpl.new/system.reg" ]; then
    reason="wineboot left no $system\\kernel32.dll"
  elif grep -qi "could not load" "$log"; then
    reason="wineboot reported errors"
  fi
  if [ -n "$reason" ]; then
    { echo "$stamp"; echo "$reason after $((SECONDS - t0)) s; Wine said: $(grep -i "could not" "$log" | head -n 5 | tr '\n' ' ')"; } \
      > "$tpl.failed"
    rm -rf "$tpl.new"
    die "the $kind prefix could not be made: $(tail -n +2 "$tpl.failed")"
  fi
  template_settings > "$tpl.new/karvo-template.reg"
  chown "$user": "$tpl.new/karvo-template.reg" 2>/dev/null || true
  # regedit of the prefix's own kind (in a WoW64 prefix the native one).
  local regedit=$WINE
  [ "$kind" = i686-win32 ] && regedit=$WINE32
  (cd "$tpl.new" && as_user "$user" env WINEPREFIX="$tpl.new" "$regedit" regedit /S karvo-template.reg \
    </dev/null >/dev/null 2>&1)
  as_user "$user" env WINEPREFIX="$tpl.new" "$WINESERVER" -w </dev/null >/dev/null 2>&1
  rm -f "$tpl.new/dosdevices/z:"
  if [ -f /usr/share/wine/fonts/marlett.ttf ]; then
    install -o "$user" -m 644 /usr/share/wine/fonts/marlett.ttf "$tpl.new/drive_c/windows/Fonts/"
  fi
  echo "$stamp" > "$tpl.new/.karvo-stamp"
  mv "$tpl.new" "$tpl"
  echo "wine session: $kind template ready in $((SECONDS - t0)) s" >&2
}

start() {
  local state=$1 kind=${2:-x86_64} user t0=$SECONDS
  user=$(test_user)
  BASE=/var/tmp/karvo-wine-$user
  mkdir -p "$BASE/home"
  chown "$user": "$BASE" "$BASE/home" 2>/dev/null || true
  [ -f "$state" ] && stop "$state" || true
  local template
  # Sessions of parallel test runs share the template: one makes it, the
  # others wait for it.
  case "$kind" in
    x86_64)
      (
        flock 9
        make_template "$user"
      ) 9>"$BASE/template.lock"
      template="$BASE/template" ;;
    i686-wow64 | i686-win32)
      (
        flock 9
        make_emulated_template "$user" "$kind"
      ) 9>"$BASE/template-$kind.lock"
      template="$BASE/template-$kind" ;;
    *) die "unknown kind of prefix '$kind' (x86_64 i686-wow64 i686-win32)" ;;
  esac

  local run
  run=$(mktemp -d /tmp/karvo-wine-session.XXXXXX)
  mkdir -p "$run/drives/d" "$run/drives/e" "$run/artifacts"
  cp -a "$template" "$run/prefix"
  ln -sfn "$run/drives/d" "$run/prefix/dosdevices/d:"
  ln -sfn "$run/drives/e" "$run/prefix/dosdevices/e:"
  mkdir -p "$run/prefix/drive_c/karvo-tests"
  chown -R "$user": "$run"
  chmod 755 "$run"

  local fifo="$run/displayfd" display xvfb_pid=""
  if [ -n "${KARVO_WINE_DISPLAY:-}" ] &&
    as_user "$user" env DISPLAY="$KARVO_WINE_DISPLAY" xdpyinfo </dev/null >/dev/null 2>&1; then
    # A display the caller has and the session's user may use (the
    # demonstration shows there); it is not ours to stop.
    display=$KARVO_WINE_DISPLAY
  else
    # A private X display; -displayfd picks a free display number.
    mkfifo "$fifo"
    # Long-lived processes must not hold ctest's output pipe open.
    setsid Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$fifo" </dev/null >/dev/null 2>&1 &
    xvfb_pid=$!
    read -r -t 20 display <"$fifo" || die "Xvfb did not start"
    rm -f "$fifo"
    display=":$display"
  fi

  cat > "$state" <<EOF
KARVO_WINE_RUN_DIR=$run
KARVO_WINE_USER=$user
KARVO_WINE_BASE=$BASE
WINEPREFIX=$run/prefix
DISPLAY=$display
KARVO_XVFB_PID=$xvfb_pid
KARVO_WINE_KIND=$kind
EOF
  # One persistent server for the whole run: later programs start in ~0.05 s
  # instead of ~1 s each.
  as_user "$user" env WINEPREFIX="$run/prefix" DISPLAY="$display" "$WINESERVER" -p \
    </dev/null >/dev/null 2>&1
  local loader=$WINE
  [ "$kind" = i686-win32 ] && loader=$WINE32
  as_user "$user" env WINEPREFIX="$run/prefix" DISPLAY="$display" "$loader" cmd /c exit \
    </dev/null >/dev/null 2>&1 || true
  echo "wine session: ready in $((SECONDS - t0)) s ($run, display $display, user $user)"
}

stop() {
  local state=$1
  [ -f "$state" ] || { echo "wine session: nothing to stop"; return 0; }
  # shellcheck disable=SC1090
  . "$state"
  BASE=$KARVO_WINE_BASE
  as_user "$KARVO_WINE_USER" env WINEPREFIX="$WINEPREFIX" "$WINESERVER" -k 2>/dev/null || true
  if [ -n "${KARVO_XVFB_PID:-}" ] && kill -0 "$KARVO_XVFB_PID" 2>/dev/null; then
    kill "$KARVO_XVFB_PID" 2>/dev/null || true
  fi
  local keep
  keep="$(dirname "$state")/wine-artifacts"
  if [ -d "$KARVO_WINE_RUN_DIR/artifacts" ] && [ -n "$(ls -A "$KARVO_WINE_RUN_DIR/artifacts")" ]; then
    rm -rf "$keep" && cp -r "$KARVO_WINE_RUN_DIR/artifacts" "$keep"
    echo "wine session: artifacts kept in $keep"
  fi
  case "$KARVO_WINE_RUN_DIR" in
    /tmp/karvo-wine-session.*) rm -rf "$KARVO_WINE_RUN_DIR" ;;
  esac
  rm -f "$state"
  echo "wine session: stopped"
}

case "${1:-}" in
  start) start "${2:?state file}" "${3:-x86_64}" ;;
  stop) stop "${2:?state file}" ;;
  *) die "usage: session.sh start|stop STATE" ;;
esac
