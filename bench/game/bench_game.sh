#!/usr/bin/env bash
# The real game under its own X server, driven by xdotool, with the drawing
# paths side by side (fastdraw=1 and fastdraw=0 in dworp.ini):
# - start-up: seconds from launch to the log's "Startup finished", and the
#   processor time spent by then, which other work on the machine disturbs
#   less (medians of 5);
# - menu: processor time of the whole process over 20 s in the main menu, as
#   a share of one core (llvmpipe's threads included);
# - match: the same during a two-player match with player 2 dropping pairs;
# - memory: peak resident size (VmHWM) after a match in each of the four
#   scenarios, one after another.
#   bench_game [seconds per measurement]
# With --fullscreen WxH, instead: the game in full screen on an X server of
# that size, a two-player match against the computer (hard) with player 1
# spreading its pairs over the columns, for `seconds` (default 60): frames a
# second, the processor share, and the time between frames (median, 99th
# percentile, longest) as the game logs them (DWORP_FRAME_TIMES).
#   bench_game --fullscreen WxH [seconds]
# Needs DWORP_BIN_DIR (set by the build) or the game beside this script's
# build directory.
set -euo pipefail

fullscreen=""
if [ "${1:-}" = "--fullscreen" ]; then
  fullscreen=${2:?--fullscreen takes WIDTHxHEIGHT}
  shift 2
fi
if [ -z "${DISPLAY:-}" ]; then
  screen=${fullscreen:-1280x1024}
  exec xvfb-run -a -s "-screen 0 ${screen}x24 -noreset" bash "$0" ${fullscreen:+--fullscreen "$fullscreen"} "$@"
fi

if [ -n "$fullscreen" ]; then
  seconds=${1:-60}
else
  seconds=${1:-20}
fi
bin="${DWORP_BIN_DIR:-@DWORP_BIN_DIR@}"
export DWORP_NO_DIALOGS=1 SDL_AUDIODRIVER=dummy
scratch=$(mktemp -d)
pid=""
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT

