# The window: resizable, the 4:3 picture letter-boxed in any shape (the
# two-player halves too), F11 to full screen at the desktop's resolution
# and back, the choice remembered in dworp.ini.
source "$(dirname "$0")/lib.sh"

game="$scratch/game"
make_game_dir "$game"
"$game/dworpatron" 2>"$scratch/stderr" &
pid=$!
id=$(wait_window "$pid") || { fail "window appears"; cat "$scratch/stderr"; finish; }
check "game ready" wait_caption "$id" "$ready_caption"

press() { press_keys "$id" "$@"; }
# brightness FILE X Y: r+g+b of one pixel, 0..765.
brightness() { convert "$1" -format "%[fx:int(255*(r+g+b))]" -crop "1x1+$2+$3" +repage info:; }
dark() { [ "$(brightness "$@")" -lt 30 ]; }
lit() { [ "$(brightness "$@")" -gt 60 ]; }
resize_to() {
  xdotool windowsize "$id" "$1" "$2"
  for _ in $(seq 1 50); do [ "$(client_size "$id")" = "$1x$2" ] && break; sleep 0.1; done
  sleep 1 # a few frames at the new size
  import -window "$id" "$3"
}

import -window "$id" "$scratch/menu.png"
check "4:3 window: the picture reaches the left edge" lit "$scratch/menu.png" 3 300
check "4:3 window: and the right edge" lit "$scratch/menu.png" 796 300

resize_to 1000 400 "$scratch/wide.png"
check "wide menu: bar on the left" dark "$scratch/wide.png" 20 200
check "wide menu: bar on the right" dark "$scratch/wide.png" 980 200
check "wide menu: the picture in the middle" lit "$scratch/wide.png" 240 200

# A two-player match in a tall window: both halves between bars above and below.
press Down Down Return Down Down Down Return
sleep 1.5
resize_to 400 700 "$scratch/tall.png"
check "tall match: bar above" dark "$scratch/tall.png" 200 40
check "tall match: bar below" dark "$scratch/tall.png" 200 660
check "tall match: player 1's half" lit "$scratch/tall.png" 100 350
check "tall match: player 2's half" lit "$scratch/tall.png" 300 350

root=$(xwininfo -root | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}')
press F11
for _ in $(seq 1 50); do [ "$(client_size "$id")" = "$root" ] && break; sleep 0.1; done
check "F11: full screen at the desktop's size ($(client_size "$id"))" test "$(client_size "$id")" = "$root"
check "F11: remembered" grep -qx 'fullscreen=1' "$game/dworp.ini"
check "F11: as full screen at the desktop's resolution" grep -qx 'desktopfullscreen=1' "$game/dworp.ini"
press F11
for _ in $(seq 1 50); do [ "$(client_size "$id")" = 400x700 ] && break; sleep 0.1; done
check "F11 again: the window as it was" test "$(client_size "$id")" = 400x700
check "F11 again: remembered" grep -qx 'fullscreen=0' "$game/dworp.ini"

# Alt+Enter does the same.
press alt+Return
for _ in $(seq 1 50); do [ "$(client_size "$id")" = "$root" ] && break; sleep 0.1; done
check "Alt+Enter: full screen" test "$(client_size "$id")" = "$root"
press alt+Return
for _ in $(seq 1 50); do [ "$(client_size "$id")" = 400x700 ] && break; sleep 0.1; done
check "Alt+Enter again: the window" test "$(client_size "$id")" = 400x700
check "Alt+Enter again: remembered" grep -qx 'fullscreen=0' "$game/dworp.ini"

close_window "$id" "$pid"
check "closes with 0 (got $closed_rc)" test "$closed_rc" = 0
finish
