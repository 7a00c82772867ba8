#!/usr/bin/env bash
# DworpSetup started where no desktop can be reached (a text console, a
# remote shell without X forwarding, a display that has gone away): a message
# on stderr and exit code 1, not Qt's abort. Qt's offscreen platform, which
# needs no desktop, still starts the dialog.
set -uo pipefail
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cp "$DWORP_BIN_DIR/dworpsetup" "$work/"
mkdir "$work/data" "$work/runtime"
chmod 700 "$work/runtime"
fail=0

# A display number no server answers on.
free=99
while [ -e "/tmp/.X11-unix/X$free" ] || [ -e "/tmp/.X$free-lock" ]; do free=$((free + 1)); done

run() {
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM XDG_RUNTIME_DIR="$work/runtime" "$@" \
    timeout 30 "$work/dworpsetup" >"$work/out" 2>"$work/err"
  echo $?
}

while IFS='|' read -r what settings; do
  # shellcheck disable=SC2086 # the settings are words for env
  rc=$(run $settings)
  if [ "$rc" = 1 ] && grep -q '^dworpsetup: No display found' "$work/err"; then
    echo "ok: $what"
  else
    echo "FAIL: $what: exit code $rc, stderr:"
    cat "$work/err"
    fail=1
  fi
done <<CASES
no DISPLAY or WAYLAND_DISPLAY|
a display no server answers on|DISPLAY=:$free
a Wayland socket that does not exist|WAYLAND_DISPLAY=gone-$free
Qt asked for X by name|QT_QPA_PLATFORM=xcb DISPLAY=:$free
SDL's own video driver chosen as dummy|SDL_VIDEODRIVER=dummy
CASES

# Offscreen needs no display: the dialog is still up when the time runs out.
rc=$(env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$work/runtime" \
  timeout 5 "$work/dworpsetup" 2>"$work/err"; echo $?)
if [ "$rc" = 124 ] && ! grep -q 'No display' "$work/err"; then
  echo "ok: offscreen starts without a display"
else
  echo "FAIL: offscreen without a display: exit code $rc"
  cat "$work/err"
  fail=1
fi
exit $fail
