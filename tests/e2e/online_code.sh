# An online match by code between two game windows on one machine, with a
# meeting service of the test's own on the loopback interface: the host's
# waiting page shows the code the service gave, and the other game joins by
# typing that code on the address page.
source "$(dirname "$0")/lib.sh"

free_port() { python3 -c 'import socket; s=socket.socket(socket.AF_INET, socket.SOCK_DGRAM); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }
port=$(free_port)
meet_port=$(free_port)
host="$scratch/host"
join="$scratch/join"
make_game_dir "$host"
make_game_dir "$join"
online="[online]\nmeetserver=127.0.0.1:$meet_port\n"
printf "[display]\nwidth=640\nheight=480\n${online}name=Hosting\n" > "$host/dworp.ini"
# The joining side plays in German and has "Online: join" chosen for player 2.
printf "[display]\nwidth=640\nheight=480\n${online}name=Joining\n[game]\nlanguage=Deutsch\n" > "$join/dworp.ini"

log_text() { sed 's/<[^>]*>//g' "$1/dworpatron.html" 2>/dev/null; }
wait_log() {
  for _ in $(seq 1 300); do log_text "$1" | grep -q "$2" && return 0; sleep 0.1; done
  return 1
}
press() {
  local id=$1; shift
  for key in "$@"; do xdotool key --window "$id" "$key"; sleep 0.25; done
}
shot() {
  import -window "$1" "$2"
  [ -n "${DWORP_E2E_SHOTS:-}" ] && cp "$2" "$DWORP_E2E_SHOTS/" || true
}

"$DWORP_BIN_DIR/dworpmeet" --listen "127.0.0.1:$meet_port" >"$scratch/meet.log" 2>&1 &
mpid=$!
(cd "$host" && exec ./dworpatron --host "127.0.0.1:$port" 2>"$scratch/host.err") &
hpid=$!
hid=$(wait_window "$hpid") || { fail "host window appears"; cat "$scratch/host.err"; kill $mpid; finish; }
check "host ready" wait_caption "$hid" "$ready_caption"
check "host gets a code" wait_log "$host" "match code [A-Z0-9-]* from the meeting service"
code=$(log_text "$host" | grep -o 'match code [A-Z0-9-]*' | tail -1 | cut -d' ' -f3)
echo "code: $code"
sleep 0.5
shot "$hid" "$scratch/host-code.png"
# The code's line on the waiting page: a dark field framed in white with white text, below the port's.
code_ink=$(convert "$scratch/host-code.png" -crop 400x40+120+280 +repage -fuzz 10% -fill black +opaque white \
  -format "%[fx:round(mean*w*h)]" info:)
echo "code line ink: $code_ink"
check "the waiting page shows the code" test "$code_ink" -gt 150

# The joining game: the two-player page, "Online: join" chosen, the address
# page, the code typed in the way players type it (lower case, no hyphen).
(cd "$join" && exec ./dworpatron 2>"$scratch/join.err") &
jpid=$!
jid=$(wait_window "$jpid") || { fail "joining window appears"; kill $mpid; finish; }
check "joining side ready" wait_caption "$jid" "$ready_caption"
xdotool windowmove "$jid" 640 0
typed=$(echo "$code" | tr -d '-' | tr 'A-Z' 'a-z')
# Main menu to "Two Players", down to "Player 2", five steps right to "Online: join", "Start Game".
press "$jid" Down Down Return Down Down Down Right Right Right Right Right Down Return
for ((i = 0; i < ${#typed}; i++)); do press "$jid" "${typed:i:1}"; done
sleep 0.3
shot "$jid" "$scratch/join-typed.png"
press "$jid" Return
check "joining side looks the code up" wait_log "$join" "looking up code $code"
check "host starts the match" wait_log "$host" "match started"
check "joining side plays" wait_log "$join" "match started"
check "host says how the match is reached" wait_log "$host" "the match is reached directly, found through the meeting service"
sleep 1
import -window root "$scratch/both-playing.png"
[ -n "${DWORP_E2E_SHOTS:-}" ] && cp "$scratch/both-playing.png" "$DWORP_E2E_SHOTS/" || true

close_window "$jid" "$jpid"
check "joining game closes with 0 (got $closed_rc)" test "$closed_rc" = 0
close_window "$hid" "$hpid"
check "host closes with 0 (got $closed_rc)" test "$closed_rc" = 0
kill "$mpid"
wait "$mpid" 2>/dev/null
finish
