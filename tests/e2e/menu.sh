# The menu in the real game: it appears after loading, the arrow keys move
# the mark, Enter opens the new-game page and starts a game; every screen
# is drawn (not black) and each key press changes it.
source "$(dirname "$0")/lib.sh"

game="$scratch/game"
make_game_dir "$game"
log="$game/dworpatron.html"

wait_log() { wait_in "$log" "$1"; }

# shot NAME: the window's picture in $scratch/NAME.png.
shot() { sleep 0.7; import -window "$win" "$scratch/$1.png"; }
# brightness NAME: the mean of all channels, 0..1.
brightness() { convert "$scratch/$1.png" -colorspace gray -format "%[fx:mean]" info:; }
not_black() { awk -v m="$(brightness "$1")" 'BEGIN { exit !(m > 0.03) }'; }
# changed A B: more than a few hundred pixels differ.
changed() {
  local n
  n=$(compare -metric AE "$scratch/$1.png" "$scratch/$2.png" null: 2>&1 || true)
  awk -v n="${n%% *}" 'BEGIN { exit !(n > 300) }'
}
press() { xdotool key --clearmodifiers "$@"; }
# shot_after NAME BEFORE: the window's picture once it differs from BEFORE,
# or after ten seconds; a loaded machine may take a while to draw.
shot_after() {
  shot "$1"
  for _ in $(seq 1 30); do
    changed "$2" "$1" && return 0
    sleep 0.3
    import -window "$win" "$scratch/$1.png"
  done
  return 0
}

(cd "$game" && exec ./dworpatron) &
pid=$!
win=$(wait_window "$pid") || { fail "the game window appears"; finish; }
xdotool windowactivate --sync "$win" 2>/dev/null || xdotool windowfocus --sync "$win" 2>/dev/null || true
check "loading finishes" wait_log "Startup finished"

shot main
check "the main menu is drawn" not_black main
press Down
shot_after main_down main
check "Down moves the mark" changed main main_down
press Up Return
shot_after newgame main
check "the new-game page is drawn" not_black newgame
check "Enter opens the new-game page" changed main newgame
press Right
shot_after newgame_scenario newgame
check "Right on the scenario row shows another scenario" changed newgame newgame_scenario
press Down Down Down Return
shot_after playing newgame_scenario
check "the game is drawn" not_black playing
check "Start Game leaves the menu" changed newgame_scenario playing
press Escape
shot_after paused_menu playing
check "Escape brings the menu back" changed playing paused_menu
check "the game still runs" kill -0 "$pid"

close_window "$win" "$pid"
check "the game closes cleanly" test "$closed_rc" -eq 0
finish
