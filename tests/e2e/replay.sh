# Recordings of real games: a single-player game, a story level and a
# two-player match, each played with keys until it ends. dworpsim --check
# must reproduce each recording's end, --replay must end on the very
# picture the game ended on, the replays page plays a recording without
# losing the game waiting in the menu, and a damaged recording gives a
# message naming its line and changes no file.
source "$(dirname "$0")/lib.sh"

game="$scratch/game"
make_game_dir "$game"
replays="$game/data/replays"
pictures="$scratch/pictures"
export DWORP_FINAL_PICTURES="$pictures"

press() { xdotool key --clearmodifiers --delay 120 "$@"; }
# The story intro reads the keyboard's state, so the key is held a moment.
hold() { xdotool keydown "$1"; sleep 0.3; xdotool keyup "$1"; }
recordings() { ls "$replays"/*.sim 2>/dev/null | wc -l; }

start() {
  (cd "$game" && exec ./dworpatron "$@") 2>>"$scratch/stderr" &
  pid=$!
  win=$(wait_window "$pid") || { fail "the game window appears"; cat "$scratch/stderr"; finish; }
  xdotool windowfocus --sync "$win" 2>/dev/null || true
  wait_caption "$win" "$ready_caption" || fail "the game gets ready"
}

# play COUNT KEYS...: drops pairs into the left column with the given keys
# (left, drop) until the game ends and its recording is written, typing a
# name in case the score makes the list.
play_until_recorded() {
  local want=$1 left=$2 drop=$3 left2=${4:-} drop2=${5:-}
  for _ in $(seq 1 90); do
    sleep 0.4
    press $left $left $left $left $left $drop
    if [ -n "$left2" ]; then press $left2 $left2 $left2 $left2 $left2 $drop2; fi
    [ "$(recordings)" -ge "$want" ] && return 0
    xdotool type --delay 60 "ee"
    [ "$(recordings)" -ge "$want" ] && return 0
  done
  return 1
}

start
# Free play on hard: the well starts two-thirds full of black dworps.
press Return Down Return Return Down Down Return
check "a single-player game is recorded when it is left" play_until_recorded 1 Left Return
# From the high scores to the story mode; its intro waits for Enter.
press Escape Down Return
sleep 1
hold Return
check "a story level is recorded when it is left" play_until_recorded 2 Left Return
# Two players, on the same hard start.
press Escape Down Return Return
check "a two-player match is recorded when it is left" play_until_recorded 3 Left Return a f
sleep 0.5
close_window "$win" "$pid"
check "the game closes with 0 (got $closed_rc)" test "$closed_rc" = 0

for file in "$replays"/*.sim; do
  name=$(basename "$file")
  mode=$(sed -n 's/^# mode: //p' "$file")
  check "dworpsim --check reproduces the $mode game" "$DWORP_BIN_DIR/dworpsim" --check "$file"
  check "the game kept its last $mode picture" test -s "$pictures/$name.ppm"
done
grep -q '^intro enter$' "$replays"/*story.sim || fail "the story recording holds its intro"
grep -q '^key 65$' "$replays"/*twoplayer.sim || fail "the match recording holds player 2's keys"

# watch FILE [KEYS...]: plays a recording from the command line, faster
# with the given keys, until it holds its last picture.
watch() {
  local file=$1
  shift
  rm -f "$pictures/$(basename "$file")-replay.ppm"
  start --replay "$file"
  if [ $# -gt 0 ]; then press "$@"; fi
  for _ in $(seq 1 900); do
    [ -s "$pictures/$(basename "$file")-replay.ppm" ] && break
    sleep 0.2
  done
  sleep 0.5
  import -window "$win" "$scratch/watched.png"
  if [ -n "${DWORP_E2E_SHOTS:-}" ]; then cp "$scratch/watched.png" "$DWORP_E2E_SHOTS/$(basename "$file").png"; fi
}
same_picture() { [ "$(compare -metric AE "$1" "$2" null: 2>&1)" = "0" ]; }

for file in "$replays"/*.sim; do
  name=$(basename "$file")
  mode=$(sed -n 's/^# mode: //p' "$file")
  # Eight times as fast: the last frame is drawn whatever the speed.
  watch "$file" Right Right Right
  check "the $mode replay reaches its end" test -s "$pictures/$name-replay.ppm"
  check "the $mode replay ends on the game's last picture" same_picture "$pictures/$name.ppm" "$scratch/watched.png"
  press Escape
  sleep 0.5
  check "Escape leaves the $mode replay for the menu" kill -0 "$pid"
  close_window "$win" "$pid"
done

# The replays page behind the high scores plays the newest recording while
# a game waits in the menu; that game then goes on and is recorded whole.
start
press Return Down Return Return Down Down Return
sleep 1
press Left Left Left Left Left Return
press Escape Down Down Down Down Return Down Return
sleep 1
import -window "$win" "$scratch/list.png"
press Return
sleep 3
import -window "$win" "$scratch/page_watch.png"
press Escape
sleep 1
import -window "$win" "$scratch/list_again.png"
differs() { n=$(compare -metric AE "$1" "$2" null: 2>&1 || true); awk -v n="${n%% *}" 'BEGIN { exit !(n > 20000) }'; }
check "Enter on the replays page plays a recording" differs "$scratch/list.png" "$scratch/page_watch.png"
check "Escape returns to the replays page" same_picture "$scratch/list.png" "$scratch/list_again.png"
# Back to the main menu and up to "Continue".
press Escape Escape Up Up Up Up Return
check "the game left for the replays goes on and is recorded" play_until_recorded 4 Left Return
continued=$(ls -t "$replays"/*single.sim | head -n 1)
check "dworpsim --check reproduces the game continued after a replay" "$DWORP_BIN_DIR/dworpsim" --check "$continued"
check "the continued game's recording holds its return from the menu" grep -q '^resume$' "$continued"
close_window "$win" "$pid"

# A damaged recording: a message naming the line, the menu, no file touched.
damaged="$scratch/damaged.sim"
head -n 40 "$(ls "$replays"/*single.sim | head -n 1)" > "$damaged"
echo "key 70000" >> "$damaged"
# Every file's content; the score files are written again at each close.
contents() { (cd "$game/data" && find -L . -type f | sort | xargs md5sum); }
before=$(contents)
: > "$scratch/stderr"
start --replay "$damaged"
sleep 2
import -window "$win" "$scratch/damaged.png"
close_window "$win" "$pid"
check "a damaged recording is refused naming its line" grep -q "line 41" "$scratch/stderr"
after=$(contents)
check "a damaged recording changes no file" test "$before" = "$after"
check "the game closes after a refused recording (got $closed_rc)" test "$closed_rc" = 0
finish
