// The database window's writes on a 200,000-song library: one cell written
// by ID and read back, the mute list under select-all (one statement per
// shown song) and for a selection list of 10,000 songs, and the bounded
// decode of a 4 MB picture.

#include "bench/bench_stats.h"
#include "bench/database/library_setup.h"
#include "core/app.h"
#include "core/core_state.h"
#include "core/language.h"
#include "database/cell_writer.h"
#include "database/database_state.h"
#include "database/song_db.h"
#include "platform/surface/picture_loader.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <benchmark/benchmark.h>

#include <QImage>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace zv::bench_edit {
namespace {

// Twenty timed runs each, reported as p50, p95, p99 and max.
void EditRuns(benchmark::internal::Benchmark* b) { bench::TimedRuns(b, 20, bench::WithP99::Yes); }

struct EditLibrary {
    bench::BoundLibrary library;
    App& app = library.app;
    std::vector<std::int64_t>& ids = library.ids;

    static EditLibrary& Get() {
        static EditLibrary lib;
        return lib;
    }
};

void BM_CellCommitById(benchmark::State& state) {
    EditLibrary& lib = EditLibrary::Get();
    std::mt19937 rng(7);
    int n = 0;
    for (auto _ : state) {
        const std::int64_t id = lib.ids[rng() % lib.ids.size()];
        const auto r = db::WriteCell(lib.app, id, SongsColumn::Title, DbValue("Bench title " + std::to_string(++n)));
        benchmark::DoNotOptimize(r.outcome);
        benchmark::DoNotOptimize(db::ReadGridRow(lib.app, id));
    }
}
BENCHMARK(BM_CellCommitById)->Apply(EditRuns);

// Argument 0: select-all over every song; 1: a list of 10,000.
void BM_MuteChannelsToSelection(benchmark::State& state) {
    EditLibrary& lib = EditLibrary::Get();
    std::vector<std::int64_t> list(lib.ids.begin(), lib.ids.begin() + 10000);
    int n = 0;
    for (auto _ : state) {
        const std::string channels = (++n % 2) ? "2,10" : "3";
        const auto r = state.range(0) == 0 ? db::WriteMuteToEachRow(lib.app, lib.ids, channels)
                                           : db::WriteMuteToSelection(lib.app, list, channels);
        benchmark::DoNotOptimize(r.notChanged);
    }
}
BENCHMARK(BM_MuteChannelsToSelection)->Arg(0)->Arg(1)->Apply(EditRuns);

// A 4 MB JPEG (noise, so it stays large) decoded under the bounds.
void BM_DecodePictureBounded(benchmark::State& state) {
    static QTemporaryDir dir;
    const std::string path = dir.path().toStdString() + "/noise.jpg";
    QImage img(1900, 1900, QImage::Format_RGB32);
    std::mt19937 rng(3);
    for (int y = 0; y < img.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) line[x] = rng() | 0xFF000000u;
    }
    img.save(QString::fromStdString(path), "JPG", 95);
    for (auto _ : state) {
        const auto r = platform::DecodePictureBounded(path, 32 * 1024 * 1024);
        benchmark::DoNotOptimize(r.image.has_value());
    }
}
BENCHMARK(BM_DecodePictureBounded)->Apply(EditRuns);

}  // namespace
}  // namespace zv::bench_edit
