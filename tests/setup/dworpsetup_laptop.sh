#!/usr/bin/env bash
# DworpSetup on a laptop's 1024 x 600 screen, framed by a window manager: the
# whole window, title bar included, lies on the screen within 1000 x 570,
# and OK and Cancel are reached by keys alone: Escape leaves the settings
# file as it was, Return saves what was chosen on the pages.
set -euo pipefail
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1024x600x24 -noreset" bash "$0" "$@"
fi
unset QT_QPA_PLATFORM
work="$(mktemp -d)"
cleanup() {
  local pids
  pids=$(jobs -p)
  [ -n "$pids" ] && kill $pids 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail=0
failed() { echo "FAIL: $*"; fail=1; }

# A data directory beside the copy makes it a portable layout: dworp.ini is the one beside it.
cp "$DWORP_BIN_DIR/dworpsetup" "$work/"
mkdir "$work/data"
original=$'; mine\n[display]\nwidth=800\nheight=600\n[audio]\nmusic=0\n'
printf '%s' "$original" >"$work/dworp.ini"

# A plain window manager that puts a title bar on the window where the
# program asks, in the one font every X server has.
printf 'UsePPosition "on"\nRandomPlacement\nNoGrabServer\n' >"$work/twmrc"
for font in TitleFont ResizeFont MenuFont IconFont IconManagerFont; do echo "$font \"fixed\"" >>"$work/twmrc"; done
LC_ALL=C twm -f "$work/twmrc" &
wm=$!

start() {
  "$work/dworpsetup" 2>>"$work/stderr" &
  pid=$!
  win="$(timeout 30 xdotool search --sync --onlyvisible --name '^DworpSetup$' | head -1)"
  # Framed: the window manager has put the window into a frame of its own.
  local root
  root=$(xwininfo -root | awk '/Window id:/ {print $4}')
  for _ in $(seq 300); do
    kill -0 "$wm" 2>/dev/null || { echo "FAIL: the window manager did not run"; exit 1; }
    frame=$(xwininfo -id "$win" -tree | awk '/Parent window id:/ {print $4}')
    [ "$frame" != "$root" ] && break
    sleep 0.1
  done
  [ "$frame" != "$root" ] || { echo "FAIL: the window manager did not frame the window"; exit 1; }
  xdotool windowfocus --sync "$win"
}
ended() { timeout 30 tail --pid="$pid" -f /dev/null; }

start
read -r x y w h border < <(xwininfo -id "$frame" |
  awk '/Absolute upper-left X:/ {x=$4} /Absolute upper-left Y:/ {y=$4} /Width:/ {w=$2} /Height:/ {h=$2}
       /Border width:/ {b=$3} END {print x, y, w, h, b}')
outer_w=$((w + 2 * border))
outer_h=$((h + 2 * border))
client_h=$(xwininfo -id "$win" | awk '/Height:/ {print $2}')
echo "window with its frame: ${outer_w}x${outer_h} at $x,$y (client height $client_h)"
[ "$outer_h" -gt "$client_h" ] || failed "the window has no title bar to measure"
[ "$outer_w" -le 1000 ] && [ "$outer_h" -le 570 ] || failed "the framed window is larger than 1000 x 570"
[ "$x" -ge 0 ] && [ "$y" -ge 0 ] && [ $((x + outer_w)) -le 1024 ] && [ $((y + outer_h)) -le 600 ] ||
  failed "the framed window reaches past the screen's edge"

# Escape is Cancel, whatever page is shown.
xdotool key ctrl+Tab
xdotool key Escape
ended || failed "Escape did not close the dialog"
[ "$(cat "$work/dworp.ini")" = "$(printf '%s' "$original")" ] || failed "Escape changed dworp.ini"

# Return is OK: the screen's own mode, first in the list, and the music
# switched on on the third page are saved.
start
xdotool key Down
xdotool key alt+o
xdotool key space
xdotool key Return
ended || failed "Return did not close the dialog"
cat "$work/dworp.ini"
for line in '; mine' 'width=1024' 'height=600' 'music=1' 'keyleft=37'; do
  grep -qxF "$line" "$work/dworp.ini" || failed "missing after Return: $line"
done
[ -s "$work/stderr" ] && { echo "stderr:"; cat "$work/stderr"; }
exit $fail
