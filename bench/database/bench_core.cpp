// Speed of the song library's core, reported only (nothing is asserted): the
// generated 200,000-song library written through AddDataRow, the open at
// start-up at 1,000 and at 200,000 songs, the grid's page statement, the
// search per keystroke, the settings save and the statistics. The file sizes
// with and without the search objects are reported as counters.
//
// Targets: 100,000 AddDataRow ≤ 10 s; open ≤ 20 ms and equal at both sizes;
// page ≤ 5 ms; MatchIds p95 ≤ 5 ms from 3 folded characters, ≤ 60 ms below
// and for File; S3 ≤ 20 ms; S17 ≤ 100 ms.
//
// Each measure runs 20 times (3 for the 100,000 rows) and reports p50, p95
// and max.

#include "bench/bench_stats.h"
#include "bench/database/library_setup.h"
#include "core/app.h"
#include "core/core_state.h"
#include "database/add_data_row.h"
#include "database/database_state.h"
#include "database/search_index.h"
#include "database/song_db.h"
#include "database/statements.h"
#include "platform/db/connection.h"
#include "platform/db/text_fold.h"
#include "database/schema.h"
#include "tests/support/song_library.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace bench_core {

namespace fs = std::filesystem;
using zv::platform::db::Connection;
using zv::platform::db::OpenMode;

// Twenty runs, reported as p50, p95 and max.
void Runs20(benchmark::internal::Benchmark* b) { zv::bench::Percentiles(b->Repetitions(20)); }

// One folder for the whole run, removed at exit.
struct BenchFolder {
    fs::path root;
    BenchFolder() {
        root = fs::temp_directory_path() / ("zv-bench-db-" + std::to_string(::getpid()));
        fs::create_directories(root);
    }
    ~BenchFolder() {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
};

BenchFolder& Folder() {
    static BenchFolder f;
    return f;
}

// A program folder with a copy of the library of n generated songs, made once.
fs::path LibraryWith(int n) {
    static std::map<int, fs::path> made;
    auto it = made.find(n);
    if (it != made.end()) return it->second;
    const fs::path program = Folder().root / ("lib" + std::to_string(n));
    const fs::path file = zv::bench::CopyLibraryInto(program, n);
    // run.sh times the same queries in the sqlite3 command on this library.
    if (const char* keep = std::getenv("ZV_BENCH_SAVE_LIBRARY"); keep && *keep && n == 200000)
        fs::copy_file(file, keep, fs::copy_options::overwrite_existing);
    made[n] = program;
    return program;
}

fs::path LibraryFile(int n) { return LibraryWith(n) / zv::kDatabaseFolderName / zv::kLibraryFileName; }

// 100,000 rows in one transaction, as an import adds them. Argument 1: the
// import's way, the indexes of Songs and the search index built once after
// the rows (the library ends fully indexed, triggers back on); 0: each row
// keeping every index and the search index as it goes.
void BM_AddDataRow100k(benchmark::State& state) {
    const bool bulk = state.range(0) != 0;
    const auto lib = zv::test::make_song_library(100000, 2);
    int run = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const fs::path program = Folder().root / ("add" + std::to_string(run++));
        const fs::path file = zv::test::CreateTestLibrary(program);
        auto c = std::make_unique<Connection>(file, OpenMode::WorkerWrite);
        state.ResumeTiming();
        zv::platform::db::InTransaction(c->db(), [&] {
            if (bulk) zv::SuspendBulkUpkeep(c->db());
            zv::DataRowInserter ins(c->db());
            for (const auto& row : lib.rows) benchmark::DoNotOptimize(ins.add(row).id);
            if (bulk) zv::RestoreBulkUpkeep(c->db(), 0);
        });
        state.PauseTiming();
        c.reset();
        fs::remove_all(program);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_AddDataRow100k)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)
    ->ReportAggregatesOnly(true);

