#!/usr/bin/env bash
# Measures zaltro-cli and the editor against the least a tool can do and against other
# tools, on synthetic data made here in a temporary folder. In every row the commands run
# in turn, run after run (one warm-up, then --runs timed runs each, 5 by default); the
# table shows medians and the ratio of ours to each other command.
#
#   bash scripts/bench.sh [--quick] [--runs N] [--rows REGEX]
#
# --quick makes every size ten times smaller (a run of a few seconds).
# --rows measures only the rows whose title matches REGEX (an extended regex), e.g.
#   --rows 'editor|growth' or --rows '^create from'.
# ZALTRO_BENCH_BUILD names the build folder (default build-bench; a Release build),
# ZALTRO_JOBS how many jobs build it at once (default: one per processor).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

quick=0
runs=5
only=''
while [ $# -gt 0 ]; do
  case $1 in
    --quick) quick=1 ;;
    --runs) runs=$2; shift ;;
    --rows) only=$2; shift ;;
    -h | --help) sed -n '2,13p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "usage: scripts/bench.sh [--quick] [--runs N] [--rows REGEX]" >&2; exit 2 ;;
  esac
  shift
done
[ "$runs" -ge 1 ] 2>/dev/null || { echo "--runs needs a number" >&2; exit 2; }

if [ $quick -eq 1 ]; then div=10; else div=1; fi
list_counts=($((30000 / div)) $((100000 / div)))
entry_max=512                       # entries of 0..511 bytes in the listed archives
create_files=$((4096 / div))        # files of 256 KiB: 1 GiB, or a tenth of it
file_size=262144
sort_count=$((100000 / div))
small_files=$((100000 / div))       # one-byte files for create
add_base=$((300000 / div))          # an archive that many small files are added to
add_files=$((10000 / div))
listed_files=$((300000 / div))      # one-byte files that create takes from a list (-T)
editor_counts=($((30000 / div)) $((300000 / div)))  # the editor: growth over ten times the entries
pig_bitmaps=$((2600 / div))         # a PIG as large as the game's own
text_size=$((10000000 / div))       # the TXB conversions: a text of 10 MB

# ---- build -------------------------------------------------------------------------------
bash scripts/install-deps.sh
build=${ZALTRO_BENCH_BUILD:-build-bench}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DZALTRO_TESTS=OFF -DZALTRO_BENCH=ON >/dev/null
targets=(zaltro-cli zaltro_companion header_scan make_data physfs_list extract_floor)
gui=0  # the editor's rows, when the build has the editor
if grep -q '^ZALTRO_GUI:BOOL=ON' "$build/CMakeCache.txt"; then gui=1 targets+=(editor_open editor_filter editor_order viewer_open); fi
cmake --build "$build" -j"${ZALTRO_JOBS:-$(nproc)}" --target "${targets[@]}" >/dev/null
bin=$root/$build/bin

tmp=$(mktemp -d "${TMPDIR:-/tmp}/zaltro-bench-XXXXXX")
trap 'rm -rf "$tmp"' EXIT
# The editor keeps its settings and desktop registration under these.
export HOME=$tmp/home XDG_CONFIG_HOME=$tmp/home/config XDG_DATA_HOME=$tmp/home/data
export XDG_RUNTIME_DIR=$tmp/home/run QT_QPA_PLATFORM=offscreen
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

# ---- data --------------------------------------------------------------------------------
echo "Making data in $tmp ..." >&2
for n in $(printf '%s\n' "${list_counts[@]}" "$sort_count" "${editor_counts[@]}" "$add_base" | sort -u); do
  "$bin/make_data" hog "$tmp/list-$n.hog" "$n" "$entry_max"
