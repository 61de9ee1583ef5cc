// Speed of the song lists, reported only (nothing is asserted), on the
// project's generated library (make_song_library(200000, 1); list 7 holds
// 2,000 songs), warm:
// - opening a list of 2,000 songs to the model ready (target ≤ 50 ms p95) and
//   the whole database, 120,002 shown (≤ 250 ms);
// - the cache build of the whole library (≤ 4 s), switching cached lists of
//   2,000 (≤ 10 ms) and list 43 from the cache (≤ 150 ms);
// - the scans over 120,000 entries: the grid search (≤ 10 ms), CountGridSongs
//   (≤ 5 ms) and MarkPlayedEntries (≤ 2 ms).
// The sqlite3 shell's time for the same parameter-free SQL is printed beside
// the list opens when the shell is installed.
//
// Run with --benchmark_repetitions=20 (the default here) for p50, p95, max.

#include "bench/bench_stats.h"
#include "bench/database/library_setup.h"
#include "core/app.h"
#include "core/core_state.h"
#include "core/options.h"
#include "database/add_data_row.h"
#include "database/database_state.h"
#include "database/song_db.h"
#include "platform/db/connection.h"
#include "sequencer/sequencer_state.h"
#include "songlists/grid_find.h"
#include "songlists/list_cache.h"
#include "songlists/song_grid.h"
#include "songlists/songlists_state.h"
#include "tests/support/song_library.h"

#include <SQLiteCpp/Database.h>
#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace bench_lists {

template <class B>
B* Stats(B* b) {
    return zv::bench::Percentiles(b->Repetitions(20));
}

// One library and one program state for the whole run.
struct Library {
    QTemporaryDir dir;
    zv::App app;
    int fullList = 7;
    Library() {
        app.core.paths.ProgramFolder = dir.path().toStdString();
        const std::filesystem::path file = zv::bench::CopyLibraryInto(app.core.paths.ProgramFolder, 200000);
        fullList = zv::bench::Generated(200000).fullList;
        app.db.songDb.bind(file);
        app.core.opt.GridLayout = 1;
        zv::RecreateSongGrid(app.lists, 24002, 5);
        const std::string shell = "sqlite3 -cmd '.timer on' '" + file.string() +
                                  "' 'SELECT Title, File, Type, ID, Karaoke, Interpreter, Author, Tempo, Songlist FROM "
                                  "Songs WHERE Songlist = 7 ORDER BY ID' > /dev/null";
        std::fprintf(stderr, "sqlite3 beside the 2,000-song list: ");
        if (std::system(shell.c_str()) != 0) std::fprintf(stderr, "(no sqlite3 shell)\n");
    }
};

Library& Lib() {
    static Library lib;
    return lib;
}

void BM_OpenDatabaseList(benchmark::State& st) {
    Library& l = Lib();
    const int list = st.range(0) == 43 ? zv::kWholeDatabase : l.fullList;
    l.app.core.opt.PreloadSongLists = false;
    for (auto _ : st) {
        l.app.lists.CurrentSongList = 0;
        zv::OpenSongList(l.app, list);
    }
    st.counters["shown"] = static_cast<double>(l.app.lists.SongGrid.size());
}
BENCHMARK(BM_OpenDatabaseList)->Arg(7)->Arg(43)->Unit(benchmark::kMillisecond)->Apply([](auto* b) { Stats(b); });

void BM_BuildCache(benchmark::State& st) {
    Library& l = Lib();
    for (auto _ : st) zv::BuildSongListTable(l.app);
    st.counters["rows"] = static_cast<double>(l.app.lists.cache->rows.size());
    st.counters["arenaMB"] = static_cast<double>(l.app.lists.cache->arena.size()) / 1e6;
}
BENCHMARK(BM_BuildCache)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

void BM_OpenCachedList(benchmark::State& st) {
    Library& l = Lib();
    if (!l.app.lists.cache) zv::BuildSongListTable(l.app);
    l.app.core.opt.PreloadSongLists = true;
    const int list = st.range(0) == 43 ? zv::kWholeDatabase : l.fullList;
    for (auto _ : st) {
        l.app.lists.CurrentSongList = 0;
        zv::OpenSongList(l.app, list);
    }
    l.app.core.opt.PreloadSongLists = false;
}
BENCHMARK(BM_OpenCachedList)->Arg(7)->Arg(43)->Unit(benchmark::kMillisecond)->Apply([](auto* b) { Stats(b); });

void BM_ScansOver120000(benchmark::State& st) {
    Library& l = Lib();
    l.app.core.opt.PreloadSongLists = false;
    l.app.lists.CurrentSongList = 0;
    zv::OpenSongList(l.app, zv::kWholeDatabase);
    l.app.seq.SongPlayed = {5, 50000, 119000};
    for (auto _ : st) {
        switch (st.range(0)) {
        case 0: benchmark::DoNotOptimize(zv::FindGridCellByText(l.app.lists, l.app.core.opt, "zzqq", 0, 0)); break;
        case 1: benchmark::DoNotOptimize(zv::CountGridSongs(l.app.lists)); break;
        default: benchmark::DoNotOptimize(zv::MarkPlayedEntries(l.app.lists, l.app.seq.SongPlayed)); break;
        }
    }
}
BENCHMARK(BM_ScansOver120000)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Apply([](auto* b) { Stats(b); });

}  // namespace bench_lists