void BM_OpenAtStartup(benchmark::State& state) {
    const fs::path program = LibraryWith(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        zv::App app;
        app.core.paths.ProgramFolder = program;
        zv::OpenLibraryAtStartup(app);
        benchmark::DoNotOptimize(zv::BindDatabase(app, zv::percDATABASE(app)));
        state.PauseTiming();
        app.db.songDb.close();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenAtStartup)->Arg(1000)->Arg(200000)->Unit(benchmark::kMillisecond)->Apply(Runs20);

void BM_PageStatement(benchmark::State& state) {
    Connection c(LibraryFile(200000), OpenMode::WorkerRead);
    std::string ids = "[";
    for (int i = 0; i < 128; ++i) ids += (i ? "," : "") + std::to_string(90000 + i * 13);
    ids += "]";
    for (auto _ : state) {
        SQLite::Statement q(c.db(), zv::SongDbStatements::kPage);
        q.bind(1, ids);
        int rows = 0;
        while (q.executeStep()) ++rows;
        benchmark::DoNotOptimize(rows);
    }
}
BENCHMARK(BM_PageStatement)->Unit(benchmark::kMillisecond)->Apply(Runs20);

// Each keystroke of the word: the prefixes of 1, 2, ... characters.
void KeystrokeSearch(benchmark::State& state, zv::SearchField field, const std::string& word, size_t chars) {
    Connection c(LibraryFile(200000), OpenMode::WorkerRead);
    zv::SearchIndex index(c.db());
    std::string prefix;
    size_t pos = 0;
    for (size_t n = 0; n < chars && pos < word.size(); ++n) {
        const size_t start = pos;
        zv::platform::db::TextFold::decode(word, pos);
        prefix += word.substr(start, pos - start);
    }
    for (auto _ : state) benchmark::DoNotOptimize(index.MatchIds(field, prefix).size());
    state.SetLabel(prefix);
}

void RegisterSearches() {
    for (const char* word : {"rock", "perché", "straße", "yesterday"})
        for (size_t n = 1; n <= 9; ++n) {
            if (n > std::string(word).size()) break;
            for (auto [field, name] : {std::pair{zv::SearchField::Title, "Title"}, std::pair{zv::SearchField::File, "File"}}) {
                auto* b = benchmark::RegisterBenchmark(
                    ("BM_MatchIds/" + std::string(name) + "/" + word + "/" + std::to_string(n)).c_str(),
                    [field = field, w = std::string(word), n](benchmark::State& s) { KeystrokeSearch(s, field, w, n); });
                zv::bench::Percentiles(b->Unit(benchmark::kMillisecond)->Repetitions(20));
            }
        }
}

void BM_SaveSettingsMidi(benchmark::State& state) {
    // On a copy, so the shared library stays as generated.
    const fs::path copy = Folder().root / "s3.zv6pro";
    fs::copy_file(LibraryFile(200000), copy, fs::copy_options::overwrite_existing);
    Connection c(copy, OpenMode::WorkerWrite);
    const auto cols = zv::SongDbStatements::SaveColumns(zv::SettingsSaveKind::Midi);
    std::vector<zv::DbValue> values;
    for (std::string_view col : cols) {
        if (col == "ChOff") values.emplace_back(std::string("2,10"));
        else if (col == "TempoP" || col == "Transpose" || col == "Volume" || col == "Extra2") values.emplace_back(int64_t{120});
        else values.emplace_back(zv::DbBytes{std::string(col == "TrackBANK" || col == "DrumEdit" || col == "DrumEx1" ? 32 : 16, '\x41')});
    }
    int64_t id = 1000;
    for (auto _ : state) zv::SaveSongSettings(c.db(), zv::SettingsSaveKind::Midi, id++, values);
}
BENCHMARK(BM_SaveSettingsMidi)->Unit(benchmark::kMillisecond)->Apply(Runs20);

void BM_LibraryStats(benchmark::State& state) {
    Connection c(LibraryFile(200000), OpenMode::WorkerRead);
    for (auto _ : state) benchmark::DoNotOptimize(zv::ReadLibraryStats(c.db()).total);
}
BENCHMARK(BM_LibraryStats)->Unit(benchmark::kMillisecond)->Apply(Runs20);

void BM_FileSizes(benchmark::State& state) {
    // The library's size as generated, and compacted without the search
    // objects (SongFold, SongSearch, SongContains and their triggers).
    const fs::path file = LibraryFile(200000);
    const fs::path without = Folder().root / "without.zv6pro";
    for (auto _ : state) {
        state.PauseTiming();
        std::error_code ec;
        fs::remove(without, ec);
        state.ResumeTiming();
        {
            // VACUUM INTO counts as a write for query_only: a write connection.
            Connection c(file, OpenMode::WorkerWrite);
            SQLite::Statement v(c.db(), zv::SongDbStatements::kVacuumInto);
            v.bind(1, without.string());
            v.exec();
        }
        // Our collations are needed to rebuild the indexes.
        Connection dc(without, OpenMode::WorkerWrite);
        SQLite::Database& d = dc.db();
        for (const char* t : {"Songs_fold_insert", "Songs_fold_update", "Songs_fold_delete", "SongFold_search_insert",
                              "SongFold_search_delete", "SongFold_search_update", "SongFold_contains_insert",
                              "SongFold_contains_delete", "SongFold_contains_update"})
            d.exec(std::string("DROP TRIGGER ") + t);
        d.exec("DROP TABLE SongContains");
        d.exec("DROP TABLE SongSearch");
        d.exec("DROP TABLE SongFold");
        d.exec("VACUUM");
        dc.checkpointTruncate();
    }
    state.counters["with_search_MB"] = static_cast<double>(fs::file_size(file)) / 1e6;
    state.counters["without_search_MB"] = static_cast<double>(fs::file_size(without)) / 1e6;
}
BENCHMARK(BM_FileSizes)->Unit(benchmark::kMillisecond)->Iterations(1);

[[maybe_unused]] const int kRegistered = (RegisterSearches(), 0);

}  // namespace bench_core