done
mkdir -p "$tmp/files"
"$bin/make_data" files "$tmp/files" "$create_files" "$file_size"
files=("$tmp"/files/*.dat)
mkdir -p "$tmp/small"
"$bin/make_data" files "$tmp/small" "$small_files" 1
"$bin/make_data" file "$tmp/EXTRA.DAT" "$file_size"
mkdir -p "$tmp/listed"
"$bin/make_data" files "$tmp/listed" "$listed_files" 1
# A mission of 30 levels of 1 MiB each (a tenth with --quick), its .mn2 beside it.
"$bin/make_data" mission "$tmp/levels.hog" 30 $((1048576 / div))
ls "$tmp/listed" >"$tmp/listed.names"
# A movie library of as many entries as the first list row, and the names of as many small
# files as an add takes, for a movie library made of them.
"$bin/make_data" mvl "$tmp/list.mvl" "${list_counts[0]}" "$entry_max"
ls "$tmp/small" | sed -n "1,${add_files}p" >"$tmp/movies.names"
"$bin/make_data" text "$tmp/text.txt" "$text_size"
"$bin/zaltro-cli" txt2txb "$tmp/text.txt" "$tmp/text.txb"
"$bin/zaltro-cli" create "$tmp/big.hog" "${files[@]}" >/dev/null
mkdir -p "$tmp/raw"
"$bin/make_data" pig "$tmp/pig.hog" "$tmp/raw" "$pig_bitmaps"
raws=("$tmp"/raw/*.rgb)
printf 'name = Benchmark\r\ntype = normal\r\nnum_levels = 1\r\nLEVEL01.RDL\r\n' >"$tmp/pig.mn2"
# The editor's anchor: an archive of one entry. A mission file beside the editor's
# archives, as an add-on has one.
"$bin/make_data" hog "$tmp/list-1.hog" 1 "$entry_max"
for n in 1 "${editor_counts[@]}"; do
  printf 'name = Benchmark\r\ntype = normal\r\nnum_levels = 1\r\nLEVEL01.RDL\r\n' >"$tmp/list-$n.mn2"
done

# ---- timing ------------------------------------------------------------------------------
now() { local t=$EPOCHREALTIME; echo "${t//[.,]/}"; }  # microseconds

# Runs a command (a function below) once, output discarded; prints microseconds. A prep_
# function of the same name, when there is one, runs first and is not timed.
timed() {
  local fn=$1 t0 t1
  if declare -F "prep_$fn" >/dev/null; then "prep_$fn"; fi
  t0=$(now)
  if ! "$fn" >/dev/null 2>"$tmp/stderr"; then
    echo "bench: $fn failed:" >&2
    cat "$tmp/stderr" >&2
    exit 1
  fi
  t1=$(now)
  echo $((t1 - t0))
}

median() { printf '%s\n' "$@" | sort -n | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR + 1) / 2] : int((a[NR / 2] + a[NR / 2 + 1]) / 2)}'; }
group() { echo "$1" | sed ':a;s/\B[0-9]\{3\}\>/,&/;ta'; }  # 100000 -> 100,000
ms() { awk -v us="$1" 'BEGIN {printf "%.1f", us / 1000}'; }

# wanted TITLE: whether --rows lets this row be measured
wanted() { [ -z "$only" ] || [[ $1 =~ $only ]]; }

table=()
declare -A med=()  # median microseconds of each command measured, for the growth rows
# row TITLE OURS_LABEL OURS_FN [LABEL FN TARGET]...   (TARGET: "<= 1.5", "< 10" or "-")
row() {
  local title=$1 ours_label=$2 ours=$3
  wanted "$title" || return 0
  shift 3
  local labels=() fns=() goals=()
  while [ $# -gt 0 ]; do labels+=("$1"); fns+=("$2"); goals+=("$3"); shift 3; done
  echo "  $title" >&2
  local all=("$ours" "${fns[@]}") fn r
  declare -A times=()
  for fn in "${all[@]}"; do timed "$fn" >/dev/null || exit 1; done  # warm-up
  local t
  for ((r = 0; r < runs; ++r)); do
    for fn in "${all[@]}"; do
      t=$(timed "$fn") || exit 1
      times[$fn]+=" $t"
    done
  done
  local our_med other_med i
  # shellcheck disable=SC2086
  our_med=$(median ${times[$ours]})
  med[$ours]=$our_med
  for i in "${!fns[@]}"; do
    # shellcheck disable=SC2086
    other_med=$(median ${times[${fns[$i]}]})
    med[${fns[$i]}]=$other_med
    table_line "$title" "$ours_label" "$our_med" "${labels[$i]}" "$other_med" "${goals[$i]}"
  done
}

# table_line TITLE OURS_LABEL OURS_US LABEL OTHER_US TARGET: one line of the table, with
# the ratio of the two and whether it meets TARGET.
table_line() {
  local ratio met
  ratio=$(awk -v a="$3" -v b="$5" 'BEGIN {printf "%.2f", (b > 0) ? a / b : 0}')
  # A goal in seconds ("<= 1 s") is the time of ours itself; any other, the ratio.
  met=$(awk -v r="$ratio" -v g="$6" -v t="$3" 'BEGIN {
    split(g, p, " "); if (p[3] == "s") r = t / 1e6;
    if (p[1] == "<=") print (r <= p[2]) ? "yes" : "NO";
    else if (p[1] == "<") print (r < p[2]) ? "yes" : "NO"; else print "-" }')
  table+=("| $1 | $2 | $(ms "$3") | $4 | $(ms "$5") | $ratio | $6 | $met |")
}

# Commands. Each is one function so that redirections and preparation stay out of the timing.
for n in "${list_counts[@]}" "$sort_count"; do
  eval "cli_list_$n() { \"\$bin/zaltro-cli\" list \"\$tmp/list-$n.hog\"; }"
  eval "scan_$n() { \"\$bin/header_scan\" \"\$tmp/list-$n.hog\"; }"
  eval "physfs_$n() { \"\$bin/physfs_list\" \"\$tmp/list-$n.hog\"; }"
  eval "blocks_$n() { \"\$bin/header_scan\" --blocks \"\$tmp/list-$n.hog\"; }"
done
cli_list_mvl() { "$bin/zaltro-cli" list "$tmp/list.mvl"; }
blocks_mvl() { "$bin/header_scan" --blocks "$tmp/list.mvl"; }
prep_cli_create_mvl() { rm -f "$tmp/movies.mvl" "$tmp/movies.BAK"; sync; }
cli_create_mvl() { "$bin/zaltro-cli" create "$tmp/movies.mvl" -C "$tmp/small" -T "$tmp/movies.names"; }
prep_tar_create_mvl() { rm -f "$tmp/movies.tar"; sync; }
tar_create_mvl() { tar -cf "$tmp/movies.tar" -C "$tmp/small" -T "$tmp/movies.names"; }
# One entry removed or renamed, or all sorted, in an archive of small entries: the save
# rewrites it, which a durable copy of the archive bounds.
edit=$tmp/list-$sort_count.hog
# A hundred thousand names are more than the usual limit of a command line (a quarter of
# the stack): the commands that take them get a larger stack.
prep_cli_create_small() { rm -f "$tmp/small.hog" "$tmp/small.BAK"; sync; }
cli_create_small() { (ulimit -s 262144 && cd "$tmp/small" && exec "$bin/zaltro-cli" create "$tmp/small.hog" ./*.dat); }
prep_tar_create_small() { rm -f "$tmp/small.tar"; sync; }
tar_create_small() { tar -cf "$tmp/small.tar" -C "$tmp/small" .; }
# Names from a list, as many as no command line holds: both take them from a folder (-C).
prep_cli_create_listed() { rm -f "$tmp/listed.hog" "$tmp/listed.BAK"; sync; }
cli_create_listed() { "$bin/zaltro-cli" create "$tmp/listed.hog" -C "$tmp/listed" -T "$tmp/listed.names"; }
prep_tar_create_listed() { rm -f "$tmp/listed.tar"; sync; }
tar_create_listed() { tar -cf "$tmp/listed.tar" -C "$tmp/listed" -T "$tmp/listed.names"; }
add_inputs=("$tmp"/small/*.dat)
add_inputs=("${add_inputs[@]:0:$add_files}")
prep_cli_add_many() { cp "$tmp/list-$add_base.hog" "$tmp/many.hog"; rm -f "$tmp/many.BAK"; sync; }
cli_add_many() { "$bin/zaltro-cli" add "$tmp/many.hog" "${add_inputs[@]}"; }
# The bytes such an add writes, as plainly as they can be written.
prep_cat_add_many() { rm -f "$tmp/many.cat"; sync; }
cat_add_many() { cat "$tmp/list-$add_base.hog" "${add_inputs[@]}" >"$tmp/many.cat" && sync "$tmp/many.cat"; }
eval "cli_list_big() { \"\$bin/zaltro-cli\" list \"\$tmp/list-$add_base.hog\"; }"
eval "blocks_big() { \"\$bin/header_scan\" --blocks \"\$tmp/list-$add_base.hog\"; }"
eval "scan_big() { \"\$bin/header_scan\" \"\$tmp/list-$add_base.hog\"; }"
# check's findings make exit code 1, which is no failure here.
for n in "${list_counts[0]}" "$sort_count" "$add_base"; do
  eval "cli_check_$n() { \"\$bin/zaltro-cli\" check \"\$tmp/list-$n.hog\" || [ \$? -eq 1 ]; }"
  eval "scan_check_$n() { \"\$bin/header_scan\" \"\$tmp/list-$n.hog\"; }"
done
# Every level of a mission read as the game reads it, against reading the same bytes.
cli_check_levels() { "$bin/zaltro-cli" check "$tmp/levels.hog" || [ $? -eq 1 ]; }
cat_levels() { cat "$tmp/levels.hog"; }
prep_cli_remove_big() { cp "$tmp/big.hog" "$tmp/bigedit.hog"; rm -f "$tmp/bigedit.BAK"; sync; }
cli_remove_big() { "$bin/zaltro-cli" remove "$tmp/bigedit.hog" "$big_first"; }
# Every entry of the 300,000 into an empty folder; the folder is made anew, untimed.
prep_cli_extract_all() { rm -rf "$tmp/out-x"; mkdir "$tmp/out-x"; sync; }
cli_extract_all() { "$bin/zaltro-cli" extract "$tmp/list-$add_base.hog" -C "$tmp/out-x"; }
prep_floor_extract_all() { rm -rf "$tmp/out-x"; mkdir "$tmp/out-x"; sync; }
floor_extract_all() { "$bin/extract_floor" "$tmp/list-$add_base.hog" "$tmp/out-x"; }
first_entry=$("$bin/header_scan" "$edit" | awk -F "\t" 'NR == 1 { print $1 }')
big_first=$("$bin/header_scan" "$tmp/big.hog" | awk -F "\t" 'NR == 1 { print $1 }')
prep_cli_remove() { cp "$edit" "$tmp/edit.hog"; rm -f "$tmp/edit.BAK"; sync; }
cli_remove() { "$bin/zaltro-cli" remove "$tmp/edit.hog" "$first_entry"; }
prep_cli_rename() { cp "$edit" "$tmp/edit.hog"; rm -f "$tmp/edit.BAK"; sync; }
cli_rename() { "$bin/zaltro-cli" rename "$tmp/edit.hog" "$first_entry" RENAMED.DAT; }
prep_cp_edit() { rm -f "$tmp/edit.copy"; sync; }
cp_edit() { cp "$edit" "$tmp/edit.copy" && sync "$tmp/edit.copy"; }
# Rows that write a gigabyte start from a clean page cache: what the last run left dirty is
# written out first (sync), untimed, so that no run pays for another's write-back.
prep_cli_create() { rm -f "$tmp/out.hog" "$tmp/out.BAK"; sync; }
cli_create() { "$bin/zaltro-cli" create "$tmp/out.hog" "${files[@]}"; }
prep_cat_create() { rm -f "$tmp/out.cat"; sync; }
cat_create() { cat "${files[@]}" >"$tmp/out.cat"; }
# A save syncs the new archive before it takes the archive's name, so that a power cut
# cannot leave a cut-off file there: the same copy made as durable is the fair anchor.
prep_cat_create_sync() { rm -f "$tmp/out.cat"; sync; }
cat_create_sync() { cat "${files[@]}" >"$tmp/out.cat" && sync "$tmp/out.cat"; }
# The same copy, but three bytes into the output as an archive's data lies (every entry's
# data starts at 3 + 17 per header + the sizes before it, never on a page boundary).
prep_cat_shifted() { rm -f "$tmp/out.cat"; sync; }
cat_shifted() { { printf 'DHF'; cat "${files[@]}"; } >"$tmp/out.cat"; }
prep_tar_create() { rm -f "$tmp/out.tar"; sync; }
tar_create() { tar -cf "$tmp/out.tar" -C "$tmp/files" .; }
prep_cli_add() { rm -f "$tmp/big.BAK"; sync; }
cli_add() { "$bin/zaltro-cli" add "$tmp/big.hog" "$tmp/EXTRA.DAT"; }
prep_cp_archive() { rm -f "$tmp/copy.hog"; sync; }
cp_archive() { cp "$tmp/big.hog" "$tmp/copy.hog"; }
prep_cp_archive_sync() { rm -f "$tmp/copy.hog"; sync; }
cp_archive_sync() { cp "$tmp/big.hog" "$tmp/copy.hog" && sync "$tmp/copy.hog"; }
# A sync on ext4 waits for whatever else is waiting to be written, so every row that
# syncs starts with nothing of the row before left to write (untimed).
prep_cli_sort() { cp "$tmp/list-$sort_count.hog" "$tmp/sort.hog"; rm -f "$tmp/sort.BAK"; sync; }
cli_sort() { "$bin/zaltro-cli" sort "$tmp/sort.hog" --by type; }
prep_cli_sort_name() { prep_cli_sort; }
cli_sort_name() { "$bin/zaltro-cli" sort "$tmp/sort.hog" --by name; }
# The same on the archive of 300,000 small entries, whose save takes them in an order far
# from the old one: the growth from 100,000 shows whether the save stays linear.
prep_cli_sort_big() { cp "$tmp/list-$add_base.hog" "$tmp/sortbig.hog"; rm -f "$tmp/sortbig.BAK"; sync; }
cli_sort_big() { "$bin/zaltro-cli" sort "$tmp/sortbig.hog" --by type; }
prep_cp_big() { rm -f "$tmp/big.copy"; sync; }
cp_big() { cp "$tmp/list-$add_base.hog" "$tmp/big.copy" && sync "$tmp/big.copy"; }
# A third of the entries (the types that start with R or T: 4 of the 12) by one pattern.
remove_pattern='*.[RT]*'
prep_cli_remove_many() { cp "$tmp/list-$add_base.hog" "$tmp/many.hog"; rm -f "$tmp/many.BAK"; sync; }
cli_remove_many() { "$bin/zaltro-cli" remove "$tmp/many.hog" "$remove_pattern"; }
prep_cli_add_one_big() { cp "$tmp/list-$add_base.hog" "$tmp/many.hog"; rm -f "$tmp/many.BAK"; sync; }
cli_add_one_big() { "$bin/zaltro-cli" add "$tmp/many.hog" "$tmp/small/f00000.dat"; }
# The TXB conversions against a durable copy of their input (the companion syncs its output).
prep_cli_txt2txb() { rm -f "$tmp/conv.txb"; sync; }
cli_txt2txb() { "$bin/zaltro-cli" txt2txb "$tmp/text.txt" "$tmp/conv.txb"; }
prep_cli_txb2txt() { rm -f "$tmp/conv.txt"; sync; }
cli_txb2txt() { "$bin/zaltro-cli" txb2txt "$tmp/text.txb" "$tmp/conv.txt"; }
prep_cat_text() { rm -f "$tmp/text.copy"; sync; }
cat_text() { cat "$tmp/text.txt" >"$tmp/text.copy" && sync "$tmp/text.copy"; }
prep_cat_txb() { rm -f "$tmp/text.copy"; sync; }
cat_txb() { cat "$tmp/text.txb" >"$tmp/text.copy" && sync "$tmp/text.copy"; }
for n in 1 "${editor_counts[@]}"; do
  eval "scan_editor_$n() { \"\$bin/header_scan\" \"\$tmp/list-$n.hog\"; }"
  eval "blocks_editor_$n() { \"\$bin/header_scan\" --blocks \"\$tmp/list-$n.hog\"; }"
done
# editor_open_us N: the editor's open of the archive of N entries, in microseconds from
# the launch of the process until the list is laid out and painted, as editor_open tells
# it (the close after it is no part of the open). The launch is taken as timed takes it.
editor_open_us() {
  local t0 rows us
  t0=$(now)
  if ! "$bin/editor_open" "$tmp/list-$1.hog" "$t0" >"$tmp/open" 2>"$tmp/stderr"; then
    echo "bench: editor_open of $1 entries failed:" >&2
    cat "$tmp/stderr" >&2
    exit 1
  fi
  read -r rows us <"$tmp/open"
  [ "$rows" = "$1" ] || { echo "bench: editor_open showed $rows rows of $1" >&2; exit 1; }
  echo "$us"
}

echo "Measuring ($runs runs each) ..." >&2
for n in "${list_counts[@]}"; do
  row "list $(group "$n") entries" "zaltro-cli list" "cli_list_$n" \
    "(a) header_scan" "scan_$n" "<= 1.5" \
    "(a) header_scan --blocks" "blocks_$n" "<= 1.5" \
    "(b) PhysicsFS mount + stat" "physfs_$n" "-"
done
mib=$((create_files * file_size / 1048576))
row "create $mib MiB from $(group "$create_files") files of 256 KiB" "zaltro-cli create" cli_create \
  "cat, then sync of the output" cat_create_sync "<= 1.2" \
  "cat" cat_create "-" \
  "cat, 3 bytes into the output" cat_shifted "-" \
  "tar -cf" tar_create "-"
row "remove the first entry of a $mib MiB archive" "zaltro-cli remove" cli_remove_big \
  "cp of the archive, then sync of the copy" cp_archive_sync "<= 1.2"
row "add one file to a $mib MiB archive" "zaltro-cli add" cli_add \
  "cp of the archive, then sync of the copy" cp_archive_sync "<= 1.3" \
  "cp of the archive" cp_archive "-"
# The editor's open of N entries, from the launch of the process until the list is laid
# out, against the floors as whole processes. Whatever the archive, the editor first loads
# Qt's libraries, starts Qt and builds its window (some 25 to 35 ms, which the C floors do
# not have): so an archive of one entry, opened run by run beside the large one, is the
# anchor, and "beyond start-up" is each side's time for N entries less its own time for one
# (medians of the differences run by run). The goals are set at 300,000 entries; at 30,000
# the start-up outweighs the headers, and the row is there for the growth.
open_row() {
  local n=$1 title r fn big=() one=() scan=() blocks=() blocks1=() beyond=() floor=() ours goal="-" t
  title="open $(group "$n") entries in the editor"
  wanted "$title" || return 0
  echo "  $title" >&2
  editor_open_us "$n" >/dev/null || exit 1  # warm-up
  editor_open_us 1 >/dev/null || exit 1
  for fn in "scan_editor_$n" "blocks_editor_$n" blocks_editor_1; do timed "$fn" >/dev/null || exit 1; done
  for ((r = 0; r < runs; ++r)); do
    t=$(editor_open_us "$n") || exit 1; big+=("$t")
    t=$(editor_open_us 1) || exit 1; one+=("$t")
    t=$(timed "scan_editor_$n") || exit 1; scan+=("$t")
    t=$(timed "blocks_editor_$n") || exit 1; blocks+=("$t")
    t=$(timed blocks_editor_1) || exit 1; blocks1+=("$t")
  done
  ours=$(median "${big[@]}")
  med[editor_open_$n]=$ours
  [ "$n" = "${editor_counts[1]}" ] && goal="<= 2"
  table_line "$title" "editor (offscreen), launch to list" "$ours" "(a) header_scan" "$(median "${scan[@]}")" "$goal"
  table_line "$title" "editor (offscreen), launch to list" "$ours" "(a) header_scan --blocks" "$(median "${blocks[@]}")" "-"
  table_line "$title" "editor (offscreen), an archive of 1 entry" "$(median "${one[@]}")" "(a) header_scan --blocks, 1 entry" "$(median "${blocks1[@]}")" "-"
  for ((r = 0; r < runs; ++r)); do
    beyond+=($((big[r] - one[r])))
    floor+=($((blocks[r] - blocks1[r])))
  done
  [ "$n" = "${editor_counts[1]}" ] && goal="<= 1.5"
  table_line "$title, beyond start-up" "editor: $(group "$n") entries less 1" "$(median "${beyond[@]}")" \
    "(a) header_scan --blocks: $(group "$n") less 1" "$(median "${floor[@]}")" "$goal"
}
if [ $gui -eq 1 ]; then
  for n in "${editor_counts[@]}"; do open_row "$n"; done
fi
row "sort $(group "$sort_count") entries by type" "zaltro-cli sort" cli_sort \
  "(a) header_scan" "scan_$sort_count" "< 5" \
  "cp of the archive, then sync of the copy" cp_edit "<= 2"
row "sort $(group "$sort_count") entries by name" "zaltro-cli sort" cli_sort_name \
  "cp of the archive, then sync of the copy" cp_edit "<= 2"
row "sort $(group "$add_base") entries by type" "zaltro-cli sort" cli_sort_big \
  "cp of the archive, then sync of the copy" cp_big "<= 2"
row "remove a third of $(group "$add_base") small entries by one pattern" "zaltro-cli remove" cli_remove_many \
  "cp of the archive, then sync of the copy" cp_big "<= 3"
row "add one file to $(group "$add_base") small entries" "zaltro-cli add" cli_add_one_big \
  "cp of the archive, then sync of the copy" cp_big "<= 1.3"
row "txt2txb of a text of $(group "$text_size") bytes" "zaltro-cli txt2txb" cli_txt2txb \
  "cat, then sync of the output" cat_text "<= 1.5"
row "txb2txt of a TXB of $(group "$text_size") bytes" "zaltro-cli txb2txt" cli_txb2txt \
  "cat, then sync of the output" cat_txb "<= 1.5"
row "list $(group "$add_base") entries" "zaltro-cli list" cli_list_big \
  "(a) header_scan" scan_big "<= 1.5" \
  "(a) header_scan --blocks" blocks_big "<= 1.5"
row "create from $(group "$small_files") one-byte files" "zaltro-cli create" cli_create_small \
  "tar -cf" tar_create_small "<= 1.5"
row "create -T of $(group "$listed_files") files" "zaltro-cli create -T" cli_create_listed \
  "tar -cf -T" tar_create_listed "<= 1.5"
row "list $(group "${list_counts[0]}") entries of a movie library" "zaltro-cli list" cli_list_mvl \
  "(a) header_scan --blocks" blocks_mvl "<= 1.5"
row "create a movie library of $(group "$add_files") files (-T)" "zaltro-cli create -T" cli_create_mvl \
  "tar -cf -T" tar_create_mvl "<= 1.5"
row "add $(group "$add_files") small files to $(group "$add_base") entries" "zaltro-cli add" cli_add_many \
  "cat of the archive and the files, then sync" cat_add_many "<= 2"
row "extract all of $(group "$add_base") entries" "zaltro-cli extract" cli_extract_all \
  "extract_floor" floor_extract_all "<= 1.15"
# The 300,000 files it leaves, and their write-back, are not the next rows' to pay for.
rm -rf "$tmp/out-x" && sync
for n in "${list_counts[0]}" "$sort_count" "$add_base"; do
  beside=""  # the editor's archives have a mission file beside them, which check reads too
  [ -f "$tmp/list-$n.mn2" ] && beside=" and the mission beside"
  row "check $(group "$n") entries$beside" "zaltro-cli check" "cli_check_$n" \
    "(a) header_scan" "scan_check_$n" "<= 1.5"
done
row "check a mission of 30 levels of $([ $div -eq 1 ] && echo "1 MiB" || echo "$((1024 / div)) KiB") each" "zaltro-cli check" cli_check_levels \
  "cat of the archive" cat_levels "<= 1 s"
row "remove one of $(group "$sort_count") small entries" "zaltro-cli remove" cli_remove \
  "cp of the archive, then sync of the copy" cp_edit "<= 2"
row "rename one of $(group "$sort_count") small entries" "zaltro-cli rename" cli_rename \
  "cp of the archive, then sync of the copy" cp_edit "<= 2"

# Every bitmap of the PIG as a PNG: ours through the palette, ImageMagick's convert from
# the same pixels as raw RGB, in one process each (convert reads them all, then writes one
# PNG each).
magick=$(command -v convert-im6.q16 || command -v magick || echo /usr/bin/convert)
prep_cli_export_png() { rm -rf "$tmp/png-z"; mkdir "$tmp/png-z"; }
cli_export_png() { "$bin/zaltro-cli" export --as png -C "$tmp/png-z" "$tmp/pig.hog" GROUPA.PIG; }
prep_convert_png() { rm -rf "$tmp/png-c"; mkdir "$tmp/png-c"; }
convert_png() { "$magick" -size 64x64 -depth 8 "${raws[@]/#/rgb:}" +adjoin "$tmp/png-c/%05d.png"; }

# An editor row: PROGRAM (editor_filter, editor_order) run on the archive of N entries,
# each run printing its slowest step first; the median of those against a limit.
# slowest_row TITLE PROGRAM N KEY WHAT LIMIT_US LIMIT_TEXT
slowest_row() {
  local title=$1 program=$2 n=$3 key=$4 what=$5 limit=$6 limit_text=$7 worst=() slowest us ratio met
  wanted "$title" || return 0
  echo "  $title" >&2
  for ((r = 0; r < runs; ++r)); do
    read -r slowest _ <<<"$("$bin/$program" "$tmp/list-$n.hog")"
    worst+=("$slowest")
  done
  # shellcheck disable=SC2086
  us=$(median ${worst[*]})
  med[$key]=$us
  ratio=$(awk -v a="$us" -v b="$limit" 'BEGIN {printf "%.2f", a / b}')
  met=$(awk -v r="$ratio" 'BEGIN {print (r <= 1) ? "yes" : "NO"}')
  table+=("| $title | $what | $(ms "$us") | $limit_text | $(ms "$limit") | $ratio | <= 1 | $met |")
}
if [ $gui -eq 1 ]; then
  # The filter box, typed into key by key with the archive open and the columns shown: the
  # slowest key, from its press until the list is painted again, against 50 ms (well below
  # a pause a user sees).
  for n in "${editor_counts[@]}"; do
    slowest_row "filter $(group "$n") entries as you type, columns shown" editor_filter "$n" \
      "filter_$n" "slowest key, press to repaint" 50000 "the longest a key may take"
  done
  # The view ordered by a click on each column header: the slowest click, against 150 ms.
  n=${editor_counts[1]}
  slowest_row "order the view of $(group "$n") entries by a column" editor_order "$n" \
    "order_$n" "slowest header click, press to repaint" 150000 "the longest a click may take"
fi

row "export --as png of $(group "$pig_bitmaps") bitmaps of a PIG" "zaltro-cli export --as png" cli_export_png \
  "convert (ImageMagick) from raw RGB" convert_png "<= 2"

# A PIG in the viewer: until its list shows (at most 300 ms), until every thumbnail is in,
# and the longest the window went without taking an event meanwhile (at most 50 ms).
title="open a PIG of $(group "$pig_bitmaps") bitmaps in the viewer"
if [ $gui -eq 1 ] && wanted "$title"; then
  echo "  $title" >&2
  lists=() fills=() stalls=()
  for ((r = 0; r < runs; ++r)); do
    read -r l f s <<<"$("$bin/viewer_open" "$tmp/pig.hog")"
    lists+=("$l") fills+=("$f") stalls+=("$s")
  done
  # shellcheck disable=SC2086
  l=$(median ${lists[*]}) f=$(median ${fills[*]}) s=$(median ${stalls[*]})
  for part in "until its list shows:$l:300000" "until every thumbnail is in:$f:-" "longest wait for an event:$s:50000"; do
    IFS=: read -r what t goal <<<"$part"
    if [ "$goal" = - ]; then
      table+=("| $title | $what | $(ms "$t") | - | - | - | - | - |")
    else
      ratio=$(awk -v a="$t" -v b="$goal" 'BEGIN {printf "%.2f", a / b}')
      met=$(awk -v r="$ratio" 'BEGIN {print (r <= 1) ? "yes" : "NO"}')
      table+=("| $title | $what | $(ms "$t") | the most it may take | $(ms "$goal") | $ratio | <= 1 | $met |")
    fi
  done
fi

# Growth: the same command on N times the entries may take at most 1.2 N times as long
# (twelve times for ten times the entries).
# growth TITLE SMALL_FN LARGE_FN SMALL_COUNT LARGE_COUNT
growth() {
  local small=${med[$2]:-} large=${med[$3]:-}
  [ -n "$small" ] && [ -n "$large" ] || return 0  # one of the two rows was not measured
  local ratio met limit
  limit=$(awk -v a="$5" -v b="$4" 'BEGIN {printf "%g", 1.2 * a / b}')
  ratio=$(awk -v a="$large" -v b="$small" 'BEGIN {printf "%.2f", (b > 0) ? a / b : 0}')
  met=$(awk -v r="$ratio" -v l="$limit" 'BEGIN {print (r <= l) ? "yes" : "NO"}')
  table+=("| growth, $1 | at $(group "$5") | $(ms "$large") | at $(group "$4") | $(ms "$small") | $ratio | <= $limit | $met |")
}
growth "zaltro-cli list" "cli_list_${list_counts[0]}" cli_list_big "${list_counts[0]}" "$add_base"
growth "zaltro-cli check" "cli_check_${list_counts[0]}" "cli_check_$add_base" "${list_counts[0]}" "$add_base"
growth "editor open" "editor_open_${editor_counts[0]}" "editor_open_${editor_counts[1]}" "${editor_counts[@]}"
growth "editor filter key" "filter_${editor_counts[0]}" "filter_${editor_counts[1]}" "${editor_counts[@]}"
growth "zaltro-cli sort by type" cli_sort cli_sort_big "$sort_count" "$add_base"

# Peak memory: the largest entry is one file of file_size bytes.
# (time puts a line before its figure when the command's exit status is not 0: check's is 1
# for findings)
peak() { /usr/bin/time -f '%M' -o "$tmp/rss" "$@" >/dev/null 2>&1 || true; tail -n 1 "$tmp/rss"; }
limit_kib=$((file_size / 1024 + 32 * 1024))
# Memory per entry: listing or extracting every entry of the largest listed archive, over
# what the program holds for an archive of a tenth of them, divided by the entries between:
# the program's fixed buffers (a megabyte of header blocks, the output buffer) are in both,
# so the figure is the same at a tenth of the sizes (--quick) as at the full ones.
tenth=${list_counts[0]}
for what in list extract check; do
  title="peak memory, $what all of $(group "$add_base") entries"
  [ $what = check ] && title="peak memory, check of $(group "$add_base") entries"
  wanted "$title" || continue
  echo "  $title" >&2
  if [ $what = list ]; then
    base_kib=$(peak "$bin/zaltro-cli" list "$tmp/list-$tenth.hog")
    all_kib=$(peak "$bin/zaltro-cli" list "$tmp/list-$add_base.hog")
  elif [ $what = check ]; then
    base_kib=$(peak "$bin/zaltro-cli" check "$tmp/list-$tenth.hog")
    all_kib=$(peak "$bin/zaltro-cli" check "$tmp/list-$add_base.hog")
  else
    prep_cli_extract_all
    base_kib=$(peak "$bin/zaltro-cli" extract "$tmp/list-$tenth.hog" -C "$tmp/out-x")
    prep_cli_extract_all
    all_kib=$(peak "$bin/zaltro-cli" extract "$tmp/list-$add_base.hog" -C "$tmp/out-x")
  fi
  per_entry=$(awk -v a="$all_kib" -v b="$base_kib" -v n="$((add_base - tenth))" 'BEGIN {printf "%.0f", (a - b) * 1024 / n}')
  table+=("| $title | bytes per entry over the run of $(group "$tenth") | $per_entry B | - | 100 B | $(awk -v p="$per_entry" 'BEGIN {printf "%.2f", p / 100}') | <= 1 | $( [ "$per_entry" -le 100 ] && echo yes || echo NO) |")
done
# Create from the one-byte files: all of them over a tenth of them, per file between. tar
# holds its argument list, some 120 bytes a name.
title="peak memory, create from $(group "$small_files") one-byte files"
if wanted "$title"; then
  echo "  $title" >&2
  small_names=()
  for f in "$tmp"/small/*.dat; do small_names+=("./${f##*/}"); done
  small_tenth=$((small_files / 10))
  peak_create() {
    rm -f "$tmp/small.hog" "$tmp/small.BAK"
    (ulimit -s 262144 && cd "$tmp/small" &&
      /usr/bin/time -f '%M' -o "$tmp/rss" "$bin/zaltro-cli" create "$tmp/small.hog" "$@" >/dev/null 2>&1)
    tail -n 1 "$tmp/rss"
  }
  base_kib=$(peak_create "${small_names[@]:0:$small_tenth}")
  all_kib=$(peak_create "${small_names[@]}")
  per_entry=$(awk -v a="$all_kib" -v b="$base_kib" -v n="$((small_files - small_tenth))" 'BEGIN {printf "%.0f", (a - b) * 1024 / n}')
  table+=("| $title | bytes per file over the run of $(group "$small_tenth") | $per_entry B | - | 150 B | $(awk -v p="$per_entry" 'BEGIN {printf "%.2f", p / 150}') | <= 1 | $( [ "$per_entry" -le 150 ] && echo yes || echo NO) |")
