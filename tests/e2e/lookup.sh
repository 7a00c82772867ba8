# Joining by a name whose lookup hangs: the game runs in a network and mount
# namespace of the test's own, where the name server is a socket on its
# loopback interface that never answers. The address page must say it is
# looking the name up, the window must keep running (its frame counter in
# the caption goes on, Escape acts at once), and the game must close
# normally with the lookup still hanging.
source "$(dirname "$0")/lib.sh"

if ! unshare --net --mount true 2>/dev/null; then
  if [ "$(id -u)" != 0 ]; then echo "skipped: namespaces need root"; exit 0; fi
  fail "unshare --net --mount works"
  finish
fi

game="$scratch/game"
make_game_dir "$game"
printf "[display]\nwidth=640\nheight=480\n" > "$game/dworp.ini"
# One try of twenty seconds at a name server that swallows every question.
printf "nameserver 127.0.0.1\noptions timeout:20 attempts:1\n" > "$scratch/resolv.conf"

log_has() { sed 's/<[^>]*>//g' "$game/dworpatron.html" 2>/dev/null | grep -q "$1"; }
wait_log() {
  for _ in $(seq 1 "${2:-300}"); do log_has "$1" && return 0; sleep 0.1; done
  return 1
}
shot() {
  import -window "$1" "$2"
  [ -n "${DWORP_E2E_SHOTS:-}" ] && cp "$2" "$DWORP_E2E_SHOTS/" || true
}

# Inside: the fake resolver configuration, the loopback interface, the
# silent name server, then the game; its pid is the same outside.
unshare --net --mount bash -c '
  set -e
  mount --bind "$1/resolv.conf" /etc/resolv.conf
  ip link set lo up
  python3 -c "
import socket
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
s.bind((\"127.0.0.1\", 53))
while True:
    s.recvfrom(4096)
" &
  sink=$!
  sleep 0.3
  cd "$2"
  ./dworpatron --join dworp-host.test:7117 2>"$1/game.err" &
  echo $! > "$1/game.pid"
  rc=0
  wait $! || rc=$?
  echo $rc > "$1/game.rc"
  kill $sink
' _ "$scratch" "$game" &
inner=$!

for _ in $(seq 1 100); do [ -s "$scratch/game.pid" ] && break; sleep 0.1; done
pid=$(cat "$scratch/game.pid" 2>/dev/null || echo 0)
id=$(wait_window "$pid") || { fail "game window appears"; cat "$scratch/game.err"; finish; }
check "the name is being looked up" wait_log "looking up dworp-host.test"
started=$(date +%s)
# The caption's frame counter is set by a timer of the main loop: it keeps
# changing only while the loop runs.
xdotool set_window --name "frozen?" "$id"
check "the window keeps running while the lookup hangs" wait_caption "$id" "$ready_caption"
sleep 1
shot "$id" "$scratch/lookup.png"

xdotool key --window "$id" Escape
check "Escape cancels the lookup at once" wait_log "the lookup was cancelled" 20
elapsed=$(($(date +%s) - started))
check "cancelled while the lookup still hangs (${elapsed} s)" test "$elapsed" -lt 15
sleep 0.5
shot "$id" "$scratch/cancelled.png"
# The "Looking up" line below the typed address: the band where it stood
# changes, the rest of the page below the address does not.
band() {
  convert "$scratch/lookup.png" -crop "$1" +repage "$scratch/a.png"
  convert "$scratch/cancelled.png" -crop "$1" +repage "$scratch/b.png"
  compare -metric AE -fuzz 8% "$scratch/a.png" "$scratch/b.png" null: 2>&1 </dev/null || true
}
line=$(band 640x40+0+318)
rest=$(band 640x100+0+370)
echo "pixels changed by Escape: $line where the line stood, $rest below it"
check "the page said it was looking up, and no longer does" test "${line%%.*}" -gt 1000 -a "${rest%%.*}" -lt 200
check "no notice came of a lookup that was cancelled" bash -c "! sed 's/<[^>]*>//g' '$game/dworpatron.html' | grep -q 'connection closed (unknown address)'"

# The game is the namespace's child, not this shell's: its exit code comes in a file.
"$DWORP_TEST_TOOLS/wmclose" "$id"
for _ in $(seq 1 200); do [ -s "$scratch/game.rc" ] && break; sleep 0.1; done
closed_rc=$(cat "$scratch/game.rc" 2>/dev/null || { kill -9 "$pid"; echo 124; })
check "the game closes with 0 with the lookup still hanging (got $closed_rc)" test "$closed_rc" = 0
wait "$inner" || true
finish
