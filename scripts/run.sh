#!/usr/bin/env bash
# Builds the editor and starts it, on the archive given or, without one, on a small
# sample mission that the project's own command-line tool makes in build/sample.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
if [ $# -gt 0 ]; then
  exec build/bin/zaltro "$@"
fi

cli=build/bin/zaltro-cli

# A sample Descent 1 mission: three level entries, an encoded briefing and the mission
# file beside the archive. Made afresh each time, so it always opens unchanged.
sample=build/sample
rm -rf "$sample"
mkdir -p "$sample/parts"
for n in 1 2 3; do
  printf 'placeholder level %s\n' "$n" >"$sample/parts/level0$n.rdl"
done
printf '$S1\r\nWelcome, pilot.\r\nThis is the sample briefing of the Zaltro editor.\r\n' \
  >"$sample/parts/briefing.txt"
"$cli" txt2txb "$sample/parts/briefing.txt" "$sample/parts/briefing.txb"
"$cli" create "$sample/sample.hog" \
  "$sample/parts/level01.rdl" "$sample/parts/level02.rdl" "$sample/parts/level03.rdl" \
  "$sample/parts/briefing.txb"
printf '%s\r\n' \
  'name = Zaltro Sample Mission' \
  'type = normal' \
  'briefing = briefing' \
  'num_levels = 3' \
  'level01.rdl' 'level02.rdl' 'level03.rdl' \
  >"$sample/sample.msn"
exec build/bin/zaltro "$sample/sample.hog"
