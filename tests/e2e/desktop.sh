# The game on an ordinary desktop: its window's name and class, closing the
# window or logging out (SIGHUP) at the name entry, which keeps the entry, and
# the X server going away mid-game after the window lost the focus and took
# keys sent by another program. Every run ends with exit code 0 and a
# finished recording that dworpsim reproduces.
source "$(dirname "$0")/lib.sh"

game="$scratch/game"
make_game_dir "$game"
# Started under another name, so the class the window shows is the game's own.
mv "$game/dworpatron" "$game/renamed-game"
replays="$game/data/replays"
# A list of twenty scores below zero, so that any game makes it.
low_list() {
  python3 - "$game/data/hiscore.dat" <<'PY'
import struct, sys
with open(sys.argv[1], "wb") as f:
    for i in range(20):
        name = b"Low %d" % i
        f.write(bytes([6, len(name)]) + name + struct.pack("<i", -1 - i))
PY
}

start() {
  (cd "$game" && exec ./renamed-game) 2>>"$scratch/stderr" &
  pid=$!
  id=$(wait_window "$pid") || { fail "the game window appears"; cat "$scratch/stderr"; finish; }
  wait_caption "$id" "$ready_caption" || fail "the game gets ready"
}
press() { press_keys "$id" "$@"; }
# A hard game from the main menu, every pair dropped into the left column
# until the well is full and the name is asked for; Enter on an empty name
# does nothing.
play_to_name_entry() {
  press Return Down Return Return Down Down Return
  for _ in $(seq 1 30); do
    log_says "a name for the high score list is asked for" && break
    xdotool key --delay 60 Left Left Left Left Left Return
    sleep 0.5
  done
  check "the game ends with a name entry" log_says "a name for the high score list is asked for"
  sleep 1
}
# ended PID: sets rc to the program's exit code, 124 when it has not ended
# within 30 seconds (it is then killed).
ended() {
  rc=0
  for _ in $(seq 1 300); do kill -0 "$1" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$1" 2>/dev/null; then kill -9 "$1"; rc=124; fi
  wait "$1" || rc=$?
}
recordings() { ls "$replays"/*.sim 2>/dev/null | wc -l; }
newest() { ls -t "$replays"/*.sim | head -n 1; }
log_says() { sed 's/<[^>]*>//g' "$game/dworpatron.html" | grep -qF -- "$1"; }

low_list
start
check "the title names the game and its frame rate" wait_caption "$id" '^Dworpatron - [0-9]+fps$'
check "the X11 class is the menu entry's" test "$(xprop -id "$id" WM_CLASS)" = 'WM_CLASS(STRING) = "dworpatron", "dworpatron"'
play_to_name_entry
xdotool type --delay 100 "Kim"
close_window "$id" "$pid"
check "closing at the name entry exits with 0 (got $closed_rc)" test "$closed_rc" = 0
check "the entry is kept under the name typed" grep -q "Kim" "$game/data/hiscore.dat"
check "the game is recorded" test "$(recordings)" = 1
check "dworpsim --check reproduces the game closed at its name entry" "$DWORP_BIN_DIR/dworpsim" --check "$(newest)"

# Logging out: SIGHUP at the name entry, nothing typed.
low_list
start
play_to_name_entry
kill -HUP "$pid"
ended "$pid"
check "SIGHUP ends the game with 0 (got $rc)" test "$rc" = 0
check "SIGHUP is logged" log_says "The desktop session ended (hang-up signal)"
check "the entry is kept under the default name" grep -q "Herr von Dworpel" "$game/data/hiscore.dat"
check "the lists are saved and the log closed" log_says "Dworpatron closed"
check "the game cut off by SIGHUP is recorded" test "$(recordings)" = 2
check "no unfinished recording is left" test -z "$(ls "$replays"/*.part 2>/dev/null)"
check "dworpsim --check reproduces the game cut off by SIGHUP" "$DWORP_BIN_DIR/dworpsim" --check "$(newest)"

# The X server goes away mid-game, on a server of this test's own. Before,
# another window takes the focus, which pauses the game, and keys are sent
# to the game's window from outside: P goes on, a left move three times.
exec 3>"$scratch/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xpid=$!
exec 3>&-
for _ in $(seq 1 100); do [ -s "$scratch/display" ] && break; sleep 0.1; done
own=":$(cat "$scratch/display")"
DISPLAY=$own start
DISPLAY=$own press Return Down Down Down Return Left Left Return
sleep 1
DISPLAY=$own xmessage -geometry +600+0 "elsewhere" 2>/dev/null &
xmessage_pid=$!
other=""
for _ in $(seq 1 100); do
  other=$(DISPLAY=$own xdotool search --onlyvisible --name '^xmessage$' 2>/dev/null | head -n 1 || true)
  [ -n "$other" ] && break
  sleep 0.1
done
DISPLAY=$own xdotool windowfocus --sync "$other"
check "the game pauses when another window takes the focus" wait_in "$game/dworpatron.html" "The window lost the focus: game paused"
for key in p Left Left Left Return; do DISPLAY=$own xdotool key --window "$id" "$key"; sleep 0.2; done
DISPLAY=$own xdotool key --window "$id" Left Left Left
sleep 1
kill "$xpid"
ended "$pid"
check "losing the X server ends the game with 0 (got $rc)" test "$rc" = 0
wait "$xpid" "$xmessage_pid" 2>/dev/null || true
check "the lost display is logged" log_says "The desktop session ended (lost the connection to the display)"
check "the log is closed" log_says "Dworpatron closed"
check "the game cut off with its display is recorded" test "$(recordings)" = 3
recording=$(newest)
check "the focus loss's pause is recorded" grep -qx "paused 1" "$recording"
check "keys sent from outside are no repeats" bash -c "! grep -q 'repeat' '$recording'"
check "dworpsim --check reproduces the game with its focus pause" "$DWORP_BIN_DIR/dworpsim" --check "$recording"
finish
