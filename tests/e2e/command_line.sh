# The game's command line on the real program: help and version, a wrong
# option, no display at all, a data directory without the data, and a
# settings file of the player's choosing.
source "$(dirname "$0")/lib.sh"

game="$scratch/game"
make_game_dir "$game"
run() { "$game/dworpatron" "$@" >"$scratch/out" 2>"$scratch/err"; echo $?; }

check "--help exits 0" test "$(run --help)" = 0
check "--help prints the options to stdout" grep -q -- "--datadir DIR" "$scratch/out"
check "--version exits 0" test "$(run --version)" = 0
check "--version prints the version" grep -qx "Dworpatron [0-9.]*" "$scratch/out"
check "unknown option exits 2" test "$(run --no-such-option)" = 2
check "unknown option prints the usage to stderr" grep -q "Usage: dworpatron" "$scratch/err"
check "nothing on stdout for a wrong option" test ! -s "$scratch/out"
check "nothing written by a wrong option" test ! -e "$game/dworpatron.html"

# No display: a message and a non-zero exit at once, not an unseen game.
no_display() { env -u DISPLAY -u WAYLAND_DISPLAY timeout 20 "$game/dworpatron" >"$scratch/out" 2>"$scratch/err"; echo $?; }
rc=$(no_display)
check "no display exits non-zero at once (got $rc)" bash -c "[ '$rc' != 0 ] && [ '$rc' != 124 ]"
check "no display is said" grep -q "No display found" "$scratch/err"

# A data directory without the data: the missing-file errors name it.
empty="$scratch/empty data"
mkdir -p "$empty"
rc=0
timeout 60 "$game/dworpatron" --datadir "$empty" 2>"$scratch/err" || rc=$?
check "missing data named with its directory" grep -qF "$empty/storymode.txt" "$scratch/err"
check "a start without its data exits with 1 (got $rc)" test "$rc" = 1

# --config: the settings come from the named file (a window of its size).
mkdir -p "$scratch/conf"
printf '[display]\nwidth=640\nheight=480\n' >"$scratch/conf/mine.ini"
(cd "$scratch/conf" && exec "$game/dworpatron" --config mine.ini) 2>"$scratch/err" &
pid=$!
id=$(wait_window "$pid") || { fail "window appears with --config"; cat "$scratch/err"; finish; }
check "game ready with --config" wait_caption "$id" "$ready_caption"
check "window sized from the named settings file" test "$(client_size "$id")" = 640x480
close_window "$id" "$pid"
check "--config run closes with 0 (got $closed_rc)" test "$closed_rc" = 0
finish
