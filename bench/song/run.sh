#!/bin/sh
# Makes the 100,000-event file, runs our loader and python3-mido on it and on
# the real files, and prints one table. Build first:
#   cmake --build <build dir> --target bench_song
# Usage: bench/song/run.sh <build dir>
set -e
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-build/release}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
/usr/bin/python3 "$here/make_big_smf.py" "$tmp/big100k.mid"
data="$here/../../tests/data/midi"
files="$tmp/big100k.mid:$data/test.mid:$data/twinkle.kar:$data/lindaamiga.mid:$data/Schubert_Standchen.mid"
ZV_BENCH_SONG_FILES="$files" "$build/bench_song" --benchmark_filter='load/' --benchmark_repetitions=20 \
    --benchmark_report_aggregates_only=true --benchmark_format=csv 2>/dev/null >"$tmp/ours.csv"
/usr/bin/python3 "$here/mido_load.py" 20 $(echo "$files" | tr ':' ' ') >"$tmp/mido.txt"
/usr/bin/python3 - "$tmp/ours.csv" "$tmp/mido.txt" <<'PY'
import csv, os, sys
ours = {}
for row in csv.DictReader(l for l in open(sys.argv[1]) if l.startswith(('name', '"load'))):
    if row["name"].endswith("_median"):
        ours[row["name"][len("load/"):].split("/")[0].replace("_median", "")] = float(row["real_time"])
print("%-26s %8s %10s %14s %7s" % ("file", "events", "ours (ms)", "python3-mido", "ratio"))
for line in open(sys.argv[2]):
    path, events, ms = line.split()
    name = os.path.basename(path)
    o = ours.get(name, float("nan"))
    print("%-26s %8s %10.3f %14.3f %7.1f" % (name, events, o, float(ms), float(ms) / o if o else float("nan")))
PY