make_game_dir() {
  local dir=$1
  mkdir -p "$dir"
  cp "$bin/dworpatron" "$dir/"
  for lib in "$bin"/*.so; do [ -e "$lib" ] && ln -s "$lib" "$dir/"; done
  cp -rs "$bin/data" "$dir/data"
  for f in "$dir"/data/*.dat; do [ -L "$f" ] && cp --remove-destination "$(readlink "$f")" "$f"; done
  return 0
}

ticks_per_second=$(getconf CLK_TCK)
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
now() { date +%s.%N; }

# start_game DIR: launches the game, waits for the end of loading and sets
# pid, win, startup (seconds from launch to "Startup finished") and
# startup_cpu (processor seconds by then).
start_game() {
  local dir=$1 t0
  rm -f "$dir/dworpatron.html"
  t0=$(now)
  (cd "$dir" && exec ./dworpatron 2>/dev/null) &
  pid=$!
  for _ in $(seq 1 3000); do
    grep -qF "Startup finished" "$dir/dworpatron.html" 2>/dev/null && break
    sleep 0.01
  done
  startup=$(awk -v a="$t0" -v b="$(now)" 'BEGIN { printf "%.2f", b - a }')
  startup_cpu=$(awk -v c="$(cpu_ticks "$pid")" -v hz="$ticks_per_second" 'BEGIN { printf "%.2f", c / hz }')
  win=""
  for _ in $(seq 1 300); do
    win=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -n 1 || true)
    [ -n "$win" ] && break
    sleep 0.1
  done
  xdotool windowactivate --sync "$win" 2>/dev/null || xdotool windowfocus --sync "$win" 2>/dev/null || true
}

stop_game() {
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  pid=""
}

press() { xdotool key --clearmodifiers "$@"; sleep 0.15; }
# DWORP_BENCH_SHOTS=dir keeps a screenshot of each step to check the driving.
shot() { [ -z "${DWORP_BENCH_SHOTS:-}" ] || import -window root "$DWORP_BENCH_SHOTS/$1.png"; }

# share: processor time of the game over `seconds`, as a share of one core,
# while `$@` runs (a command that plays, or sleep).
share() {
  local c0 t0 c1 t1
  c0=$(cpu_ticks "$pid"); t0=$(now)
  "$@"
  c1=$(cpu_ticks "$pid"); t1=$(now)
  awk -v c="$((c1 - c0))" -v hz="$ticks_per_second" -v a="$t0" -v b="$t1" 'BEGIN { printf "%.0f", 100 * c / hz / (b - a) }'
}

# Player 2 drops a pair every half second, moved left or right now and then.
play_player2() {
  local end moves=(a d a a d d)
  end=$(awk -v t="$(now)" -v s="$1" 'BEGIN { printf "%.3f", t + s }')
  local i=0
  while awk -v t="$(now)" -v e="$end" 'BEGIN { exit !(t < e) }'; do
    xdotool key --clearmodifiers "${moves[$((i % 6))]}" f
    i=$((i + 1))
    sleep 0.5
  done
}

measure() {
  local fast=$1 dir="$scratch/game$1" starts=() cpus=() s c
  make_game_dir "$dir"
  printf '[display]\nfastdraw=%s\n' "$fast" > "$dir/dworp.ini"
  for _ in 1 2 3 4 5; do
    start_game "$dir"
    starts+=("$startup")
    cpus+=("$startup_cpu")
    stop_game
  done
  s=$(printf '%s\n' "${starts[@]}" | sort -n | sed -n 3p)
  c=$(printf '%s\n' "${cpus[@]}" | sort -n | sed -n 3p)

  start_game "$dir"
  sleep 2
  local menu match
  menu=$(share sleep "$seconds")
  # Two players: down to "splitscreen", then past the scenario, difficulty,
  # start level and player 2 rows to "startgame" on the new-game page.
  press Down Down Return Down Down Down Down Return
  sleep 2
  shot "match$fast"
  match=$(share play_player2 "$seconds")
  shot "match${fast}_end"
  # The other three scenarios, each a match of player 2 dropping pairs.
  for i in 1 2 3; do
    # Escape leaves the cursor on "Continue"; "Two Players" is three rows down,
    # and its page keeps its cursor on "startgame".
    press Escape
    sleep 0.5
    press Down Down Down Return Up Up Up Up Right Down Down Down Down Return
    # A match still running is given up when the game asks (Yes, then Enter);
    # after one that had ended no question comes, and the keys only rotate
    # and drop player 1's first pair.
    sleep 0.3
    press Up Return
    sleep 1
    play_player2 8
    shot "scenario${fast}_$i"
  done
  local peak
  peak=$(awk '/VmHWM/ { printf "%.0f", $2 / 1024 }' "/proc/$pid/status")
  stop_game
  printf '%-10s %6s s (%s s cpu) %6s %% %10s %% %10s MB\n' "fastdraw=$fast" "$s" "$c" "$menu" "$match" "$peak"
}

# Player 1 moves the falling pair now and then, so that its pairs spread
# over the columns as they fall and the match goes on.
play_player1() {
  local end moves=("Left Left" "Left" "" "Right" "Right Right" "Right Right Right")
  end=$(awk -v t="$(now)" -v s="$1" 'BEGIN { printf "%.3f", t + s }')
  local i=0
  while awk -v t="$(now)" -v e="$end" 'BEGIN { exit !(t < e) }'; do
    # shellcheck disable=SC2086 # the moves are key names
    [ -n "${moves[$((i % 6))]}" ] && xdotool key --clearmodifiers ${moves[$((i % 6))]}
    i=$((i + 1))
    sleep 1.2
  done
}

# frame_times FILE FROM TO: frames a second, and the median, 99th percentile
# and longest time between frames shown from FROM to TO (seconds since the
# epoch), from the game's log of "shown-at-microseconds gap-microseconds".
frame_times() {
  awk -v from="$2" -v to="$3" '$1 / 1e6 >= from && $1 / 1e6 <= to { print $2 / 1000 }' "$1" | sort -n |
    awk -v span="$(awk -v a="$2" -v b="$3" 'BEGIN { print b - a }')" '
      { t[NR] = $1 }
      END {
        if (NR == 0) { print "no frames"; exit }
        p99 = t[int(NR * 0.99 + 0.999)]
        printf "%5.1f frames a second; between frames: median %.1f ms, 99th percentile %.1f ms (%.2f x median), longest %.1f ms\n",
          NR / span, t[int((NR + 1) / 2)], p99, p99 / t[int((NR + 1) / 2)], t[NR]
      }'
}

measure_fullscreen() {
  local fast=$1 dir="$scratch/full$1" t0 t1 match
  make_game_dir "$dir"
  printf '[display]\nfastdraw=%s\nfullscreen=1\ndesktopfullscreen=1\n[player2]\nopponent=hard\n' "$fast" > "$dir/dworp.ini"
  export DWORP_FRAME_TIMES="$dir/frames.txt"
  start_game "$dir"
  unset DWORP_FRAME_TIMES
  sleep 2
  # Two players: down to "splitscreen", then past the scenario, difficulty,
  # start level and player 2 (the computer, hard) rows to "startgame".
  press Down Down Return Down Down Down Down Return
  sleep 2
  shot "full$fast"
  t0=$(now)
  match=$(share play_player1 "$seconds")
  t1=$(now)
  shot "full${fast}_end"
  stop_game
  printf '%-10s %3s %% of a core; %s\n' "fastdraw=$fast" "$match" "$(frame_times "$dir/frames.txt" "$t0" "$t1")"
}

if [ -n "$fullscreen" ]; then
  printf 'the game in full screen at %s under Xvfb, a %s s two-player match against the computer (hard)\n' \
    "$fullscreen" "$seconds"
  measure_fullscreen 1
  exit 0
fi

printf 'the game at 800x600 under Xvfb, %s s per measurement (processor time, share of one core)\n' "$seconds"
printf '%-10s %22s %8s %12s %13s\n' "" "start-up" "menu" "match" "peak memory"
measure 1
measure 0
