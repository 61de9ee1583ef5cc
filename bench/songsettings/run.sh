#!/bin/sh
# Runs the settings-store benchmarks (release build) and, beside them, the
# sqlite3 shell on a copy of the same library with the same SELECT by ID and
# the same UPDATE inside BEGIN IMMEDIATE/COMMIT, literal values. Prints one
# table: operation, ours (p95), sqlite3.
# Usage: bench/songsettings/run.sh <build folder>
set -e
build=${1:-build/release}
db=${TMPDIR:-/tmp}/zv_bench_songsettings.zv6pro
out=$("$build/bench_songsettings" --benchmark_format=csv 2>/dev/null)
copy=${TMPDIR:-/tmp}/zv_bench_songsettings_copy.db
cp "$db" "$copy"
n=$(sqlite3 "$copy" "SELECT count(*) FROM Songs")
id=$(( (n / 2) + 1 ))
sel=$( { echo ".timer on"; echo "SELECT Title,Interpreter,Author,Tempo,TempoP,Transpose,ChOff,Volume,Media,TextFile,TrackVol,TrackOut,TrackPan,TrackRev,TrackCho,TrackKey,TrackTim,TrackCut,TrackAtk,TrackRel,TrackDec,TrackMod,TrackMDL,TrackMFQ,TrackPCG,TrackBANK,DrumEdit,Locators,Extra2,Extra1,DrumEx1 FROM Songs WHERE ID = $id;"; } | sqlite3 "$copy" | sed -n 's/^Run Time: real \([0-9.]*\).*/\1/p' | tail -1)
upd=$( { echo ".timer on"; echo "BEGIN IMMEDIATE;"; echo "UPDATE Songs SET TempoP = 120, ChOff = '2,10', Transpose = 1, Volume = 90, TrackPan = x'FFFF15FFFFFFFFFFFFFFFFFFFFFFFFFF' WHERE ID = $id;"; echo "COMMIT;"; } | sqlite3 "$copy" | sed -n 's/^Run Time: real \([0-9.]*\).*/\1/p' | awk '{s+=$1} END {print s}')
rm -f "$copy"
printf '%-32s %-24s %s\n' operation "ours (p95)" sqlite3
echo "$out" | awk -F, -v sel="$sel" -v upd="$upd" '
  /^"BM_/ { name=$1; gsub(/"/, "", name); sub(/\/iterations:.*/, "", name);
            p95=""; for (i = 1; i <= NF; ++i) if (h[i] ~ /p95/) p95=$i " " h[i];
            other = (name ~ /Save/) ? upd " s" : ((name ~ /Load|Next/) ? sel " s" : "-");
            printf "%-32s %-24s %s\n", name, p95, other; next }
  /^name/ { for (i = 1; i <= NF; ++i) h[i] = $i }'
