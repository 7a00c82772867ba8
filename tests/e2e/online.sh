# An online match between two game windows on one machine: one started
# with --host, the other with --join on 127.0.0.1. The host goes back to the
# match's page for a hard field at start level 5 and hosts again, both are
# played with the drop key until a well fills, and both must show the
# result: one "win", the other "lose". Then both press R and the same match
# starts again.
source "$(dirname "$0")/lib.sh"

# A UDP port the system has just handed out and taken back.
port=$(python3 -c 'import socket; s=socket.socket(socket.AF_INET, socket.SOCK_DGRAM); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
host="$scratch/host"
join="$scratch/join"
make_game_dir "$host"
make_game_dir "$join"
# Side by side on the screen; the joining side plays in German. Space drops
# a pair at once, so that no late drop key is also the Enter that leaves the
# result for the menu.
keys='[player1]\nkeyinstadrop=32\n'
printf "[display]\nwidth=640\nheight=480\n$keys[online]\nname=Hosting\n" > "$host/dworp.ini"
printf "[display]\nwidth=640\nheight=480\nfastdraw=0\n$keys[online]\nname=Joining\n[game]\nlanguage=Deutsch\n" > "$join/dworp.ini"

log_has() { sed 's/<[^>]*>//g' "$1/dworpatron.html" 2>/dev/null | grep -q "$2"; }
wait_log() {
  for _ in $(seq 1 300); do log_has "$1" "$2" && return 0; sleep 0.1; done
  return 1
}
# Keys are sent to one window by its id, whichever has the focus, so a key
# meant for one game never reaches the other.
press() {
  local id=$1; shift
  for key in "$@"; do xdotool key --window "$id" "$key"; sleep "${gap:-0.25}"; done
}
shot() {
  import -window "$1" "$2"
  [ -n "${DWORP_E2E_SHOTS:-}" ] && cp "$2" "$DWORP_E2E_SHOTS/" || true
}
# Pixels of the dark outline the result pictures have, in the window's middle band.
result_ink() {
  convert "$1" -crop 640x80+0+200 +repage -fuzz 6% -fill white -opaque '#380a05' -fill black +opaque white \
    -format "%[fx:round(mean*w*h)]" info:
}

(cd "$host" && exec ./dworpatron --host "127.0.0.1:$port" 2>"$scratch/host.err") &
hpid=$!
hid=$(wait_window "$hpid") || { fail "host window appears"; cat "$scratch/host.err"; finish; }
check "host ready" wait_caption "$hid" "$ready_caption"
check "host waits" wait_log "$host" "waiting for an opponent on port $port"
xdotool windowmove "$hid" 0 0
# Escape: the match's page, cursor on "Choose Scenario"; hard, start level 5,
# past "Player 2" (still "Online: host") to "Start Game".
press "$hid" Escape Down Left Down Left Down Down Return
check "host waits again" test "$(sed 's/<[^>]*>//g' "$host/dworpatron.html" | grep -c "waiting for an opponent on port $port")" -ge 2

(cd "$join" && exec ./dworpatron --join "127.0.0.1:$port" 2>"$scratch/join.err") &
jpid=$!
jid=$(wait_window "$jpid") || { fail "joining window appears"; cat "$scratch/join.err"; finish; }
xdotool windowmove "$jid" 640 0
check "host starts the match" wait_log "$host" "match started (start level 5, difficulty 2)"
check "joining side plays the host's choice" wait_log "$join" "match started (start level 5, difficulty 2)"
sleep 1
shot "$hid" "$scratch/host-play.png"
shot "$jid" "$scratch/join-play.png"

# A side that stops sending for two seconds (its process held, well short of
# the five that end a match): the other shows "connection problems" over
# the opponent's well until packets come again. The joining side draws the
# reference way and in German, the host the fast way.
trouble_ink() {
  convert "$1" -crop 300x110+330+60 +repage -fuzz 12% -fill white -opaque '#360408' -fill black +opaque white \
    -format "%[fx:round(mean*w*h)]" info:
}
for side in join host; do
  if [ $side = join ]; then stopped=$jpid; seen=$hid; else stopped=$hpid; seen=$jid; fi
  shot "$seen" "$scratch/trouble-$side-before.png"
  before=$(trouble_ink "$scratch/trouble-$side-before.png")
  kill -STOP "$stopped"
  # A loaded machine may draw the sign late: looked for until 3.5 s, short
  # of the silence that ends the match.
  sleep 1.5
  for _ in 1 2 3 4 5 6 7 8; do
    shot "$seen" "$scratch/trouble-$side-stopped.png"
    [ "$(trouble_ink "$scratch/trouble-$side-stopped.png")" -gt "$((before + 1500))" ] && break
    sleep 0.25
  done
  kill -CONT "$stopped"
  sleep 1.5
  shot "$seen" "$scratch/trouble-$side-back.png"
  during=$(trouble_ink "$scratch/trouble-$side-stopped.png")
  after=$(trouble_ink "$scratch/trouble-$side-back.png")
  echo "$side held: sign ink $during while silent, $after once packets came again"
  check "the other side shows the link in trouble while $side is silent" test "$during" -gt "$((after + 1500))"
done
check "the match goes on after the silences" bash -c "! sed 's/<[^>]*>//g' '$host/dworpatron.html' '$join/dworpatron.html' | grep -q 'nothing heard'"

# Each player piles every pair against a wall and drops it, so a well fills
# within seconds.
gap=0.06
for _ in $(seq 1 100); do
  log_has "$host" "result" && log_has "$join" "result" && break
  press "$hid" Left Left Left Left Left Left space
  press "$jid" Right Right Right Right Right Right space
done
gap=0.25
sleep 1
shot "$hid" "$scratch/host-end.png"
shot "$jid" "$scratch/join-end.png"
import -window root "$scratch/both-end.png"
[ -n "${DWORP_E2E_SHOTS:-}" ] && cp "$scratch/both-end.png" "$DWORP_E2E_SHOTS/" || true
[ -n "${DWORP_E2E_SHOTS:-}" ] && cp "$host/dworpatron.html" "$DWORP_E2E_SHOTS/host.html" && cp "$join/dworpatron.html" "$DWORP_E2E_SHOTS/join.html" || true

host_result=$(sed 's/<[^>]*>//g' "$host/dworpatron.html" | grep -o 'result [a-z]*' | tail -1)
join_result=$(sed 's/<[^>]*>//g' "$join/dworpatron.html" | grep -o 'result [a-z]*' | tail -1)
echo "host: $host_result; joining side: $join_result"
check "one side wins, the other loses" test "$host_result/$join_result" = "result win/result lose" -o \
  "$host_result/$join_result" = "result lose/result win"
for side in host join; do
  before=$(result_ink "$scratch/$side-play.png")
  after=$(result_ink "$scratch/$side-end.png")
  echo "$side: result picture ink $before during play, $after at the end"
  check "$side shows the result" test "$after" -gt 1500 -a "$before" -lt 700
done

# The rematch: R on the host asks and its picture says it waits; the joining
# side is told and takes it with R, and the same match starts on both.
press "$hid" r
check "the joining side is asked for a rematch" wait_log "$join" "the opponent asks for a rematch"
sleep 0.5
shot "$hid" "$scratch/host-asked.png"
shot "$jid" "$scratch/join-asked.png"
# The line under the result changes with where the rematch stands.
line_change() {
  convert "$1" -crop 520x90+60+265 +repage "$scratch/line-a.png"
  convert "$2" -crop 520x90+60+265 +repage "$scratch/line-b.png"
  compare -metric AE -fuzz 8% "$scratch/line-a.png" "$scratch/line-b.png" null: 2>&1 || true
}
for side in host join; do
  changed=$(line_change "$scratch/$side-end.png" "$scratch/$side-asked.png")
  echo "$side: $changed pixels of the rematch line changed"
  check "$side shows where the rematch stands" test "${changed%.*}" -gt 1500
done
press "$jid" r
check "the host starts the rematch" wait_log "$host" "rematch 1"
check "the joining side starts the rematch" wait_log "$join" "rematch 1"
second_start() {
  for _ in $(seq 1 50); do
    [ "$(log_count "$1" "match started (start level 5, difficulty 2)")" = 2 ] && return 0
    sleep 0.1
  done
  return 1
}
check "the host's rematch has the first match's start" second_start "$host"
check "the joining side's rematch has the first match's start" second_start "$join"
sleep 1
shot "$hid" "$scratch/host-rematch.png"
shot "$jid" "$scratch/join-rematch.png"
for side in host join; do
  check "$side's result is gone with the rematch" test "$(result_ink "$scratch/$side-rematch.png")" -lt 700
done

close_window "$jid" "$jpid"
check "joining game closes with 0 (got $closed_rc)" test "$closed_rc" = 0
close_window "$hid" "$hpid"
check "host closes with 0 (got $closed_rc)" test "$closed_rc" = 0
# The command line's match is for this run: the saved Player 2 choice stays.
check "--host leaves the saved Player 2 choice" bash -c "! grep -q '^opponent=' '$host/dworp.ini'"
check "--join leaves the saved Player 2 choice" bash -c "! grep -q '^opponent=' '$join/dworp.ini'"
finish
