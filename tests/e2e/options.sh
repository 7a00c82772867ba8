# The options page and the mouse in the real game: a click on "Options"
# opens the page, Enter there switches the music on and off at once (heard
# through SDL's disk audio driver, which writes what it plays to a file),
# the choices land in dworp.ini, colour marks show on the dworps, and two
# clicks start a game.
source "$(dirname "$0")/lib.sh"

game="$scratch/game"
make_game_dir "$game"
log="$game/dworpatron.html"
ini="$game/dworp.ini"
audio="$scratch/audio.raw"
printf '[display]\nwidth=800\nheight=600\ncolourmarks=0\n[audio]\nmusic=0\nmusicvolume=80\n' >"$ini"

wait_log() { wait_in "$log" "$1"; }
shot() { sleep 0.7; import -window "$win" "$scratch/$1.png"; }
# differing A B: the number of pixels that differ between two shots.
differing() { local n; n=$(compare -metric AE "$scratch/$1.png" "$scratch/$2.png" null: 2>&1 || true); echo "${n%% *}"; }
changed() { awk -v n="$(differing "$1" "$2")" 'BEGIN { exit !(n > 300) }'; }
press() { xdotool key --clearmodifiers "$@"; sleep 0.3; }
# click_row Y: a click at the menu's text column on the row centred at Y of
# the 1024 x 768 menu, in the 800 x 600 window.
click_row() { xdotool mousemove --window "$win" 190 $(($1 * 600 / 768)) click 1; sleep 0.5; }
# loudest SECONDS: the largest sample of the last SECONDS of sound played
# (stereo 32-bit floats at 44100 Hz), as a whole number of thousandths.
loudest() {
  local bytes=$(( $1 * 44100 * 8 / 10 ))
  tail -c "$bytes" "$audio" | od -A n -t f4 -v |
    awk '{ for (i = 1; i <= NF; i++) { v = $i < 0 ? -$i : $i; if (v > m) m = v } } END { printf "%d\n", m * 1000 }'
}
# silent / sounding: over the last half second.
silent() { [ "$(loudest 5)" -eq 0 ]; }
sounding() { [ "$(loudest 5)" -gt 20 ]; }
ini_has() { grep -qx "$1" "$ini"; }
# waits up to five seconds for a condition that follows a change of the sound.
eventually() { for _ in $(seq 1 25); do "$@" && return 0; sleep 0.2; done; return 1; }

(cd "$game" && SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$audio" exec ./dworpatron) &
pid=$!
win=$(wait_window "$pid") || { fail "the game window appears"; finish; }
xdotool windowactivate --sync "$win" 2>/dev/null || xdotool windowfocus --sync "$win" 2>/dev/null || true
check "loading finishes" wait_log "Startup finished"
check "the sound goes to the disk driver" eventually test -s "$audio"

shot main
click_row 650
shot options
check "a click on Options opens the options page" changed main options
check "no music while it is off" eventually silent

press Return
check "Enter on Music starts the music at once" eventually sounding
check "the music is kept on in dworp.ini" ini_has "music=1"
press Return
check "Enter again stops it at once" eventually silent
check "the music is kept off in dworp.ini" ini_has "music=0"

# Down to "Colour Marks", on; the wheel over the music volume turns it down.
press Down
xdotool click 5
sleep 0.5
check "the wheel steps the music volume down" ini_has "musicvolume=70"
press Down Down Down Down Return
check "colour marks are kept in dworp.ini" ini_has "colourmarks=1"
press Escape

# Two clicks start a game: "New Game", then "Start Game".
click_row 450
click_row 650
check "the clicks start a game" wait_log "New game: start level 0"
# A few pairs dropped at once, so that the well holds marked dworps.
for _ in 1 2 3 4; do sleep 1.2; press Return; done
sleep 1.2
press P
shot marks
# The same paused picture without the marks: the marks are what differs.
press Escape Up Up Return Up Up Return Escape Down Down Return
shot nomarks
check "colour marks are switched off again" ini_has "colourmarks=0"
marked=$(differing marks nomarks)
echo "pixels the colour marks change: $marked"
check "colour marks show on the dworps" test "$marked" -gt 400
[ -n "${DWORP_SHOTS:-}" ] && cp "$scratch"/*.png "$DWORP_SHOTS/"

close_window "$win" "$pid"
check "the game closes cleanly" test "$closed_rc" -eq 0
finish
