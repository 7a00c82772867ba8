# Helpers for end-to-end tests of the real game under X.
# Needs DWORP_BIN_DIR (the built programs and data) and DWORP_TEST_TOOLS.

set -euo pipefail

# Re-run the calling script under its own X server when none is given.
# -noreset: otherwise the server resets whenever its last client leaves, and
# a game started in that moment finds no display.
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" bash "$0" "$@"
fi

export DWORP_NO_DIALOGS=1 SDL_AUDIODRIVER=dummy
failures=0
scratch=$(mktemp -d)
cleanup() {
  local pids
  pids=$(jobs -p)
  [ -n "$pids" ] && kill $pids 2>/dev/null
  rm -rf "$scratch"
}
trap cleanup EXIT

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
check() { local what=$1; shift; if "$@"; then echo "ok: $what"; else fail "$what"; fi; }

# make_game_dir DIR: a private copy of the game, so that tests can write
# dworp.ini and high scores beside it without touching the build.
make_game_dir() {
  local dir=$1
  mkdir -p "$dir"
  cp "$DWORP_BIN_DIR/dworpatron" "$dir/"
  for lib in "$DWORP_BIN_DIR"/*.so; do [ -e "$lib" ] && ln -s "$lib" "$dir/"; done
  if [ -d "$DWORP_BIN_DIR/data" ]; then
    cp -rs "$DWORP_BIN_DIR/data" "$dir/data"
    for f in "$dir"/data/*.dat; do [ -L "$f" ] && cp --remove-destination "$(readlink "$f")" "$f"; done
  fi
  return 0
}

# wait_window PID: prints the id of the game's window once it is mapped.
wait_window() {
  local pid=$1 id=""
  for _ in $(seq 1 600); do
    id=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -n 1 || true)
    [ -n "$id" ] && { echo "$id"; return 0; }
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}

# The caption once the game is ready: its name and the frame rate.
ready_caption='^Dworpatron - [0-9]+fps$'

# wait_caption ID REGEX: waits until the window caption matches.
wait_caption() {
  local id=$1 regex=$2
  for _ in $(seq 1 100); do
    xdotool getwindowname "$id" 2>/dev/null | grep -Eq "$regex" && return 0
    sleep 0.1
  done
  return 1
}

# wait_in FILE TEXT: waits until FILE holds TEXT (a minute at most).
wait_in() {
  for _ in $(seq 1 600); do
    grep -qF -- "$2" "$1" 2>/dev/null && return 0
    sleep 0.1
  done
  return 1
}

# press_keys ID KEYS...: focuses the window, then one key at a time.
press_keys() {
  local id=$1
  shift
  xdotool windowfocus --sync "$id" 2>/dev/null || true
  for key in "$@"; do xdotool key "$key"; sleep 0.3; done
}

client_size() { xwininfo -id "$1" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}'; }

# close_window ID PID: asks the window to close, waits for the program and
# sets closed_rc to its exit code (124 when it does not end in 20 seconds).
close_window() {
  "$DWORP_TEST_TOOLS/wmclose" "$1"
  closed_rc=0
  for _ in $(seq 1 200); do kill -0 "$2" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$2" 2>/dev/null; then
    kill -9 "$2"
    closed_rc=124
  fi
  wait "$2" || closed_rc=$?
}

finish() {
  if [ "$failures" -gt 0 ]; then echo "$failures check(s) failed"; exit 1; fi
  echo "all checks passed"
}

# log_count GAME TEXT: how often the log of the game in folder GAME says TEXT.
log_count() { sed 's/<[^>]*>//g' "$1/dworpatron.html" 2>/dev/null | grep -cF -- "$2" || true; }

# enter_score WINDOW GAME NAME: in a game just started in WINDOW (its folder
# GAME), Enter drops each pair at once until the game asks for a name, then
# NAME is typed and confirmed. Keys typed while the end keys are held back
# would be lost, so the typing waits for the question and for that pause.
enter_score() {
  local win=$1 game=$2 name=$3 asked="a name for the high score list is asked for"
  local before
  before=$(log_count "$game" "$asked")
  for _ in $(seq 1 120); do
    [ "$(log_count "$game" "$asked")" -gt "$before" ] && break
    press_keys "$win" Return
  done
  [ "$(log_count "$game" "$asked")" -gt "$before" ] || return 1
  sleep 1.5
  xdotool windowfocus --sync "$win" 2>/dev/null || true
  xdotool type --delay 100 "$name"
  sleep 0.5
  press_keys "$win" Return
  wait_in "$game/data/hiscore.dat" "$name"
}
