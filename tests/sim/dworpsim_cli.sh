#!/usr/bin/env bash
# dworpsim as a program: a script from a file or standard input, one JSON
# line per print, exit code 2 naming the line of a bad command.
set -u
sim="$DWORP_BIN_DIR/dworpsim"
fail() { echo "FAIL: $*"; exit 1; }
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT

printf 'seed 7\nnewgame 0 0\nprint\nframe 3\nprint\n' > "$dir/ok.sim"
out="$("$sim" "$dir/ok.sim")" || fail "a good script failed"
[ "$(printf '%s\n' "$out" | wc -l)" -eq 2 ] || fail "expected two JSON lines, got: $out"
printf '%s\n' "$out" | head -1 | grep -q '^{"players":\[{"field":\[' || fail "not a state line: $out"

stdin_out="$(printf 'seed 7\nnewgame 0 0\nprint\nframe 3\nprint\n' | "$sim" -)" || fail "standard input failed"
[ "$out" = "$stdin_out" ] || fail "file and standard input differ"

err="$(printf 'print\n\n# note\njump 3\nprint\n' | "$sim" - 2>&1 >/dev/null)"
rc=$?
[ $rc -eq 2 ] || fail "unknown command gave exit code $rc"
echo "$err" | grep -q 'line 4' || fail "message does not name line 4: $err"

printf 'frame many\n' | "$sim" - >/dev/null 2>&1
[ $? -eq 2 ] || fail "malformed line did not give exit code 2"

"$sim" "$dir/missing.sim" >/dev/null 2>&1
[ $? -ne 0 ] || fail "a missing script file succeeded"

# What never ends is refused, not read: a script on standard input larger
# than a recording may be, a story file that is a device.
err="$(timeout 60 "$sim" - </dev/zero 2>&1 >/dev/null)"
rc=$?
[ $rc -eq 2 ] || fail "an endless script on standard input gave exit code $rc"
echo "$err" | grep -q 'larger than 67108864 bytes' || fail "an endless script is not named as too large: $err"
err="$(printf 'seed 1\nstoryfile /dev/zero\n' | timeout 60 "$sim" - 2>&1 >/dev/null)"
rc=$?
[ $rc -eq 1 ] || fail "storyfile /dev/zero gave exit code $rc"
echo "$err" | grep -qx 'dworpsim: line 2: TDworpatron->LoadStoryMode->/dev/zero is not a file' || fail "storyfile /dev/zero: $err"
# --check: the last print against the recording's "# final" line.
printf 'seed 9\nnewgame 0 0\nframes 1.6667*40 g 2\nkey 37\nprint\n' > "$dir/rec.sim"
final="$("$sim" "$dir/rec.sim" | tail -n 1 | sed 's/,"sounds":\[[^]]*\]//')"
{ cat "$dir/rec.sim"; echo "# final $final"; } > "$dir/good.sim"
"$sim" --check "$dir/good.sim" >/dev/null || fail "--check refused a recording that ends as written"
{ cat "$dir/rec.sim"; echo "# final $final" | sed 's/"level":0/"level":3/'; } > "$dir/bad.sim"
err="$("$sim" --check "$dir/bad.sim" 2>&1 >/dev/null)"
rc=$?
[ $rc -eq 1 ] || fail "--check on a different end gave exit code $rc"
echo "$err" | grep -q 'level: recorded 3, replayed 0' || fail "--check does not name the differing field: $err"
"$sim" --check "$dir/rec.sim" >/dev/null 2>&1
[ $? -eq 1 ] || fail "--check without a final line did not give exit code 1"

# An online match nobody answers: refused, and the message says why. The
# port is one the system just handed out and nobody listens on.
port=$(python3 -c 'import socket; s=socket.socket(socket.AF_INET, socket.SOCK_DGRAM); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
err="$(printf 'net join 127.0.0.1:%s\nprint\n' "$port" | timeout 60 "$sim" - 2>&1 >/dev/null)"
rc=$?
[ $rc -eq 1 ] || fail "a join nobody answers gave exit code $rc"
echo "$err" | grep -q 'line 1: no match: no answer' || fail "no reason given: $err"
echo "dworpsim command line: ok"
