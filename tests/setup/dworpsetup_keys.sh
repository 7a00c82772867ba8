#!/usr/bin/env bash
# The real dialog on the X server, driven by real key events: a key pressed in
# the capture dialog lands in dworp.ini as the game's key code with its name,
# the mode chosen from the X server's list is written as the game expects it,
# the lines the dialog does not own stay as they were, and the game's reader
# puts the new key into effect.
set -euo pipefail
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" bash "$0" "$@"
fi
unset QT_QPA_PLATFORM
work="$(mktemp -d)"
pid=""
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
# The dialog edits the file beside its executable; a copy keeps the build's own file out of it.
# A data directory beside it makes the copy a portable layout, as a build is.
cp "$DWORP_BIN_DIR/dworpsetup" "$work/"
mkdir "$work/data"
printf '; mine\n[display]\nfullscreen=1\n[audio]\nmusic=1\n' >"$work/dworp.ini"

"$work/dworpsetup" &
pid=$!
win="$(timeout 30 xdotool search --sync --onlyvisible --name '^DworpSetup$' | head -1)"
xdotool windowfocus --sync "$win"
# Focus starts on the resolution list, which has no entry for the stored
# 640 x 480: Down picks the first mode the X server offers. Ctrl+Tab turns
# to the controls, starting on player 1's "Move Pair left".
xdotool key Down ctrl+Tab space
timeout 30 xdotool search --sync --onlyvisible --name '^Set Key\.\.\.$' >/dev/null
xdotool key Escape
timeout 30 bash -c "while xdotool search --onlyvisible --name '^Set Key' >/dev/null; do sleep 0.1; done"
# No window manager hands the focus back when the capture dialog goes away.
xdotool windowfocus --sync "$win"
# Return on the action button is OK, not another capture.
xdotool key Return
if ! timeout 30 tail --pid="$pid" -f /dev/null; then
  echo "the dialog did not close on OK"
  exit 1
fi
pid=""

cat "$work/dworp.ini"
fail=0
# Xvfb offers its screen size at depth 24, which the game asks for as 32 bits.
size="$(xdpyinfo | awk '/dimensions:/ && !seen { print $2; seen = 1 }')"
for line in "width=${size%x*}" "height=${size#*x}" 'bpp=32' '; mine' 'fullscreen=1' 'music=1' 'keyleft=27' 'keyleftN=Key : "Esc"' 'keyright=39' 'language=English' 'fastdraw=1'; do
  grep -qxF "$line" "$work/dworp.ini" || { echo "missing: $line"; fail=1; }
done

# The game's own reader and key handling (headless) take the file: Escape now
# moves player 1's pair left, cursor left, the old binding, no longer does.
xs=$(printf 'settings %s\nseed 1\nnewgame 0 0\npair 0 3 0 0 0 0\nkey 37\nprint\nkey 27\nprint\n' "$work/dworp.ini" |
  "$DWORP_BIN_DIR/dworpsim" - |
  python3 -c 'import json, sys; print(" ".join(str(json.loads(l)["players"][0]["pair"]["x"]) for l in sys.stdin))')
echo "player 1's pair column after cursor left, then after Escape: $xs"
[ "$xs" = "3 2" ] || { echo "the key bound in the dialog does not move the pair in the game"; fail=1; }
exit $fail
