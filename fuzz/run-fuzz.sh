#!/usr/bin/env bash
# Runs every fuzz target one after another for the given number of seconds
# each (default 300), niced, from a seed corpus made by dworp_fuzz_seeds and
# from the baked data.
#   fuzz/run-fuzz.sh [seconds] [target ...]
# Needs a build configured with CC=clang CXX=clang++ -DDWORP_FUZZ=ON in
# $DWORP_FUZZ_BUILD (default build-fuzz), with its data baked; scripts/fuzz
# makes one. Crash inputs land in $DWORP_FUZZ_BUILD/crashes/<target>/; copy
# them to fuzz/regressions/<target>/ (model readers: model_3ds, model_text go
# to tests/models/fuzz-regressions/<target>/), where the unit tests replay them;
# an online message input (net_message) becomes a case of the malformed-message
# table in tests/net/ProtocolTest.cpp.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${DWORP_FUZZ_BUILD:-$root/build-fuzz}"
seconds="${1:-300}"
shift || true
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(package bmp tga_file tga_stream jpeg_stream model_3ds model_text
  ini story score font_metrics wav replay net_message meet_message)

seeds="$build/seeds"
[ -d "$seeds/package" ] || "$build/bin/dworp_fuzz_seeds" "$seeds"
[ -d "$seeds/model_3ds" ] || "$build/bin/dworp_model_fuzz_seeds" "$seeds"
# The game reader targets start from the files the game ships with.
data="$build/bin/data"
if [ ! -d "$seeds/wav" ]; then
  mkdir -p "$seeds"/{ini,story,score,font_metrics,wav}
  cp "$data"/scenarios/*.ini "$seeds/ini/"
  cat > "$seeds/ini/dworp.ini" <<'INI'
[display]
width=800
height=600
bpp=32
freq=60
fullscreen=0
dworpdetail_sp=0
dworpdetail_mp=1
[audio]
music=1
[player1]
keyleft=37
keyleftN=Key : "Left"
keyinstadrop=0x0D
[player2]
keydrop=83
[game]
language=Deutsch
INI
  cp "$data/storymode.txt" "$seeds/story/"
  cp "$data/hiscore.dat" "$data/storyscore.dat" "$seeds/score/"
  cp "$data/font.fnt" "$data/font2.fnt" "$seeds/font_metrics/"
  cp "$data"/sounds/*.wav "$seeds/wav/"
fi

source "$root/scripts/sanitizer-env"
[ -d "$seeds/net_message" ] || "$build/bin/dworp_net_fuzz_seeds" "$seeds"
if [ ! -d "$seeds/meet_message" ]; then
  # Each of the meeting service's messages once, as the game and the service write them.
  mkdir -p "$seeds/meet_message"
  m='\x0f\xfeDM\x01'
  printf "${m}\x01" >"$seeds/meet_message/announce"
  printf "${m}\x02ACD479\x00\x78" >"$seeds/meet_message/code"
  printf "${m}\x03ACD479" >"$seeds/meet_message/lookup"
  printf "${m}\x04\x0b\x17\x00\x07\x1b\xde" >"$seeds/meet_message/peer"
  for t in 5 6 7 8 9; do printf "${m}\x0$t" >"$seeds/meet_message/type$t"; done
  printf 'ANDF-K6PY-WAGN' >"$seeds/meet_message/direct_code"
fi
status=0
for t in "${targets[@]}"; do
  corpus="$build/corpus/$t"
  crashes="$build/crashes/$t"
  mkdir -p "$corpus" "$crashes" "$root/fuzz/regressions/$t" "$seeds/$t"
  echo "== fuzz_$t for ${seconds}s"
  nice -n 15 "$build/bin/fuzz_$t" "$corpus" "$seeds/$t" "$root/fuzz/regressions/$t" \
    -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=16384 \
    -artifact_prefix="$crashes/" -print_final_stats=1 -close_fd_mask=2 || status=1
done
exit $status
