# Start-up loading and shut-down: the log of a full start, the high score
# files at "-resetscore" and at close, and a data tree without scenarios.
source "$(dirname "$0")/lib.sh"

game="$scratch/game"
make_game_dir "$game"
log="$game/dworpatron.html"

# score_file PATH ORDER MARK: a valid list written with the UTF-16 tag that
# the game reads but never writes, so a rewrite shows in the bytes.
score_file() {
  python3 - "$1" "$2" "$3" <<'PY'
import struct, sys
path, order, mark = sys.argv[1], int(sys.argv[2]), sys.argv[3]
out = b""
for i in range(20):
    name = (mark + str(i)).encode("utf-16-le")
    score = (20 - i) * 1000 if order == 0 else 60000 + i * 1000
    out += b"\x12" + struct.pack("<I", len(name) // 2) + name + struct.pack("<i", score)
open(path, "wb").write(out)
PY
}

# default_bytes ORDER: what the game writes for a list of default entries.
default_bytes() {
  python3 - "$1" <<'PY'
import struct, sys
order = int(sys.argv[1])
name = b"Herr von Dworpel"
out = b""
for i in range(20):
    score = (19 - i) * 100 if order == 0 else 1000000
    out += b"\x06" + bytes([len(name)]) + name + struct.pack("<i", score)
sys.stdout.buffer.write(out)
PY
}

# normalised PATH: the list as the game writes it, from any valid file.
normalised() {
  python3 - "$1" <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read()
pos, out = 0, b""
for _ in range(20):
    tag = data[pos]; pos += 1
    if tag == 0x06:
        n = data[pos]; pos += 1; text = data[pos:pos + n]; pos += n
    elif tag in (0x0C, 0x14):
        n = struct.unpack_from("<I", data, pos)[0]; pos += 4; text = data[pos:pos + n]; pos += n
    elif tag == 0x12:
        n = struct.unpack_from("<I", data, pos)[0]; pos += 4; text = data[pos:pos + 2 * n].decode("utf-16-le").encode(); pos += 2 * n
    score = struct.unpack_from("<i", data, pos)[0]; pos += 4
    ascii = all(b < 128 for b in text)
    if ascii and len(text) <= 255:
        out += b"\x06" + bytes([len(text)]) + text
    else:
        out += (b"\x0c" if ascii else b"\x14") + struct.pack("<I", len(text)) + text
    out += struct.pack("<i", score)
assert pos == len(data)
sys.stdout.buffer.write(out)
PY
}

# wait_log TEXT: waits until the log holds TEXT.
wait_log() { wait_in "$log" "$1"; }

same_bytes() { cmp -s "$1" "$2"; }

# A full start with the data tree, then close: the log shows every step
# and both lists are written back in the game's own form.
score_file "$game/data/hiscore.dat" 0 player
score_file "$game/data/storyscore.dat" 1 runner
normalised "$game/data/hiscore.dat" > "$scratch/hiscore.expected"
normalised "$game/data/storyscore.dat" > "$scratch/storyscore.expected"
"$game/dworpatron" 2>"$scratch/stderr" &
pid=$!
id=$(wait_window "$pid") || { fail "window appears"; cat "$scratch/stderr"; finish; }
check "start-up finishes" wait_log "Startup finished"
check "frames are drawn" wait_caption "$id" "$ready_caption"
close_window "$id" "$pid"
check "close exits with 0 (got $closed_rc)" test "$closed_rc" = 0
expected_order=("Starting Dworpatron (version = 1.0 [beta])" "Loading HiScore list..." "Loading textures..."
  "Loading 3D models..." "Loading sounds..." "Generating fonts..." "Enumerating scenarios..."
  "Scenario found and added : desert.ini" "Scenario found and added : forest.ini"
  "Scenario found and added : ice.ini" "Scenario found and added : night.ini"
  "Startup finished" "Closing game" "Releasing rendering context" "Releasing device context" "Dworpatron closed")
in_order() {
  local line=0 n
  for text in "${expected_order[@]}"; do
    n=$(grep -nF -- "$text" "$log" | head -n 1 | cut -d: -f1)
    [ -n "$n" ] && [ "$n" -gt "$line" ] || { echo "missing or out of order: $text"; return 1; }
    line=$n
  done
}
check "log lines in order" in_order
check "startup finished black bold italic" grep -qF '<font color=#000000><i><b>Startup finished</b></i>' "$log"
check "high scores saved at close" same_bytes "$game/data/hiscore.dat" "$scratch/hiscore.expected"
check "story scores saved at close" same_bytes "$game/data/storyscore.dat" "$scratch/storyscore.expected"

# "-resetscore" in second place or in another case changes nothing.
score_file "$game/data/hiscore.dat" 0 keep
cp "$game/data/hiscore.dat" "$scratch/kept.dat"
"$game/dworpatron" -RESETSCORE -resetscore 2>/dev/null &
pid=$!
id=$(wait_window "$pid") || { fail "window appears with -RESETSCORE -resetscore"; finish; }
check "start-up finishes with -RESETSCORE -resetscore" wait_log "Startup finished"
check "second-place option keeps the list" same_bytes "$game/data/hiscore.dat" "$scratch/kept.dat"
close_window "$id" "$pid"

# "-resetscore" first: both files hold the defaults once start-up is done.
score_file "$game/data/hiscore.dat" 0 gone
score_file "$game/data/storyscore.dat" 1 gone
default_bytes 0 > "$scratch/hiscore.defaults"
default_bytes 1 > "$scratch/storyscore.defaults"
"$game/dworpatron" -resetscore 2>/dev/null &
pid=$!
id=$(wait_window "$pid") || { fail "window appears with -resetscore"; finish; }
check "start-up finishes with -resetscore" wait_log "Startup finished"
check "-resetscore rewrites the high scores" same_bytes "$game/data/hiscore.dat" "$scratch/hiscore.defaults"
check "-resetscore rewrites the story scores" same_bytes "$game/data/storyscore.dat" "$scratch/storyscore.defaults"
close_window "$id" "$pid"
check "-resetscore run exits with 0 (got $closed_rc)" test "$closed_rc" = 0
check "defaults still there after close" same_bytes "$game/data/hiscore.dat" "$scratch/hiscore.defaults"

# A missing high score file stops the start: the game ends by itself with a
# message naming the file and a failure exit, and writes no list.
rm -f "$game/data/hiscore.dat"
rc=0
timeout 60 "$game/dworpatron" 2>"$scratch/stderr" || rc=$?
check "missing list stops the start" grep -qF 'THighScoreList->LoadFromFile->data\hiscore.dat not found!' "$log"
check "missing list shown" grep -qF 'THighScoreList->LoadFromFile->data\hiscore.dat not found!' "$scratch/stderr"
check "run without hiscore.dat exits with 1 (got $rc)" test "$rc" = 1
check "no blank list written" test ! -e "$game/data/hiscore.dat"
check "story list left alone" same_bytes "$game/data/storyscore.dat" "$scratch/storyscore.defaults"
default_bytes 0 > "$game/data/hiscore.dat"

# No scenario settings: the loading stops with the error and no frame is
# drawn; the game ends with exit code 1.
rm -f "$game"/data/scenarios/*.ini
rc=0
timeout 60 "$game/dworpatron" 2>"$scratch/stderr" || rc=$?
error='TDworpatron->Create->There were no scenarios found!Please reinstall the game!'
check "no-scenarios error logged" grep -qF -- "$error" "$log"
check "no-scenarios error shown" grep -qF -- "$error" "$scratch/stderr"
check "start-up not finished" bash -c "! grep -qF 'Startup finished' '$log'"
check "enumeration reached" grep -qF "Enumerating scenarios..." "$log"
check "the red line in the log" grep -qF '<font color=#FF0000><i><b>Start-up failed, the game ends</b></i>' "$log"
check "without scenarios the game exits with 1 (got $rc)" test "$rc" = 1

finish
