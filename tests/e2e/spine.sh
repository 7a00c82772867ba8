# The game's spine: window, log, settings, frame-rate caption, closing.
source "$(dirname "$0")/lib.sh"

game="$scratch/game"
make_game_dir "$game"
elsewhere="$scratch/elsewhere"
mkdir -p "$elsewhere"

# Started from another directory without dworp.ini: an 800 x 600 window.
(cd "$elsewhere" && exec "$game/dworpatron") 2>"$scratch/stderr" &
pid=$!
id=$(wait_window "$pid") || { fail "window appears"; cat "$scratch/stderr"; finish; }
check "caption shows the frame rate" wait_caption "$id" "$ready_caption"
check "default client size 800x600" test "$(client_size "$id")" = "800x600"
close_window "$id" "$pid"
check "window close exits with 0 (got $closed_rc)" test "$closed_rc" = 0

log="$game/dworpatron.html"
check "log beside the executable" test -f "$log"
expected_order=("Starting Dworpatron (version = 1.0 [beta])" "Creating OpenGL rendering context (Colordepth=32 Bit, Z-Depth=24 Bit)"
  "OpenGL info :" " Vendor   : " " Renderer : " " Version  : " "Dworpatron closed" "Log closed")
in_order() {
  local line=0 n
  for text in "${expected_order[@]}"; do
    n=$(grep -nF -- "$text" "$log" | head -n 1 | cut -d: -f1)
    [ -n "$n" ] && [ "$n" -gt "$line" ] || { echo "missing or out of order: $text"; return 1; }
    line=$n
  done
}
check "log lines in order" in_order
check "start line black bold italic" grep -qF '<font color=#000000><i><b>Starting Dworpatron (version = 1.0 [beta])</b></i>' "$log"
check "log ends with the closing lines" test "$(tail -n 3 "$log" | tr -d '\r' | sed 's/.*<font color=#000000>//')" = "$(printf '<i><b>Dworpatron closed</b></i>\nLog closed\n</pre></body></html>')"
# Even the first line, written before the game changes into its own
# directory, goes beside the executable; nothing lands where it was started.
check "nothing written in the starting directory" test -z "$(ls -A "$elsewhere")"

# The configured window size.
printf '[display]\r\nwidth=640\r\nheight=480\r\n' > "$game/dworp.ini"
"$game/dworpatron" 2>/dev/null &
pid=$!
id=$(wait_window "$pid") || { fail "window appears with 640x480"; finish; }
check "client size 640x480 from dworp.ini" test "$(client_size "$id")" = "640x480"
close_window "$id" "$pid"
check "second run exits with 0 (got $closed_rc)" test "$closed_rc" = 0

# Full screen in the display's own mode covers it and restores the mode at the end.
printf '[display]\nfullscreen=1\nwidth=1280\nheight=1024\nbpp=32\nfreq=60\n' > "$game/dworp.ini"
"$game/dworpatron" 2>/dev/null &
pid=$!
id=$(wait_window "$pid") || { fail "full-screen window appears"; finish; }
check "full screen covers 1280x1024" test "$(client_size "$id")" = "1280x1024"
close_window "$id" "$pid"
check "full-screen run exits with 0 (got $closed_rc)" test "$closed_rc" = 0
check "display mode restored" grep -qF 'Restoring display mode' "$log"

# Started from a directory it cannot write, the game runs all the same.
rm -f "$game/dworp.ini"
chmod a-w "$elsewhere"
runner=()
if [ "$(id -u)" = 0 ]; then runner=(setpriv --bounding-set=-dac_override); fi
(cd "$elsewhere" && exec "${runner[@]}" "$game/dworpatron") 2>"$scratch/stderr" &
pid=$!
id=$(wait_window "$pid") || { fail "window appears when started from a read-only directory"; cat "$scratch/stderr"; finish; }
check "started from a read-only directory, frames are drawn" wait_caption "$id" "$ready_caption"
close_window "$id" "$pid"
check "started from a read-only directory, exits with 0 (got $closed_rc)" test "$closed_rc" = 0
chmod u+w "$elsewhere"

# A key code out of range stops the start with a message naming the key.
printf '[player1]\nkeyrotate=70000\n' > "$game/dworp.ini"
rc=0
timeout 20 "$game/dworpatron" 2>"$scratch/stderr" || rc=$?
check "range error exits non-zero (got $rc)" test "$rc" -ne 0 -a "$rc" -ne 124
check "range error names the key" grep -q 'keyrotate' "$scratch/stderr"

# A full-screen mode the display cannot set halts the game with a red log line.
printf '[display]\nfullscreen=1\nwidth=123\nheight=45\n' > "$game/dworp.ini"
rc=0
timeout 20 "$game/dworpatron" 2>"$scratch/stderr" || rc=$?
check "refused full-screen mode exits non-zero (got $rc)" test "$rc" -ne 0 -a "$rc" -ne 124
check "refused mode logged in red" grep -qF '<font color=#FF0000><i><b>Could not change to requested full screen mode (game halted)</b></i>' "$log"
check "log still closed properly" grep -qF '</pre></body></html>' "$log"

finish
