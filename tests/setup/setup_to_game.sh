#!/usr/bin/env bash
# A key bound in the real dialog reaches the game: the dialog writes
# dworp.ini, the game's reader takes it, and the new key moves player 1's
# pair while the old one no longer does.
set -euo pipefail
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" bash "$0" "$@"
fi
unset QT_QPA_PLATFORM
work="$(mktemp -d)"
pid=""
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
cp "$DWORP_BIN_DIR/dworpsetup" "$work/"

"$work/dworpsetup" &
pid=$!
win="$(timeout 30 xdotool search --sync --onlyvisible --name '^DworpSetup$' | head -1)"
xdotool windowfocus --sync "$win"
# Down picks a mode; Tab reaches player 1's "Move Pair left"; space opens the capture dialog.
xdotool key Down Tab space
timeout 30 xdotool search --sync --onlyvisible --name '^Set Key\.\.\.$' >/dev/null
xdotool key j
timeout 30 bash -c "while xdotool search --onlyvisible --name '^Set Key' >/dev/null; do sleep 0.1; done"
xdotool windowfocus --sync "$win"
for _ in $(seq 13); do xdotool key Tab; done
xdotool key space
timeout 30 tail --pid="$pid" -f /dev/null || { echo "the dialog did not close on OK"; exit 1; }
pid=""
grep -qxF 'keyleft=74' "$work/dworp.ini" || { echo "keyleft=74 not written"; cat "$work/dworp.ini"; exit 1; }

# The game's own reader and key handling, headless: J moves the pair one
# column left, cursor left (the old binding) does nothing.
state=$(printf 'settings %s\nseed 1\nnewgame 0 0\npair 0 3 0 0 0 0\nkey 37\nprint\nkey 74\nprint\n' "$work/dworp.ini" |
  "$DWORP_BIN_DIR/dworpsim" -)
xs=$(echo "$state" | python3 -c 'import json, sys; print(" ".join(str(json.loads(l)["players"][0]["pair"]["x"]) for l in sys.stdin))')
echo "player 1's pair column after cursor left, then after J: $xs"
[ "$xs" = "3 2" ] || { echo "expected 3 then 2"; exit 1; }
echo "ok: the key bound in the dialog moves the pair in the game"
