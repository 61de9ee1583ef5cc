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
filter=${2:-'BM_RefreshListSorted|BM_RefreshListFiltered|BM_PageStatement|BM_MatchIds|BM_SearchFilter|BM_Duplicates|BM_LibraryStats|BM_FileSizes|BM_SaveCopy'}
ext="$build/zv_sqlite_ext"
work=$(mktemp -d /tmp/zv-db-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT
cmake --build "$build" --target bench_database zv_sqlite_ext > /dev/null

ZV_BENCH_SAVE_LIBRARY="$work/lib.zv6pro" ZV_BENCH_PRINT_QUERIES="$work/queries.tsv" \
  "$build/bench_database" --benchmark_filter="$filter" --benchmark_out="$work/ours.json" \
  --benchmark_out_format=json > "$work/ours.log" 2>&1 ||
  echo "bench_database ended with status $? (its figures are read as written)" >&2
[ -s "$work/ours.json" ] || { tail -20 "$work/ours.log" >&2; exit 1; }
lib="$work/lib.zv6pro"
[ -f "$lib" ] || { echo "the benchmark wrote no library" >&2; exit 1; }

# sqlite3's median of 20 runs of one statement, in milliseconds.
median_ms() {
  { echo ".load $ext"; echo ".timer on"; i=0; while [ $i -lt 20 ]; do echo "$1;"; i=$((i + 1)); done; } |
    sqlite3 "$lib" 2>&1 | sed -n 's/^Run Time: real \([0-9.]*\).*/\1/p' | sort -n | awk '{v[NR] = $1} END {printf "%.1f", v[int((NR + 1) / 2)] * 1000}'
}

# Our p50 and p95 (milliseconds) of every benchmark, one line each:
# name, p50, p95; the file sizes' counters as a last line.
python3 - "$work/ours.json" > "$work/ours.tsv" <<'PY'
import json, re, sys
runs = json.load(open(sys.argv[1]))["benchmarks"]
scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}
found = {}
for r in runs:
    name = re.sub(r"/(iterations|repeats):\d+", "", r["name"])
    for q in ("p50", "p95"):
        if name.endswith("_" + q):
            found.setdefault(name[: -len(q) - 1], {})[q] = r["real_time"] * scale[r.get("time_unit", "ns")]
    if name.startswith("BM_FileSizes"):
        print("sizes\twith search %.0f MB\twithout %.0f MB" % (r["with_search_MB"], r["without_search_MB"]))
for name, v in found.items():
    print("%s\t%.1f\t%.1f" % (name, v.get("p50", 0), v.get("p95", 0)))
PY
ours() { awk -F'\t' -v n="$1" '$1 == n { print $2, $3; f = 1 } END { if (!f) print "- -" }' "$work/ours.tsv"; }

printf '%-40s %10s %10s %12s\n' benchmark ours_p50 ours_p95 sqlite3_p50
while IFS="$(printf '\t')" read -r name sql; do
  set -- $(ours "$name")
  printf '%-40s %10s %10s %12s\n' "$name" "$1" "$2" "$(median_ms "$sql")"
done < "$work/queries.tsv"

set -- $(ours "BM_SaveCopy")
vacuum=$( { echo ".load $ext"; echo ".timer on"; echo "VACUUM INTO '$work/copy.zv6pro';"; } | sqlite3 "$lib" 2>&1 |
  sed -n 's/^Run Time: real \([0-9.]*\).*/\1/p' | awk '{printf "%.1f", $1 * 1000}')
printf '%-40s %10s %10s %12s\n' "BM_SaveCopy (VACUUM INTO)" "$1" "$2" "$vacuum"
awk -F'\t' '$1 == "sizes" { print "file sizes: " $2 ", " $3 }' "$work/ours.tsv"
