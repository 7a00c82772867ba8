# A match against the computer started from the menu: Two Players, "Player
# 2" set to Computer (hard), Start Game. With no key pressed, player 2's
# well fills and its score grows as the computer clears groups; the choice
# is kept in dworp.ini when the game closes.
source "$(dirname "$0")/lib.sh"

game="$scratch/game"
make_game_dir "$game"
log="$game/dworpatron.html"

wait_log() { wait_in "$log" "$1"; }
shot() {
  import -window "$win" "$scratch/$1.png"
  [ -n "${DWORP_E2E_SHOTS:-}" ] && cp "$scratch/$1.png" "$DWORP_E2E_SHOTS/" || true
}
press() { for key in "$@"; do xdotool key --clearmodifiers "$key"; sleep 0.3; done; }
# Pixels that differ between two screenshots within a region WxH+X+Y.
differing() {
  local n
  n=$(compare -metric AE -fuzz 8% "$scratch/$1.png[$3]" "$scratch/$2.png[$3]" null: 2>&1 || true)
  echo "${n%% *}"
}

(cd "$game" && exec ./dworpatron) 2>"$scratch/stderr" &
pid=$!
win=$(wait_window "$pid") || { fail "the game window appears"; cat "$scratch/stderr"; finish; }
xdotool windowactivate --sync "$win" 2>/dev/null || xdotool windowfocus --sync "$win" 2>/dev/null || true
check "loading finishes" wait_log "Startup finished"
sleep 1

# In the 800 x 600 window: the "Player 2" row's value, player 2's well and
# player 2's score line.
value="260x40+290+450"
well="180x440+510+90"
score="200x30+420+548"

# Main menu to "Two Players", then down to the "Player 2" row.
press Down Down Return Down Down Down
sleep 0.5
shot person
press Right Right Right
sleep 0.5
shot hard
check "the Player 2 row shows the new value" test "$(differing person hard "$value")" -gt 300
press Down Return
sleep 2
shot start

filled=0
scored=0
for i in $(seq 1 45); do
  sleep 2
  shot "play$i"
  [ "$(differing start "play$i" "$well")" -gt 3000 ] && filled=1
  [ "$(differing start "play$i" "$score")" -gt 50 ] && scored=1
  [ $filled = 1 ] && [ $scored = 1 ] && break
done
check "player 2's well fills with no key pressed" test $filled = 1
check "the computer clears groups: player 2's score grows" test $scored = 1
check "the game still runs" kill -0 "$pid"

close_window "$win" "$pid"
check "the game closes cleanly" test "$closed_rc" -eq 0
check "the choice is kept in dworp.ini" grep -qE '^opponent=hard' "$game/dworp.ini"
finish