fi
for what in create "add and save"; do
  title="peak memory, $mib MiB $what"
  wanted "$title" || continue
  echo "  $title" >&2
  if [ "$what" = create ]; then
    prep_cli_create
    kib=$(peak "$bin/zaltro-cli" create "$tmp/out.hog" "${files[@]}")
  else
    prep_cli_add
    kib=$(peak "$bin/zaltro-cli" add "$tmp/big.hog" "$tmp/EXTRA.DAT")
  fi
  ratio=$(awk -v a="$kib" -v b="$limit_kib" 'BEGIN {printf "%.2f", a / b}')
  met=$( [ "$kib" -le "$limit_kib" ] && echo yes || echo NO)
  table+=("| $title | maximum resident size | $(awk -v k="$kib" 'BEGIN {printf "%.1f MiB", k / 1024}') | largest entry + 32 MiB | $(awk -v k="$limit_kib" 'BEGIN {printf "%.1f MiB", k / 1024}') | $ratio | <= 1 | $met |")
done

# ---- report ------------------------------------------------------------------------------
echo
echo "$(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) cores ($(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //')), $runs runs each, medians$([ $quick -eq 1 ] && echo ', --quick')"
echo
echo "| row | ours | ms | against | ms | ratio | target | met |"
echo "|---|---|---:|---|---:|---:|---|---|"
printf '%s\n' "${table[@]}"
