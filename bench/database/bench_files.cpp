// Speed of the library's file commands on 200,000 songs, reported only
// (p50, p95 and max over 20 runs): backup and save copy (VACUUM INTO a
// temporary file, check, flush, rename), restore and open-replace (a fresh
// staging file filled by column name, checked, swapped in), new database and
// the merge of 200,000 songs into 200,000. Each run starts from the same
// library, put back outside the timing.

#include "bench/bench_stats.h"
#include "bench/database/library_setup.h"
#include "database/file_commands.h"
#include "database/staging.h"

#include <SQLiteCpp/Database.h>
#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <algorithm>
#include <filesystem>
#include <vector>

namespace bench_files {

namespace fs = std::filesystem;

constexpr int kSongs = 200000;
constexpr int kRuns = 20;

struct Library {
    QTemporaryDir dir;
    fs::path root, main, pristine, source;
};

// One 200,000-song library made once (with a pristine copy to go back to,
// and a second file as the source of open, restore and merge).
Library& Shared() {
    static Library lib = [] {
        Library l;
        l.root = l.dir.path().toStdString();
        l.main = zv::bench::CopyLibraryInto(l.root, kSongs);
        l.pristine = l.root / "pristine.zv6pro";
        l.source = l.root / "source.zv6pro";
        fs::copy_file(l.main, l.pristine);
        fs::copy_file(l.main, l.source);
        return l;
    }();
    return lib;
}

void PutBack(Library& l) {
    fs::copy_file(l.pristine, l.main, fs::copy_options::overwrite_existing);
    for (const char* suffix : {"-wal", "-shm"}) fs::remove(l.main.string() + suffix);
}

void Swap(Library& l, const fs::path& staging, benchmark::State& state) {
    zv::PosixDbFileOps ops;
    std::string error;
    if (!zv::SwapInStaging(ops, staging, l.main, {}, &error)) state.SkipWithError(error.c_str());
}

void BM_Backup(benchmark::State& state) {
    Library& l = Shared();
    zv::PosixDbFileOps ops;
    for (auto _ : state) {
        const zv::DbFileResult r = zv::WriteCompactCopy(l.main, l.root / zv::kBackupFileName,
                                                        zv::OurLibrarySchema(), ops, {});
        if (!r.ok) state.SkipWithError(r.message.c_str());
    }
}

void BM_SaveCopy(benchmark::State& state) {
    Library& l = Shared();
    zv::PosixDbFileOps ops;
    for (auto _ : state) {
        const zv::DbFileResult r =
            zv::WriteCompactCopy(l.main, l.root / "copy.zv6pro", zv::OurLibrarySchema(), ops, {});
        if (!r.ok) state.SkipWithError(r.message.c_str());
    }
}

// Restore and open-replace run the same copy: from a chosen file (here a
// copy of the library) into staging, then the swap.
void BM_RestoreOrOpenReplace(benchmark::State& state) {
    Library& l = Shared();
    zv::PosixDbFileOps ops;
    for (auto _ : state) {
        const fs::path staging = zv::NewStagingPath(l.main, "bench");
        const zv::DbFileResult r = zv::BuildStagingFromSource(l.source, l.main, staging, zv::OurLibrarySchema(),
                                                              ops, {}, zv::DbCopyProgress{});
        if (!r.ok) state.SkipWithError((r.reason + r.message).c_str());
        Swap(l, staging, state);
    }
}

void BM_NewDatabase(benchmark::State& state) {
    Library& l = Shared();
    zv::PosixDbFileOps ops;
    for (auto _ : state) {
        state.PauseTiming();
        PutBack(l);
        state.ResumeTiming();
        const fs::path staging = zv::NewStagingPath(l.main, "bench");
        const zv::DbFileResult r = zv::BuildEmptyStaging(l.main, staging, zv::OurLibrarySchema(), ops, {});
        if (!r.ok) state.SkipWithError(r.message.c_str());
        Swap(l, staging, state);
    }
    PutBack(l);
}

void BM_Merge200kInto200k(benchmark::State& state) {
    Library& l = Shared();
    zv::PosixDbFileOps ops;
    for (auto _ : state) {
        state.PauseTiming();
        PutBack(l);
        state.ResumeTiming();
        const fs::path staging = zv::NewStagingPath(l.main, "bench");
        const zv::DbFileResult r = zv::BuildMergeStaging(l.source, l.main, staging, zv::OurLibrarySchema(), ops,
                                                         {}, zv::DbCopyProgress{});
        if (!r.ok) state.SkipWithError((r.reason + r.message).c_str());
        Swap(l, staging, state);
    }
    PutBack(l);
}

#define ZV_FILE_BENCH(fn) BENCHMARK(fn)->Apply([](benchmark::internal::Benchmark* b) { zv::bench::TimedRuns(b, kRuns); })

ZV_FILE_BENCH(BM_Backup);
ZV_FILE_BENCH(BM_SaveCopy);
ZV_FILE_BENCH(BM_RestoreOrOpenReplace);
ZV_FILE_BENCH(BM_NewDatabase);
ZV_FILE_BENCH(BM_Merge200kInto200k);

}  // namespace bench_files
