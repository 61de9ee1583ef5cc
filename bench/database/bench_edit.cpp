// The database window's writes on a 200,000-song library: one cell written
// by ID and read back, the mute list under select-all (one statement per
// shown song) and for a selection list of 10,000 songs, and the bounded
// decode of a 4 MB picture.

#include "core/app.h"
#include "core/core_state.h"
#include "core/language.h"
#include "database/cell_writer.h"
#include "database/database_state.h"
#include "database/song_db.h"
#include "platform/surface/picture_loader.h"
#include "tests/support/song_library.h"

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

double EditQuantile(std::vector<double> v, double q) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[static_cast<size_t>(q * static_cast<double>(v.size() - 1) + 0.5)];
}
double EditP50(const std::vector<double>& v) { return EditQuantile(v, 0.5); }
double EditP95(const std::vector<double>& v) { return EditQuantile(v, 0.95); }
double EditP99(const std::vector<double>& v) { return EditQuantile(v, 0.99); }
double EditMax(const std::vector<double>& v) { return EditQuantile(v, 1.0); }

void EditRuns(benchmark::internal::Benchmark* b) {
    b->Unit(benchmark::kMillisecond)
        ->Iterations(1)
        ->Repetitions(20)
        ->ReportAggregatesOnly(true)
        ->ComputeStatistics("p50", EditP50)
        ->ComputeStatistics("p95", EditP95)
        ->ComputeStatistics("p99", EditP99)
        ->ComputeStatistics("max", EditMax);
}

struct EditLibrary {
    QTemporaryDir dir;
    App app;
    std::vector<std::int64_t> ids;

    EditLibrary() {
        LoadLanguageStrings(app, "EN");
        app.core.paths.ProgramFolder = dir.path().toStdString();
        const auto file = test::CreateTestLibrary(app.core.paths.ProgramFolder);
        app.db.songDb.bind(file);
        ids = test::WriteSongLibrary(app.db.songDb.ui().db(), test::make_song_library(200000, 1));
    }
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
