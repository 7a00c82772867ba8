# Two copies of the game on the same folders, each entering a score: both
# entries are in the list afterwards, whichever copy closes first. The list
# and dworp.ini are symbolic links into a dotfiles folder, as a dotfile
# manager keeps them: they stay links, and the files they point to get the
# new scores and settings.
source "$(dirname "$0")/lib.sh"

game="$scratch/game"
make_game_dir "$game"
dotfiles="$scratch/dotfiles"
mkdir -p "$dotfiles"
# Twenty scores below zero, so that any game makes the list.
python3 - "$dotfiles/scores.dat" <<'PY'
import struct, sys
with open(sys.argv[1], "wb") as f:
    for i in range(20):
        name = b"Low %d" % i
        f.write(bytes([6, len(name)]) + name + struct.pack("<i", -1 - i))
PY
rm -f "$game/data/hiscore.dat"
ln -s "$dotfiles/scores.dat" "$game/data/hiscore.dat"
printf '[game]\nlanguage=English\n' > "$dotfiles/settings.ini"
ln -s "$dotfiles/settings.ini" "$game/dworp.ini"

in_list() { grep -qF "$1" "$dotfiles/scores.dat"; }

# start NAME: a copy of the game; its process and window go to pid_NAME and win_NAME.
start() {
  "$game/dworpatron" 2>>"$scratch/stderr.$1" &
  local pid=$! win
  win=$(wait_window "$pid") || { fail "copy $1: the window appears"; cat "$scratch/stderr.$1"; finish; }
  wait_caption "$win" "$ready_caption" || fail "copy $1: the game gets ready"
  printf -v "pid_$1" '%s' "$pid"
  printf -v "win_$1" '%s' "$win"
}

# enter WINDOW NAME: a new game on hard from the main menu (the well starts
# two-thirds full), played until the list asks for NAME.
enter() {
  press_keys "$1" Return Down Return Return Down Down Return
  enter_score "$1" "$game" "$2" && in_list "$2"
}

close() {
  local pid_var="pid_$1" win_var="win_$1"
  close_window "${!win_var}" "${!pid_var}"
  check "copy $1 closes with 0 (got $closed_rc)" test "$closed_rc" = 0
}

for round in "Ann Bob" "Cyd Dee"; do
  set -- $round
  first=$1 second=$2
  start A
  start B
  check "copy A enters $first" enter "$win_A" "$first"
  check "copy B enters $second" enter "$win_B" "$second"
  check "$first stays in the list when $second goes in" in_list "$first"
  if [ "$first" = Ann ]; then
    # Settings saved by a copy go through the link as well.
    press_keys "$win_A" F11
    press_keys "$win_A" F11
    close A
    close B
  else
    close B
    close A
  fi
done

for name in Ann Bob Cyd Dee; do
  check "$name is in the list after both copies closed, in either order" in_list "$name"
done
check "the list is still a link" test -L "$game/data/hiscore.dat"
check "dworp.ini is still a link" test -L "$game/dworp.ini"
check "the settings went through the link" grep -qx 'fullscreen=0' "$dotfiles/settings.ini"
check "the settings keep their own keys" grep -qx 'language=English' "$dotfiles/settings.ini"
check "the list holds twenty whole records" test "$(python3 - "$dotfiles/scores.dat" <<'PY'
import struct, sys
data, pos = open(sys.argv[1], "rb").read(), 0
for i in range(20):
    assert data[pos] == 6
    pos += 2 + data[pos + 1] + 4
print("whole" if pos == len(data) else "short")
PY
)" = whole
check "no temporary file is left beside the list" test -z "$(find "$dotfiles" "$game/data" -maxdepth 1 -name '.*' -type f)"
finish
