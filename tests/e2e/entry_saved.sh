# A high score entered after a game is in the file at once: the game killed
# right afterwards (a crash, a power cut) loses nothing.
source "$(dirname "$0")/lib.sh"

game="$scratch/game"
make_game_dir "$game"
# A list of twenty scores below zero, so that any game makes it.
python3 - "$game/data/hiscore.dat" <<'PY'
import struct, sys
with open(sys.argv[1], "wb") as f:
    for i in range(20):
        name = b"Low %d" % i
        f.write(bytes([6, len(name)]) + name + struct.pack("<i", -1 - i))
PY

"$game/dworpatron" 2>"$scratch/stderr" &
pid=$!
id=$(wait_window "$pid") || { fail "window appears"; cat "$scratch/stderr"; finish; }
check "game ready" wait_caption "$id" "$ready_caption"

press() { press_keys "$id" "$@"; }
saved() { grep -q "Kim" "$game/data/hiscore.dat"; }

# Main menu "new game", then "start game"; Enter drops each pair at once, so
# the middle column fills within seconds.
press Return Down Down Down Return
enter_score "$id" "$game" Kim || true

check "the entry is in the file while the game runs" saved
saved || grep -F "paused" "$game/dworpatron.html" || true
kill -KILL "$pid"
wait "$pid" 2>/dev/null || true
check "the entry survives the kill" saved
check "the file holds a whole list" test "$(python3 - "$game/data/hiscore.dat" <<'PY'
import struct, sys
data, pos = open(sys.argv[1], "rb").read(), 0
for i in range(20):
    assert data[pos] == 6
    pos += 2 + data[pos + 1] + 4
print("whole" if pos == len(data) else "short")
PY
)" = whole
finish
