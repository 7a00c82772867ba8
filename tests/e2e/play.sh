# A single-player game started from the menu with the keyboard: the falling
# pair moves down the well while the scenery stands still. The menu, while
# nothing on it changes, draws nothing and sleeps; the game's frames come no
# faster than the display shows them (Xvfb tells no refresh rate: 60 Hz).
source "$(dirname "$0")/lib.sh"

game="$scratch/game"
make_game_dir "$game"
"$game/dworpatron" 2>"$scratch/stderr" &
pid=$!
id=$(wait_window "$pid") || { fail "window appears"; cat "$scratch/stderr"; finish; }
# The caption shows the frame rate once the data is loaded.
check "game ready" wait_caption "$id" "$ready_caption"

press() { press_keys "$id" "$@"; }
shot() {
  import -window "$id" "$1"
  [ -n "${DWORP_E2E_SHOTS:-}" ] && cp "$1" "$DWORP_E2E_SHOTS/" || true
}
# Pixels that differ between two screenshots within a region WxH+X+Y.
differing() {
  compare -metric AE -fuzz 8% "$1[$3]" "$2[$3]" null: 2>&1 | sed 's/ .*//' || true
}

ticks() { awk '{ print $14 + $15 }' "/proc/$pid/stat"; }
check "the idle menu draws no frames" wait_caption "$id" '^Dworpatron - 0fps$'
t0=$(ticks)
sleep 2
t1=$(ticks)
check "the idle menu sleeps ($((t1 - t0)) processor ticks in 2 s)" test $((t1 - t0)) -lt 20

shot "$scratch/menu.png"
# Main menu: "new game"; new-game page: down to "start game".
press Return Down Down Down Return
# The menu fades out over frames that a loaded machine draws slowly.
wait_in "$game/dworpatron.html" "New game:" || true
sleep 2.5
shot "$scratch/play1.png"
sleep 1.5
shot "$scratch/play2.png"
fps=$(xdotool getwindowname "$id" | sed 's/^Dworpatron - //; s/fps$//')
check "frames come at most 60 a second (caption ${fps}fps)" test "$fps" -le 62

well="240x540+280+0"
left="100x600+0+0"
moved=$(differing "$scratch/play1.png" "$scratch/play2.png" "$well")
still=$(differing "$scratch/play1.png" "$scratch/play2.png" "$left")
menu_gone=$(differing "$scratch/menu.png" "$scratch/play1.png" "$left")
echo "well: $moved pixels changed; left of it: $still; against the menu: $menu_gone"
check "the menu gave way to the game" test "${menu_gone%.*}" -gt 20000
check "the falling pair moved" test "${moved%.*}" -gt 300
check "the scenery stood still" test "${still%.*}" -lt 700

close_window "$id" "$pid"
check "game closes with 0 (got $closed_rc)" test "$closed_rc" = 0
finish
