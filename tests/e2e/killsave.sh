# The close-time save survives being killed: 50 times the game is asked to
# close and killed with SIGKILL at a random moment around its close, its
# saves stretched by the test-only DWORP_TEST_SLOW_SAVE_MS so that most kills
# land inside one. Every score file afterwards holds the old list or the new
# one, never a mix, never nothing.
source "$(dirname "$0")/lib.sh"

runs=${DWORP_KILL_RUNS:-50}
seed=${DWORP_KILL_SEED:-$$}
RANDOM=$seed
echo "seed $seed (DWORP_KILL_SEED repeats a run)"

game="$scratch/game"
make_game_dir "$game"
log="$game/dworpatron.html"

# The old lists are written with the UTF-16 tag the game reads but never
# writes: its save of the same lists (the new files) differs in every record.
python3 - "$scratch" <<'PY'
import struct, sys
for name, base in (("hiscore", 0), ("storyscore", 60000)):
    old = new = b""
    for i in range(20):
        text = "%s %d" % (name, i)
        score = struct.pack("<i", base + (20 - i) * 1000 if base == 0 else base + i * 1000)
        utf16 = text.encode("utf-16-le")
        old += b"\x12" + struct.pack("<I", len(utf16) // 2) + utf16 + score
        new += b"\x06" + bytes([len(text)]) + text.encode() + score
    open("%s/%s.old" % (sys.argv[1], name), "wb").write(old)
    open("%s/%s.new" % (sys.argv[1], name), "wb").write(new)
PY

wait_started() {
  for _ in $(seq 1 600); do
    grep -qF "Startup finished" "$log" 2>/dev/null && return 0
    kill -0 "$1" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}

declare -A seen
broken=0
for run in $(seq 1 "$runs"); do
  cp "$scratch/hiscore.old" "$game/data/hiscore.dat"
  cp "$scratch/storyscore.old" "$game/data/storyscore.dat"
  rm -f "$log" "$game"/data/.*.dat.*
  DWORP_TEST_SLOW_SAVE_MS=8 "$game/dworpatron" 2>"$scratch/stderr" &
  pid=$!
  wait_started "$pid" || { fail "run $run: the game starts"; cat "$scratch/stderr"; kill -9 "$pid"; break; }
  # SIGTERM closes the game as closing its window does (SDL makes it a quit
  # event); unlike the window it needs no look-up on the X server.
  kill -TERM "$pid"
  # Anywhere from before the save to after it: each file takes about 0.2 s.
  sleep "$(printf '0.%03d' $((RANDOM % 700)))"
  kill -9 "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  outcome=""
  for list in hiscore storyscore; do
    file="$game/data/$list.dat"
    if cmp -s "$file" "$scratch/$list.old"; then
      outcome+="$list=old "
    elif cmp -s "$file" "$scratch/$list.new"; then
      outcome+="$list=new "
    else
      fail "run $run: $list.dat is neither the old nor the new list ($(stat -c %s "$file" 2>/dev/null || echo no) bytes)"
      broken=$((broken + 1))
    fi
  done
  # A kill inside a save leaves its unfinished temporary file behind, never the list.
  ls "$game"/data/.*.dat.* >/dev/null 2>&1 && outcome+="(killed while writing)"
  seen["$outcome"]=$(( ${seen["$outcome"]:-0} + 1 ))
done

echo "outcomes of $runs kills:"
for outcome in "${!seen[@]}"; do echo "  ${seen[$outcome]} x $outcome"; done
check "every file was the old or the new list after every kill" test "$broken" -eq 0
finish
