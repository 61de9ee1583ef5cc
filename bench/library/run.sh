#!/bin/sh
# The import benchmark, by hand: ./bench/library/run.sh BUILD_DIR [N] [SEED]
# Builds the tree once, walks it once (warm cache), then prints one table:
# the floor (find alone, and find piped into sqlite3's import of one column)
# beside our runs (a) to (d), empty and then over a library of 200,000 rows.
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
floor_s=$(t sh -c "find '$tree' -type f -printf '%p\036' | sqlite3 '$work/floor.db' '.mode ascii' '.import /dev/stdin Files'")
files=$(find "$tree" -type f -name '*.*' ! -name '*.cdg' ! -name 'manifest.tsv' | wc -l)

printf '%-28s %8s %9s %9s %10s %7s\n' run files floor_s ours_s files/s ratio
printf '%-28s %8s %9s %9s %10s %7s\n' "find alone" "$files" "$find_s" - - -
printf '%-28s %8s %9s %9s %10s %7s\n' "find | sqlite3 .import" "$files" "$floor_s" - - -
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
