# The player's files as they are found in real homes. A start tidies what
# a crash left (the temporary file of a cut-short save, unfinished
# recordings) and refuses an add-on scenario that climbs out of the data.
# Score files no list can be are refused with their own message, a
# gigabyte one without being read (no more memory than a normal start). The
# largest recording the limits accept plays within 300 MB, and one that
# claims a frame of 10^38 hundredths reaches its end.
source "$(dirname "$0")/lib.sh"

# peak WAIT_FOR -- COMMAND...: runs the game until its log shows WAIT_FOR
# (then closes it as the window manager would) or until it ends by itself;
# prints its exit code and the most memory it held, in kilobytes.
peak() {
  local wait_for=$1
  shift 2
  python3 - "$wait_for" "$@" <<'PY'
import os, resource, signal, subprocess, sys, time
wait_for, command = sys.argv[1], sys.argv[2:]
log = command[0].rsplit("/", 1)[0] + "/dworpatron.html"
for old in (log, log + ".stderr"):
    if os.path.exists(old):
        os.remove(old)
game = subprocess.Popen(command, stderr=open(log + ".stderr", "wb"))
deadline = time.time() + 120
while wait_for and game.poll() is None and time.time() < deadline:
    try:
        if wait_for in open(log, errors="replace").read():
            time.sleep(2)
            break
    except FileNotFoundError:
        pass
    time.sleep(0.2)
if wait_for and game.poll() is None:
    game.send_signal(signal.SIGTERM)
try:
    game.wait(timeout=60)
except subprocess.TimeoutExpired:
    game.kill()
    game.wait()
print(game.returncode, resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)
PY
}

# A sanitizer's shadow memory says nothing about the game's own.
sanitized=""
[ -n "${ASAN_OPTIONS:-}" ] && sanitized=1

game="$scratch/game"
make_game_dir "$game"
replays="$game/data/replays"
mkdir -p "$replays"

# --- A normal start tidies up. -------------------------------------------
echo "half a list" > "$game/data/.hiscore.dat.Ab12Cd"
echo "half the settings" > "$game/.dworp.ini.Zz99Yy"
printf '[game]\nlanguage=English\n' > "$game/dworp.ini"
head='# Dworpatron recording\n# version: 1.0\n# date: 2024-01-01 10:00:00\n# mode: single\n# end: unfinished (the game did not close this recording)\n'
printf "$head"'seed 5\nnewgame 0 0\nframes 1.6*30 g 2.5\nkey 37\nframes 1.6*1' > "$replays/20240101-100000-single.sim.part"
printf "$head" > "$replays/20240101-100100-single.sim.part"
printf '[scenario]\ndirectory=../../../..\n[language]\nEnglish=Away\n' > "$game/data/scenarios/away.ini"

read -r rc normal <<<"$(peak "Startup finished" -- "$game/dworpatron")"
echo "a normal start: exit $rc, $normal KB at most"
check "the normal start closes with 0 (got $rc)" test "$rc" = 0
check "a cut-short save's temporary list is removed" test ! -e "$game/data/.hiscore.dat.Ab12Cd"
check "a cut-short save's temporary settings are removed" test ! -e "$game/.dworp.ini.Zz99Yy"
check "an unfinished recording with a game in it is finished" grep -qx '# end: cut off' "$replays/20240101-100000-single.sim"
check "the finished recording plays in dworpsim" bash -c "\"\$1\" \"\$2\" >/dev/null" - "$DWORP_BIN_DIR/dworpsim" "$replays/20240101-100000-single.sim"
check "its unfinished file is gone" test ! -e "$replays/20240101-100000-single.sim.part"
check "an unfinished recording without a game is removed" test -z "$(ls "$replays"/20240101-100100-single.* 2>/dev/null)"
check "the climbing scenario is refused naming its file" grep -qF \
  'away.ini: TDworpScenarioSet->LoadFromFile->data\scenarios\away.ini: the directory ../../../.. is not inside data\scenarios' \
  "$game/dworpatron.html.stderr"
check "the other scenarios are loaded" grep -qF 'Scenario found and added : night.ini' "$game/dworpatron.html"
rm "$game/data/scenarios/away.ini"

# --- Score files no list can be. ------------------------------------------
hi="$game/data/hiscore.dat"
cp "$hi" "$scratch/hiscore.dat"
refused() {
  local name=$1 message=$2 rc kb
  read -r rc kb <<<"$(peak "" -- "$game/dworpatron")"
  check "$name: the start stops with exit 1 (got $rc)" test "$rc" = 1
  check "$name: the message says '$message'" grep -qF -- "$message" "$game/dworpatron.html.stderr"
  echo "$name: $kb KB at most"
  last_kb=$kb
}
rm "$hi"
truncate -s 1G "$hi"
refused "a sparse gigabyte score file" 'THighScoreList->LoadFromFile->data\hiscore.dat is larger than 61620 bytes'
if [ -z "$sanitized" ]; then
  check "the gigabyte costs no more memory than a normal start ($last_kb KB against $normal KB)" test "$last_kb" -le "$normal"
fi
rm "$hi"
mkdir "$hi"
refused "a score path that is a folder" 'THighScoreList->LoadFromFile->data\hiscore.dat is not a file'
rmdir "$hi"
ln -s "$scratch/nowhere/hiscore.dat" "$hi"
refused "a score file linked to nothing" \
  "THighScoreList->LoadFromFile->data\\hiscore.dat is a symbolic link to $scratch/nowhere/hiscore.dat, which does not exist"
rm "$hi"
cp "$scratch/hiscore.dat" "$hi"

# --- Recordings at the limits. --------------------------------------------
# Four million events in just under 64 MB: key presses that change nothing,
# with a few frames between them.
big="$scratch/20240101-110000-single.sim"
python3 - "$big" <<'PY'
import sys
lines = ["# Dworpatron recording", "# mode: single", "seed 1", "newgame 0 0"]
chunk = "\n".join(["key 1 #xxxxxxxx"] * 999 + ["frames 1.6*10"])
with open(sys.argv[1], "w") as f:
    f.write("\n".join(lines) + "\n")
    for _ in range(3990):
        f.write(chunk + "\n")
    f.write("print\n")
PY
echo "the large recording: $(stat -c %s "$big") bytes"
read -r rc kb <<<"$(peak "Watching" -- "$game/dworpatron" --replay "$big")"
echo "playing it: exit $rc, $kb KB at most"
check "the large recording plays" grep -qF "Watching $big" "$game/dworpatron.html"
check "the game closes with 0 (got $rc)" test "$rc" = 0
if [ -z "$sanitized" ]; then
  check "playing it takes at most 300 MB ($kb KB)" test "$kb" -le $((300 * 1024))
fi

# A frame the recording says took 10^38 hundredths of a second.
long="$scratch/20240101-120000-single.sim"
printf '# Dworpatron recording\nseed 1\nnewgame 0 0\nframes 1.6*20 3.4e38 1.6*20\nprint\n' > "$long"
pictures="$scratch/pictures"
DWORP_FINAL_PICTURES="$pictures" "$game/dworpatron" --replay "$long" 2>>"$scratch/stderr" &
pid=$!
id=$(wait_window "$pid") || fail "the game with the long frame starts"
reached() { test -s "$pictures/$(basename "$long")-replay.ppm"; }
for _ in $(seq 1 300); do reached && break; sleep 0.1; done
check "a recording with a frame of 3.4e38 reaches its end" reached
[ -n "$id" ] && close_window "$id" "$pid"
finish
