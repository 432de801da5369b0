#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build-fuzz/ and runs each of them (or only the
# ones named) for SECONDS (default 60), all at the same time. Seeds are made here; the corpus grows in
# build-fuzz/corpus/<target>, logs go to build-fuzz/logs/<target>.log and any input that
# breaks a property is kept as build-fuzz/findings/<target>-crash-*.
#
#   bash scripts/fuzz.sh 600
#   bash scripts/fuzz.sh 600 txb_roundtrip_fuzz
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
build=${ZALTRO_FUZZ_BUILD:-build-fuzz}
targets=(hog_reader_fuzz mvl_reader_fuzz mission_reader_fuzz txb_roundtrip_fuzz entry_view_fuzz texture_file_fuzz
         sound_file_fuzz hmp_fuzz font_fuzz anim_fuzz level_file_fuzz)
if [ $# -gt 1 ]; then targets=("${@:2}"); fi

bash scripts/install-deps.sh
flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DZALTRO_GUI=OFF -DZALTRO_TESTS=OFF -DZALTRO_FUZZ=ON \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" >/dev/null
cmake --build "$build" -j"$(nproc)" --target "${targets[@]}"
# Absolute from here on, whatever folder a target runs in.
build=$(cd "$build" && pwd)

seeds="$build/seeds"
rm -rf "$seeds"
mkdir -p "$seeds"/{hog_reader_fuzz,mvl_reader_fuzz,mission_reader_fuzz,txb_roundtrip_fuzz,entry_view_fuzz} "$build"/{logs,findings}
mkdir -p "$seeds"/{texture_file_fuzz,sound_file_fuzz,hmp_fuzz,font_fuzz,anim_fuzz,level_file_fuzz}

# A header: 13 name bytes (NUL-padded) and a 32-bit little-endian size.
header() {
  local name=$1 size=$2
  printf '%s' "$name" | head -c 13
  head -c $((13 - ${#name} < 0 ? 0 : 13 - ${#name})) /dev/zero
  printf "\\x$(printf %02x $((size & 255)))\\x$(printf %02x $(((size >> 8) & 255)))"
  printf "\\x$(printf %02x $(((size >> 16) & 255)))\\x$(printf %02x $(((size >> 24) & 255)))"
}
h=$seeds/hog_reader_fuzz
printf 'DHF' >"$h/empty"
{ printf 'DHF'; header LEVEL01.RDL 5; printf 'abcde'; header BRIEF.TXB 0; } >"$h/two"
{ printf 'DHF'; header THIRTEENCHARS 3; printf 'xyz'; header THIRTEENCHARS 1; printf 'q'; } >"$h/long-duplicate"
{ printf 'DHF'; header A.TXT 2; printf 'hi'; printf 'stray'; } >"$h/stray"
{ printf 'DHF'; header PAST.END 100; printf 'short'; } >"$h/past-end"
{ printf 'DHF'; header 'SP ACE.TXT' 1; printf '!'; header NEG.DAT -1; } >"$h/space-negative"
printf 'DH' >"$h/short"

v=$seeds/mvl_reader_fuzz
printf 'DMVL\0\0\0\0' >"$v/empty"
{ printf 'DMVL\x02\0\0\0'; header intro.mve 5; header RB9.MVE 3; printf 'abcdexyz'; } >"$v/two"
{ printf 'DMVL\x02\0\0\0'; header a.mve 2; header b.mve 100; printf 'aashort'; } >"$v/past-end"
{ printf 'DMVL\x01\0\0\0'; header neg.mve -1; } >"$v/negative"
{ printf 'DMVL\xff\xff\xff\xff'; header a.mve 1; } >"$v/huge-count"

m=$seeds/mission_reader_fuzz
# The first byte chooses the game (bit 0: Descent 2) and the edits made before a save.
printf '\x01name = Test Mission\r\ntype = normal\r\nbriefing = brief\r\nending = end\r\nnum_levels = 2\r\nlevel01.rl2\r\nlevel02.rl2\r\nnum_secrets = 1\r\nlevels1.rl2,1\r\n\r\nauthor = Someone\r\ndate = 01-02-1997\r\nnormal = yes\r\n' >"$m/full"
printf '\xffzname = Vertigo\ntype = anarchy ; comment\nnum_levels = 1.5\n\tlevelA.rl2 extra\r' >"$m/vertigo"
printf '\x0aname = Cut\nnum_levels = 3\nonly-one\n' >"$m/past-end"
printf '\x47name=S\r\nNUM_SECRETS=2\r\nsec,-1\r\nnocomma\r\nnum_levels = 1\r\na.rl2\r\n' >"$m/secrets"
printf '\x03!name = E\r\n!ham = e.ham\r\nnum_levels = 1\r\nl.rl2\r\n; kept\r\n' >"$m/directive"

t=$seeds/txb_roundtrip_fuzz
printf 'Hello\r\n' >"$t/hello"
printf 'a\r\nb\nc\rd' >"$t/mixed"
printf '\r\r\n\n' >"$t/blank-lines"
printf '$TUMBLER 1\r\n;comment\tTAB\x01\xff\r\n' >"$t/bytes"
printf 'no \x8f here' >"$t/unencodable"

v=$seeds/entry_view_fuzz
# A 2 x 1 PCX (8-bit RLE, palette at the end) and the start of an IFF ILBM.
{ printf '\x0a\x05\x01\x08\0\0\0\0\x01\0\0\0'; head -c 53 /dev/zero; printf '\x01\x02\0';
  head -c 60 /dev/zero; printf '\x01\x02\x0c'; head -c 768 /dev/zero; } >"$v/pcx"
{ printf 'FORM\0\0\0\x2eILBMBMHD\0\0\0\x14\0\x03\0\x02\0\0\0\0\x01\0\x01\0\0\0\x0a\x0b\0\x03\0\x02';
  printf 'BODY\0\0\0\x02\x00\xa0'; } >"$v/ilbm"
head -c 768 /dev/urandom >"$v/palette"
{ printf 'FORM\0\0\0\x3ePBM BMHD\0\0\0\x14\0\x03\0\x02\0\0\0\0\x08\0\x01\0\0\0\x0a\x0b\0\x03\0\x02';
  printf 'CMAP\0\0\0\x06\xff\0\0\0\xff\0BODY\0\0\0\x06\x03\0\x01\x01\0\xfd\x01'; } >"$v/pbm"

# A D2 PIG of a raw 2 x 1 bitmap and a 2 x 1 RLE one (8-bit rows: E2 05 E0), a POG of one
# replacement, and a D1 PIG with its directory at 0 and one sound.
x=$seeds/texture_file_fuzz
{ printf 'PPIG\x02\0\0\0\x02\0\0\0'; printf 'raw\0\0\0\0\0\0\x02\x01\0\0\x01\0\0\0\0';
  printf 'rle\0\0\0\0\0\x43\x02\x01\0\x08\x02\x02\0\0\0'; printf '\x07\x08\x08\0\0\0\x03\xe2\x05\xe0'; } >"$x/pig"
{ printf 'DPOG\x01\0\0\0\x01\0\0\0\x05\0'; printf 'raw\0\0\0\0\0\0\x02\x01\0\0\x01\0\0\0\0\x07\x08'; } >"$x/pog"
{ printf '\x01\0\0\0\x01\0\0\0'; printf 'raw\0\0\0\0\0\x80\x01\x01\0\x01\0\0\0\0';
  printf 'snd\0\0\0\0\0\x02\0\0\0\x02\0\0\0\0\x01\0\0'; head -c 259 /dev/urandom; } >"$x/d1"
s=$seeds/sound_file_fuzz
{ printf 'DSND\x01\0\0\0\x02\0\0\0'; printf 'one\0\0\0\0\0\x02\0\0\0\x02\0\0\0\0\0\0\0';
  printf 'two\0\0\0\0\0\x01\0\0\0\x01\0\0\0\x02\0\0\0\x80\x81\x82'; } >"$s/two"
# Two tracks: an end; a note on and off with a two-byte delta.
{ printf 'HMIMIDIP'; head -c 40 /dev/zero; printf '\x02\0\0\0\0\0\0\0\x78\0\0\0'; head -c 716 /dev/zero;
  printf '\0\0\0\0\x10\0\0\0\0\0\0\0\x80\xff\x2f\0';
  printf '\x01\0\0\0\x19\0\0\0\0\0\0\0\x80\x90\x3c\x64\x10\x81\x80\x3c\0\x80\xff\x2f\0'; } >"$seeds/hmp_fuzz/two"
# A mono 8 x 2 font of 'A' and 'B', and a proportional, kerned one.
{ printf 'PSFN\x20\0\0\0\x08\0\x02\0\0\0\x01\0\x41\x42\x01\0'; head -c 16 /dev/zero; printf '\x81\x40\xff\xff'; } >"$seeds/font_fuzz/mono"
{ printf 'PSFN\x27\0\0\0\x08\0\x01\0\x06\0\0\0\x41\x41\x01\0\x1e\0\0\0\0\0\0\0\x1c\0\0\0\x1f\0\0\0';
  printf '\x03\0\xa0AB\x01\xff'; } >"$seeds/font_fuzz/proportional"
# A 3 x 2 brush: a ByteRun1 first frame and one delta (skip, literal, repeat).
{ printf 'FORM\0\0\0\x7eANIMFORM\0\0\0\x3aPBM BMHD\0\0\0\x14\0\x03\0\x02\0\0\0\0\x08\0\x01';
  head -c 9 /dev/zero; printf 'CMAP\0\0\0\x06\x01\x02\x03\x04\x05\x06BODY\0\0\0\x07\x03\x01\x02\x03\0\xfd\x05\0';
  printf 'FORM\0\0\0\x3aPBM ANHD\0\0\0\x18'; head -c 24 /dev/zero;
  printf 'DLTA\0\0\0\x0a\0\0\0\x04\x01\x83\x01\0\x03\x06'; } >"$seeds/anim_fuzz/brush"
l=$seeds/level_file_fuzz
# A Descent 1 level of one cube: header, mine (8 vertices, 1 segment, 6 textured sides),
# game data 0x6705 version 25 with no object; then a POG, an HXM and a song list.
{ printf 'LVLP\x01\0\0\0\x14\0\0\0\xe1\0\0\0\xff\xff\xff\xff'
  printf '\0\x08\0\x01\0'; head -c 96 /dev/zero; printf '\0\0\0\x01\0\x02\0\x03\0\x04\0\x05\0\x06\0\x07\0'
  printf '\0\x01\0'; for s in 1 2 3 4 5 6; do printf '\x0a\0'; head -c 12 /dev/zero; done
  printf '\x05\x67\x19\0'; head -c 31 /dev/zero; printf '\xff\xff\xff\xff'; head -c 64 /dev/zero
  printf '\x2a\0\0\0'; head -c 12 /dev/zero; printf 'Cube\n\0\0'; } >"$l/cube"
{ printf 'DPOG\x01\0\0\0\x02\0\0\0\x05\0\x40\x0b'; head -c 36 /dev/zero; printf 'ab'; } >"$l/pog"
{ printf 'HMX!\x01\0\0\0\x01\0\0\0\x0f\x27\0\0'; head -c 480 /dev/zero; } >"$l/hxm"
printf 'descent.hmp\r\nbriefing.hmp\r\nfortycharacters_of_song_name_in_one.hmp\r\nnodot\r\n!Rebirth.secret s.ogg\r\n' >"$l/songs"
printf '$ZBRIEF01.PCX\n$Bguy\n$Ra\n;$Zhidden.pcx\n' >"$l/briefing"

export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
status=0
pids=()
for target in "${targets[@]}"; do
  corpus="$build/corpus/$target"
  mkdir -p "$corpus"
  "$build/bin/$target" "$corpus" "$seeds/$target" \
    -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
    -print_final_stats=1 -artifact_prefix="$build/findings/$target-" \
    >"$build/logs/$target.log" 2>&1 &
  pids+=($!)
done
for i in "${!targets[@]}"; do
  target=${targets[$i]}
  if wait "${pids[$i]}"; then
    result="no finding"
  else
    result="FINDING (see $build/logs/$target.log)"
    status=1
  fi
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$build/logs/$target.log" | grep -o '[0-9]*$' || true)
  cover=$(grep -o 'cov: [0-9]*' "$build/logs/$target.log" | tail -1 || true)
  printf '%-22s %6ss  %10s runs  %-10s %s\n' "$target" "$seconds" "${runs:-?}" "${cover:-}" "$result"
done
ls "$build/findings" | sed 's/^/  kept: /'
exit $status
