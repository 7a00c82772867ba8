# Recordings made before any change to the rules, by the game and by the
# headless recorder: dworpsim --check must still end each one on the state
# the game wrote into its last line. A recording naming recorded_story.txt
# finds it here; one naming data/storymode.txt finds the build's data.
set -u
sim="$DWORP_BIN_DIR/dworpsim"
cd "$(dirname "$0")/recordings" || exit 1
failures=0
for recording in *.sim; do
  if out=$("$sim" --check "$recording" 2>&1); then
    echo "ok: $recording"
  else
    echo "FAIL: $recording: $out"
    failures=$((failures + 1))
  fi
done
exit $((failures > 0))
