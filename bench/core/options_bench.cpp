// Reading and writing the whole options file happens at start, at exit and
// after every menu command that changes an option; together they should stay
// within about 2 ms. Saving goes through the crash-safe writer (temporary
// file, flush, rename), so the disk's flush time is part of the figure.

#include "core/app.h"
#include "core/core_state.h"
#include "core/options.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

std::filesystem::path BenchFolder() {
    auto dir = std::filesystem::temp_directory_path() / ("zv-options-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    return dir;
}

// A full file with long texts, so every line is parsed and validated.
void PrepareApp(zv::App& app, const std::filesystem::path& dir) {
    app.core.paths.ProgramFolder = dir;
    zv::SetDefaultOptions(app);
    app.core.opt.SubtitleText = "Stasera: \"Rock, Pop\" e più — buon divertimento a tutti!";
    app.core.opt.SysExlist = "F0 41 10 42 12 40 00 7F 00 41 F7|F0 7E 7F 09 01 F7";
    zv::SaveOptions(app);
}

void BM_LoadAndSaveOptions(benchmark::State& state) {
    const auto dir = BenchFolder();
    zv::App app;
    PrepareApp(app, dir);
    for (auto _ : state) {
        benchmark::DoNotOptimize(zv::LoadOptions(app, 999));
        benchmark::DoNotOptimize(zv::SaveOptions(app));
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_LoadAndSaveOptions)->Unit(benchmark::kMicrosecond);

// The file work without the disk: parsing and formatting alone.
void BM_ParseAndFormatOptions(benchmark::State& state) {
    zv::Settings s;
    zv::SetDefaultOptions(s);
    s.SubtitleText = "Stasera: \"Rock, Pop\" e più";
    const std::string text = zv::FormatOptionsFile(s);
    for (auto _ : state) {
        zv::Settings loaded;
        benchmark::DoNotOptimize(zv::ParseOptionsFile(text, loaded));
        benchmark::DoNotOptimize(zv::FormatOptionsFile(loaded));
    }
}
BENCHMARK(BM_ParseAndFormatOptions)->Unit(benchmark::kMicrosecond);

}  // namespace
