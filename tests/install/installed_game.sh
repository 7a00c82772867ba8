# The installed game: DESTDIR install into a temporary prefix (Debian's
# layout for games: games/, share/games/dworpatron), the tree made
# read-only, the game run with XDG_* pointing into a temporary home. Its
# settings, score files, log and screenshots land in the XDG places and
# nothing is written into the install tree. Argument: the build directory.
build=$1
source "$(dirname "$0")/../e2e/lib.sh"

root="$scratch/root"
DESTDIR="$root" cmake --install "$build" --prefix /usr >"$scratch/install.log" 2>&1 ||
  { cat "$scratch/install.log"; fail "cmake --install"; finish; }
prefix="$root/usr"

check "desktop files valid" desktop-file-validate "$prefix"/share/applications/*.desktop
check "metainfo valid" appstreamcli validate --no-net "$prefix/share/metainfo/org.dworpatron.Dworpatron.metainfo.xml"
for size in 16 32 48 256; do
  check "game icon ${size}px" test -s "$prefix/share/icons/hicolor/${size}x${size}/apps/org.dworpatron.Dworpatron.png"
done
check "library beside no program" test ! -e "$prefix/games/libfsound.so"
check "baked data installed" test -f "$prefix/share/games/dworpatron/scenarios/ice.ini"
for page in dworpatron dworpsetup; do
  check "manual page of $page" bash -c "man --warnings -l '$prefix/share/man/man6/$page.6.gz' 2>&1 >/dev/null | (! grep .)"
done

listing() { (cd "$root" && find . -printf '%p %s %T@ %m\n' | sort); }
chmod -R a-w "$root"
listing >"$scratch/tree.before"
restore_writable() { chmod -R u+w "$root" 2>/dev/null || true; }
trap 'restore_writable; cleanup' EXIT

home="$scratch/home"
mkdir -p "$home"
export HOME="$home" XDG_CONFIG_HOME="$home/cfg" XDG_DATA_HOME="$home/share" XDG_STATE_HOME="$home/state"
export XDG_PICTURES_DIR="$home/pictures"
mkdir -p "$scratch/cwd"
cd "$scratch/cwd"

start() {
  "$prefix/games/dworpatron" "$@" 2>>"$scratch/stderr" &
  pid=$!
  id=$(wait_window "$pid") || { fail "installed game's window appears"; cat "$scratch/stderr"; finish; }
  check "installed game ready" wait_caption "$id" "$ready_caption"
}
press() { press_keys "$id" "$@"; }

# First run: the default lists are copied into the data home; F11 twice
# leaves the window and remembers that choice in the config home; F12 takes
# a picture.
start
press F11
sleep 1
press F11 F12
sleep 1.5
close_window "$id" "$pid"
check "first run closes with 0 (got $closed_rc)" test "$closed_rc" = 0
data="$XDG_DATA_HOME/dworpatron"
check "high scores copied from the defaults" cmp -s "$data/hiscore.dat" "$prefix/share/games/dworpatron/hiscore.dat"
check "story scores copied from the defaults" cmp -s "$data/storyscore.dat" "$prefix/share/games/dworpatron/storyscore.dat"
check "dworp.ini in the config home" grep -qx 'fullscreen=0' "$XDG_CONFIG_HOME/dworpatron/dworp.ini"
log="$XDG_STATE_HOME/dworpatron/dworpatron.html"
check "log in the state home" grep -qF "Dworpatron closed" "$log"
check "sound library found through the run path" bash -c "! grep -qF 'sound disabled' '$log'"
shots=("$XDG_PICTURES_DIR"/Dworpatron/*.png)
check "screenshot in the pictures directory" test -s "${shots[0]}"
check "screenshot path logged" grep -qF "$XDG_PICTURES_DIR/Dworpatron/" "$log"

# Second run: a list any game makes, then play until the name goes in. The
# game's last picture is kept to compare its replays with.
pictures="$scratch/pictures"
export DWORP_FINAL_PICTURES="$pictures"
python3 - "$data/hiscore.dat" <<'PY'
import struct, sys
with open(sys.argv[1], "wb") as f:
    for i in range(20):
        name = b"Low %d" % i
        f.write(bytes([6, len(name)]) + name + struct.pack("<i", -1 - i))
PY
start
saved() { grep -q "Kim" "$data/hiscore.dat"; }
press Return Down Down Down Return
for _ in $(seq 1 25); do
  press Return Return
  xdotool type --delay 100 "Kim"
  sleep 0.9
  press Return
  saved && break
done
check "the entry is in the data home" saved
close_window "$id" "$pid"
check "second run closes with 0 (got $closed_rc)" test "$closed_rc" = 0

# Its recording: in the data home, naming the story file from the data
# directory, reproduced by dworpsim, and played to its last picture by the
# installed game with --replay and from the Replays page, and by a portable
# tree of the build.
recording=$(ls "$data"/replays/*-single.sim 2>/dev/null | head -n 1)
check "the game is recorded in the data home" test -n "$recording"
recording=${recording:-"$data/replays/missing.sim"}
name=$(basename "$recording")
check "the recording names the story file from the data directory" grep -qx 'storyfile data/storymode.txt' "$recording"
check "dworpsim --check reproduces the installed game's recording" "$DWORP_BIN_DIR/dworpsim" --check "$recording"
same_picture() { [ "$(compare -metric AE "$1" "$2" null: 2>&1)" = "0" ]; }
replayed() { test -s "$pictures/$name-replay.ppm"; }
# watched HOW: waits for the replay's last picture, compares it with the game's.
watched() {
  for _ in $(seq 1 600); do replayed && break; sleep 0.2; done
  check "$1 plays the recording to its end" replayed
  check "$1 ends on the game's last picture" same_picture "$pictures/$name.ppm" "$pictures/$name-replay.ppm"
  rm -f "$pictures/$name-replay.ppm"
}
start --replay "$recording"
press Right Right Right
watched "the installed game's --replay"
close_window "$id" "$pid"
check "the --replay run closes with 0 (got $closed_rc)" test "$closed_rc" = 0
start
# The high scores, then the Replays row below them; the newest is marked.
press Down Down Down Return Down Return Return Right Right Right
watched "the installed game's Replays page"
close_window "$id" "$pid"
check "the Replays page run closes with 0 (got $closed_rc)" test "$closed_rc" = 0
portable="$scratch/portable"
make_game_dir "$portable"
(cd "$portable" && exec ./dworpatron --replay "$recording") 2>>"$scratch/stderr" &
pid=$!
id=$(wait_window "$pid") || fail "the portable game's window appears"
check "the portable game is ready" wait_caption "$id" "$ready_caption"
press Right Right Right
watched "a portable tree's --replay"
kill -0 "$pid" 2>/dev/null || { tail -n 5 "$scratch/stderr"; sed 's/<[^>]*>//g' "$portable/dworpatron.html" | tail -n 8; }
close_window "$id" "$pid"
check "the portable run closes with 0 (got $closed_rc)" test "$closed_rc" = 0
unset DWORP_FINAL_PICTURES

# Third run: the data and state homes cannot be made. The game names them,
# plays with the default lists in memory and writes nothing.
touch "$home/blocker"
export XDG_DATA_HOME="$home/blocker/share" XDG_STATE_HOME="$home/blocker/state"
: >"$scratch/stderr"
start
check "unwritable score directory named" grep -qF "$home/blocker/share/dworpatron" "$scratch/stderr"
check "scores said to be kept for this run" grep -q "in memory for this run" "$scratch/stderr"
check "unwritable log directory named" grep -qF "$home/blocker/state/dworpatron" "$scratch/stderr"
close_window "$id" "$pid"
check "third run closes with 0 (got $closed_rc)" test "$closed_rc" = 0

listing >"$scratch/tree.after"
check "install tree untouched" cmp -s "$scratch/tree.before" "$scratch/tree.after"
diff "$scratch/tree.before" "$scratch/tree.after" | head -n 5
check "nothing written to the working directory" test -z "$(ls -A "$scratch/cwd")"
finish
