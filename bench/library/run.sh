#!/bin/sh
# The import benchmark, by hand: ./bench/library/run.sh BUILD_DIR [N] [SEED]
# Builds the tree once, walks it once (warm cache), then prints one table:
# the floor (find alone, and find piped into sqlite3's import of one column)
# beside our runs (a) to (d), empty and then over a library of 200,000 rows,
# the full check over 10 MiB MP3s, the import panel's sub-folder scan of
# 10,000 folders and the orphan scan of 100,000 rows.
set -eu
build=${1:?build folder}
n=${2:-100000}
seed=${3:-1}
bin="$build/bench_library"
work=$(mktemp -d /tmp/zv-import-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT
tree="$work/tree"
"$bin" make_import_tree "$n" "$seed" "$tree" > /dev/null
find "$tree" -type f > /dev/null   # warm cache

t() { s=$(date +%s.%N); "$@" > /dev/null; e=$(date +%s.%N); echo "$e - $s" | bc; }

find_s=$(t find "$tree" -type f -printf '%p\036')
sqlite3 "$work/floor.db" "CREATE TABLE Files (File TEXT)"
# One path a record: the record separator is \036 as find writes it, the
# unit separator \037 never occurs in a path.
floor_s=$(t sh -c "find '$tree' -type f -printf '%p\036' | sqlite3 '$work/floor.db' '.mode ascii' '.separator \"\\037\" \"\\036\"' '.import /dev/stdin Files'")
all=$(find "$tree" -type f | wc -l)
loaded=$(sqlite3 "$work/floor.db" "SELECT count(*) FROM Files")
if [ "$loaded" != "$all" ]; then
  echo "the floor's import loaded $loaded rows of $all files" >&2
  exit 1
fi
files=$(find "$tree" -type f -name '*.*' ! -name '*.cdg' ! -name 'manifest.tsv' | wc -l)

printf '%-28s %8s %9s %9s %10s %7s\n' run files floor_s ours_s files/s ratio
printf '%-28s %8s %9s %9s %10s %7s\n' "find alone" "$files" "$find_s" - - -
printf '%-28s %8s %9s %9s %10s %7s\n' "find | sqlite3 .import" "$loaded" "$floor_s" - - -
for rows in 0 200000; do
  for mode in a b c d; do
    line=$("$bin" import "$tree" "$mode" "$rows")
    secs=$(echo "$line" | sed -n 's/.* seconds \([0-9.]*\).*/\1/p')
    fps=$(echo "$line" | sed -n 's/.* files\/s \([0-9.]*\).*/\1/p')
    ratio=$(echo "scale=1; $secs / $floor_s" | bc)
    printf '%-28s %8s %9s %9s %10s %7s\n' "($mode) library $rows" "$files" "$floor_s" "$secs" "$fps" "$ratio"
    echo "    $line"
  done
done

# The host's own path: the import window's request through StartImport,
# quick and full check, beside the own-schema floor (the same rows written
# by SQLite alone into our schema, upkeep suspended and rebuilt once).
for check in quick full; do
  line=$(QT_QPA_PLATFORM=offscreen "$bin" window "$tree" 0 "$check")
  secs=$(echo "$line" | sed -n 's/.* seconds \([0-9.]*\).*/\1/p')
  fps=$(echo "$line" | sed -n 's/.* files\/s \([0-9.]*\).*/\1/p')
  fl=$(echo "$line" | sed -n 's/.* own-schema-floor \([0-9.]*\).*/\1/p')
  ratio=$(echo "$line" | sed -n 's/.* ratio \([0-9.]*\).*/\1/p')
  printf '%-28s %8s %9s %9s %10s %7s\n' "window $check" "$files" "$fl" "$secs" "$fps" "$ratio"
  echo "    $line"
done

# The bytes read per MP3 do not grow with the file: 20 MP3s of 10 MiB.
"$bin" make_mp3_tree 20 10 "$work/big" > /dev/null
find "$work/big" -type f > /dev/null
line=$("$bin" import "$work/big" c 0)
secs=$(echo "$line" | sed -n 's/.* seconds \([0-9.]*\).*/\1/p')
fps=$(echo "$line" | sed -n 's/.* files\/s \([0-9.]*\).*/\1/p')
printf '%-28s %8s %9s %9s %10s %7s\n' "(c) 10 MiB MP3s" 20 - "$secs" "$fps" -
echo "    $line"

# The scans: floor is find -type d over the same tree, and none for the
# orphan scan (its rows come from the library).
line=$("$bin" folder_scan 10000 5)
secs=$(echo "$line" | sed -n 's/.* seconds \([0-9.]*\).*/\1/p')
fl=$(echo "$line" | sed -n 's/.* find-type-d \([0-9.]*\).*/\1/p')
ratio=$(echo "$line" | sed -n 's/.* ratio \([0-9.]*\).*/\1/p')
nf=$(echo "$line" | sed -n 's/.* listed \([0-9]*\).*/\1/p')
printf '%-28s %8s %9s %9s %10s %7s\n' "folder scan" "$nf" "$fl" "$secs" - "$ratio"
echo "    $line"
line=$("$bin" orphan_scan 100000 3)
secs=$(echo "$line" | sed -n 's/.* seconds \([0-9.]*\).*/\1/p')
rps=$(echo "$line" | sed -n 's/.* rows\/s \([0-9.]*\).*/\1/p')
printf '%-28s %8s %9s %9s %10s %7s\n' "orphan scan" 100000 - "$secs" "$rps" -
echo "    $line"
