#!/bin/sh
# The song database's benchmarks beside the sqlite3 command, by hand:
#   ./bench/database/run.sh BUILD_DIR [BENCHMARK_FILTER]
# Runs bench_database (a release build: ./zv bench), keeps its generated
# 200,000-song library, then times the same read statements in Debian's
# sqlite3 with our folds loaded (zv_sqlite_ext.so), each wrapped as
# SELECT count(*), total(ID) FROM (...), 20 runs on a warm cache, and prints
# one table: the benchmark, our p50 and p95, sqlite3's p50 (milliseconds).
# VACUUM INTO (the save copy and the backup) is timed there as well.
set -eu
build=${1:?build folder}
filter=${2:-'BM_RefreshList|BM_PageStatement|BM_MatchIds|BM_SearchFilter|BM_Duplicates|BM_LibraryStats|BM_FileSizes|BM_SaveCopy'}
ext="$build/zv_sqlite_ext"
work=$(mktemp -d /tmp/zv-db-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT
cmake --build "$build" --target bench_database zv_sqlite_ext > /dev/null

ZV_BENCH_SAVE_LIBRARY="$work/lib.zv6pro" ZV_BENCH_PRINT_QUERIES="$work/queries.tsv" \
  "$build/bench_database" --benchmark_filter="$filter" --benchmark_format=csv > "$work/ours.csv" 2> /dev/null
lib="$work/lib.zv6pro"
[ -f "$lib" ] || { echo "the benchmark wrote no library" >&2; exit 1; }

# sqlite3's median of 20 runs of one statement, in milliseconds.
median_ms() {
  { echo ".load $ext"; echo ".timer on"; i=0; while [ $i -lt 20 ]; do echo "$1;"; i=$((i + 1)); done; } |
    sqlite3 "$lib" 2>&1 | sed -n 's/^Run Time: real \([0-9.]*\).*/\1/p' | sort -n | awk '{v[NR] = $1} END {printf "%.1f", v[int((NR + 1) / 2)] * 1000}'
}

# Our p50 and p95 of a benchmark name, from the CSV's aggregate rows.
ours() {
  awk -F, -v n="$1" '
    { name = $1; gsub(/"/, "", name); gsub(/\/iterations:[0-9]+/, "", name); gsub(/\/repeats:[0-9]+/, "", name) }
    name == n "_p50" { p50 = $3 } name == n "_p95" { p95 = $3 }
    END { if (p50 == "") print "- -"; else printf "%.1f %.1f", p50, p95 }' "$work/ours.csv"
}

printf '%-40s %10s %10s %12s\n' benchmark ours_p50 ours_p95 sqlite3_p50
while IFS="$(printf '\t')" read -r name sql; do
  set -- $(ours "$name")
  printf '%-40s %10s %10s %12s\n' "$name" "$1" "$2" "$(median_ms "$sql")"
done < "$work/queries.tsv"

set -- $(ours "BM_SaveCopy")
vacuum=$( { echo ".load $ext"; echo ".timer on"; echo "VACUUM INTO '$work/copy.zv6pro';"; } | sqlite3 "$lib" 2>&1 |
  sed -n 's/^Run Time: real \([0-9.]*\).*/\1/p' | awk '{printf "%.1f", $1 * 1000}')
printf '%-40s %10s %10s %12s\n' "BM_SaveCopy (VACUUM INTO)" "$1" "$2" "$vacuum"
awk -F, '/BM_FileSizes/ { print "file sizes (MB): " $0 }' "$work/ours.csv"
