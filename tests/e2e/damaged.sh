# Damaged and hostile files: one start of the real game per case. A case
# either stops the start-up (a message naming the file, the red log line, a
# non-zero exit) or carries on to a running game that is then closed. No case
# ends with a signal, and afterwards every player file (both score lists and
# dworp.ini) is either unchanged or a whole new file; no half-written or
# temporary file is left. Prints the table of the cases and their outcomes.
source "$(dirname "$0")/lib.sh"

# score_file PATH MARK: a valid list written with the UTF-16 tag that the
# game reads but never writes, so any rewrite shows in the bytes.
score_file() {
  python3 - "$1" "$2" <<'PY'
import struct, sys
out = b""
for i in range(20):
    name = (sys.argv[2] + str(i)).encode("utf-16-le")
    out += b"\x12" + struct.pack("<I", len(name) // 2) + name + struct.pack("<i", (20 - i) * 1000)
open(sys.argv[1], "wb").write(out)
PY
}

# whole_list PATH: twenty complete records and nothing else.
whole_list() {
  python3 - "$1" <<'PY'
import struct, sys
data, pos = open(sys.argv[1], "rb").read(), 0
try:
    for _ in range(20):
        tag = data[pos]; pos += 1
        if tag == 0x06:
            n = data[pos]; pos += 1
        elif tag in (0x0C, 0x14, 0x12):
            n = struct.unpack_from("<I", data, pos)[0] * (2 if tag == 0x12 else 1); pos += 4
        else:
            sys.exit(1)
        pos += n + 4
except (IndexError, struct.error):
    sys.exit(1)
sys.exit(0 if pos == len(data) else 1)
PY
}

# random_bytes PATH COUNT SEED: the same "random" bytes on every run.
random_bytes() {
  python3 -c "import random,sys; random.seed(int(sys.argv[3])); open(sys.argv[1],'wb').write(bytes(random.randrange(256) for _ in range(int(sys.argv[2]))))" "$@"
}

# own FILE: the game directory links its data to the build; a file about to
# be damaged becomes a copy of its own first.
own() { if [ -L "$1" ]; then cp --remove-destination "$(readlink -f "$1")" "$1"; fi; }
cut_to() { own "$1"; truncate -s "$2" "$1"; }

# huge_counts FILE: the first vertex and face lists of a 3DS model claim 65535 entries.
huge_counts() {
  own "$1"
  python3 - "$1" <<'PY'
import struct, sys
data = bytearray(open(sys.argv[1], "rb").read())
def walk(start, end):
    while start + 6 <= end:
        cid, length = struct.unpack_from("<HI", data, start)
        body = start + 6
        if cid in (0x4D4D, 0x3D3D, 0x4100):
            walk(body, start + length)
        elif cid == 0x4000:
            walk(data.index(0, body) + 1, start + length)
        elif cid in (0x4110, 0x4120):
            struct.pack_into("<H", data, body, 0xFFFF)
        start += max(length, 6)
walk(0, len(data))
open(sys.argv[1], "wb").write(data)
PY
}

player_files=(data/hiscore.dat data/storyscore.dat dworp.ini)
table=()
case_number=0

# run_case NAME EXPECT TEXT [ARGS...]
#   EXPECT: "stops", or "runs:CODE" for a game that starts and is closed,
#   ending with exit code CODE.
#   TEXT: what the message or the log must say (the file it names); may be empty.
# The case's game directory is $dir, damaged by the caller beforehand; extra
# environment for the game comes from the array game_env.
run_case() {
  local name=$1 expect=$2 text=$3
  shift 3
  local log="$dir/dworpatron.html" err="$dir.stderr" rc=0 outcome files="" f state
  mkdir -p "$dir.before"
  for f in "${player_files[@]}"; do
    if [ -e "$dir/$f" ]; then cp "$dir/$f" "$dir.before/$(basename "$f")"; fi
  done

  if [ "$expect" = stops ]; then
    timeout 60 env "${game_env[@]}" "${runner[@]}" "$dir/dworpatron" "$@" 2>"$err" || rc=$?
    outcome="stopped"
    check "$name: start-up stops with a non-zero exit (got $rc)" test "$rc" -ne 0
    check "$name: the red line in the log" grep -qF '<font color=#FF0000><i><b>Start-up failed' "$log"
  else
    env "${game_env[@]}" "${runner[@]}" "$dir/dworpatron" "$@" 2>"$err" &
    local pid=$! id
    if id=$(wait_window "$pid") && wait_log_of "$log" "Startup finished"; then
      check "$name: frames are drawn" wait_caption "$id" "$ready_caption"
      close_window "$id" "$pid"
      rc=$closed_rc
    else
      fail "$name: the game starts"
      kill -9 "$pid" 2>/dev/null
      wait "$pid" || rc=$?
    fi
    outcome="ran"
    check "$name: closes with exit code ${expect#runs:} (got $rc)" test "$rc" = "${expect#runs:}"
  fi
  check "$name: no signal, no timeout, no sanitizer report (got $rc)" test "$rc" -lt 124 -a "$rc" -ne 66
  if [ -n "$text" ]; then
    check "$name: the message or log says '$text'" grep -qF -- "$text" "$err" "$log"
  fi

  for f in "${player_files[@]}"; do
    local before="$dir.before/$(basename "$f")"
    if [ -e "$before" ] && cmp -s "$before" "$dir/$f"; then
      state=unchanged
    elif [ ! -e "$before" ] && [ ! -e "$dir/$f" ]; then
      state=absent
    elif [ -e "$dir/$f" ] && [ "$f" != dworp.ini ] && whole_list "$dir/$f"; then
      state=new
    else
      state=BROKEN
    fi
    check "$name: $f is unchanged or whole and new (is $state)" test "$state" != BROKEN
    if [ "$f" != dworp.ini ]; then files+="$(basename "$f" .dat)=$state "; fi
  done
  local leftovers
  leftovers=$(find "$dir/data" -maxdepth 1 -name '.*' -type f | wc -l)
  check "$name: no temporary file left in data/" test "$leftovers" -eq 0

  local said=""
  if [ -n "$text" ]; then
    said=$(grep -hF -- "$text" "$err" 2>/dev/null | head -n 1 | cut -c1-90 || true)
    [ -n "$said" ] || said="log: $(grep -hF -- "$text" "$log" 2>/dev/null | head -n 1 | sed 's/<[^>]*>//g; s/\[[0-9:]*\]&nbsp&nbsp//' | cut -c1-85 || true)"
  fi
  table+=("$(printf '%-36s | %-7s | %4s | %-34s | %s' "$name" "$outcome" "$rc" "$files" "$said")")
}

wait_log_of() {
  for _ in $(seq 1 600); do
    grep -qF -- "$2" "$1" 2>/dev/null && return 0
    sleep 0.1
  done
  return 1
}

# new_case: a fresh game directory in $dir with valid lists in the UTF-16 form.
new_case() {
  case_number=$((case_number + 1))
  dir="$scratch/case$case_number"
  make_game_dir "$dir"
  score_file "$dir/data/hiscore.dat" player
  score_file "$dir/data/storyscore.dat" runner
  game_env=(DWORP_NO_DIALOGS=1)
  runner=()
}

hi='data\hiscore.dat'
story='data\storymode.txt'

for reset in "" -resetscore; do
  if [ -z "$reset" ]; then expect=stops; else expect=runs:0; fi
  label=${reset:+" $reset"}
  new_case; cut_to "$dir/data/hiscore.dat" 100
  run_case "score file truncated$label" "$expect" "$hi" $reset
  if [ -z "$reset" ]; then
    check "score file truncated: the message tells how to repair it" grep -qF -- "start the game once with -resetscore" "$dir.stderr"
  fi
  new_case; : > "$dir/data/hiscore.dat"
  run_case "score file empty$label" "$expect" "$hi" $reset
  new_case; random_bytes "$dir/data/hiscore.dat" 400 7
  run_case "score file random bytes$label" "$expect" "$hi" $reset
  new_case; rm "$dir/data/hiscore.dat"
  run_case "score file missing$label" "$expect" "$hi" $reset
done

for count in 100000 -5 ten; do
  new_case; own "$dir/data/storymode.txt"
  sed -i "1s/.*/$count/" "$dir/data/storymode.txt"
  run_case "story count $count" stops "$story"
done

new_case
printf '[scenario]\r\ndirectory=nowhere\r\n[language]\r\nEnglish=Broken add-on\r\n' > "$dir/data/scenarios/addon.ini"
run_case "scenario dir missing" runs:0 'addon.ini: Scenario data\scenarios\nowhere->Directory not found!'
check "the broken add-on is skipped with a log line" grep -qF 'Scenario skipped : addon.ini' "$dir/dworpatron.html"
check "the broken add-on is not in the list" bash -c "! grep -qF 'Scenario found and added : addon.ini' '$dir/dworpatron.html'"
check "the other scenarios are" grep -qF 'Scenario found and added : night.ini' "$dir/dworpatron.html"
new_case
rm "$dir"/data/scenarios/*.ini
printf '[scenario]\r\ndirectory=nowhere\r\n' > "$dir/data/scenarios/addon.ini"
run_case "only scenario dir missing" stops 'Scenario data\scenarios\nowhere->Directory not found!'

new_case; cut_to "$dir/data/scenarios/ice/scenario.bms" 300000
run_case "scenario.bms truncated" runs:0 'data\scenarios\ice\scenario.bms: Stream read error'
new_case; cut_to "$dir/data/textures/star0.tga" 1000
run_case "TGA truncated" runs:0 'Couldn'"'"'t read file "star0.tga".'
new_case; cut_to "$dir/data/textures/title.jpg" 3000
run_case "JPEG truncated" runs:0 'Damaged JPG - "data\textures\title.jpg": Premature end of JPEG file'
new_case; cut_to "$dir/data/models/high_dworp_body.3ds" 5000
run_case "3DS truncated" stops 'data\models\high_dworp_body.3ds: '
new_case; huge_counts "$dir/data/models/low_dworp_eyes.3ds"
run_case "3DS huge counts" stops 'data\models\low_dworp_eyes.3ds: '
new_case; cut_to "$dir/data/font.fnt" 100
run_case ".fnt truncated" stops 'data\font.fnt: Stream read error'

new_case; random_bytes "$dir/dworp.ini" 2000 11
run_case "dworp.ini binary garbage" runs:0 ""
new_case; printf '[game]\r\nlanguage=../Klingon\r\n' > "$dir/dworp.ini"
run_case "dworp.ini unknown language" runs:0 'The language ../Klingon of dworp.ini is not installed: English is used'
new_case; printf '[display]\r\nwidth=99999\r\n' > "$dir/dworp.ini"
run_case "dworp.ini width 99999" stops 'width=99999 is outside 0..65535'
new_case; printf '[display]\r\nwidth=65535\r\nheight=65535\r\n' > "$dir/dworp.ini"
run_case "dworp.ini width 65535" stops 'width=65535 is outside 0..'

# The data directory is read-only at close. Root writes anywhere, so it
# runs without the capability that lets it.
new_case; chmod a-w "$dir/data"
if [ "$(id -u)" = 0 ]; then runner=(setpriv --bounding-set=-dac_override); fi
run_case "score dir read-only at close" runs:1 'THighScoreList->SaveToFile->Could not write data\hiscore.dat: Permission denied'
chmod u+w "$dir/data"
# The disk fills up in the middle of writing the high scores.
new_case
game_env+=(LD_PRELOAD="$DWORP_TEST_TOOLS/failwrite.so" DWORP_FAIL_WRITE=hiscore.dat)
run_case "score write fails part-way" runs:1 'THighScoreList->SaveToFile->Could not write data\hiscore.dat: No space left on device'

echo
printf '%-36s | %-7s | %4s | %-34s | %s\n' case outcome exit "score files afterwards" "message / log"
printf '%s\n' "${table[@]}"
echo
finish
