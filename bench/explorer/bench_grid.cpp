// Speed of the media explorer's grid, reported only (nothing is asserted):
// - sorting 100,000 rows (target ≤ 300 ms);
// - find-next over 100,000 rows, the only match at the end (≤ 20 ms);
// - the UI thread during a recursive scan of 100,000 files in 10,000
//   folders: the largest gap between two ticks of a 1 ms timer (≤ 50 ms),
//   the progress updates per second (≥ 5) and the time from the press to
//   "Ready" (sort and total included).
// The scan's tree is made once under the temporary folder (set
// ZV_BENCH_EXPLORER_TREE to reuse one).

#include "core/app.h"
#include "core/core_state.h"
#include "core/language.h"
#include "platform/time/timer_service.h"
#include "songlists/explorer_model.h"
#include "songlists/songlists_state.h"
#include "songlists/ui/media_explorer_ctl.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::vector<zv::ExplorerRow> MakeRows(std::size_t n) {
    std::mt19937 rng(7);
    const char* words[] = {"Love", "night", "Blue", "rain", "Dance", "fire", "Heart", "sky", "Road", "Città"};
    std::vector<zv::ExplorerRow> rows;
    rows.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        std::string name = (rng() % 10 == 0) ? std::to_string(rng() % 5000)
                                               : std::string(words[rng() % 10]) + " " + words[rng() % 10] + " " +
                                                     std::to_string(rng() % 1000) + ".mid";
        rows.push_back({name, "/music/f" + std::to_string(rng() % 10000) + "/" + name});
    }
    return rows;
}

void BM_SortRows(benchmark::State& state) {
    const std::vector<zv::ExplorerRow> rows = MakeRows(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<zv::ExplorerRow> copy = rows;
        state.ResumeTiming();
        zv::SortExplorerRows(copy);
        benchmark::DoNotOptimize(copy.data());
    }
}
BENCHMARK(BM_SortRows)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_FindNext(benchmark::State& state) {
    std::vector<zv::ExplorerRow> rows = MakeRows(static_cast<std::size_t>(state.range(0)));
    rows.push_back({"The Only Target.mid", "/music/The Only Target.mid"});
    for (auto _ : state) {
        const auto hit = zv::FindInExplorerRows(rows, "only target", 0, true);
        benchmark::DoNotOptimize(hit);
    }
}
BENCHMARK(BM_FindNext)->Arg(100000)->Unit(benchmark::kMillisecond);

QApplication& Gui() {
    static int argc = 1;
    static char name[] = "bench_explorer";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        // Left to the end of the process on purpose: a static one is torn
        // down after Qt's platform plugin is gone and crashes the exit.
        new QApplication(argc, argv);
    }
    return *qobject_cast<QApplication*>(QCoreApplication::instance());
}

// 10,000 folders two levels deep, 10 matching files each, and 2 that do not
// match.
fs::path ScanTree() {
    if (const char* given = std::getenv("ZV_BENCH_EXPLORER_TREE")) return given;
    static QTemporaryDir dir;
    static bool made = false;
    const fs::path root = fs::path(dir.path().toStdString()) / "tree";
    if (made) return root;
    const char* ext[] = {"mid", "KAR", "mp3", "Wav"};
    for (int a = 0; a < 100; ++a)
        for (int b = 0; b < 100; ++b) {
            const fs::path f = root / ("artist" + std::to_string(a)) / ("album" + std::to_string(b));
            fs::create_directories(f);
            for (int i = 0; i < 10; ++i) std::ofstream(f / ("track" + std::to_string(i) + "." + ext[i % 4]));
            std::ofstream(f / "cover.jpg");
            std::ofstream(f / "notes.txt");
        }
    made = true;
    return root;
}

void BM_ScanUiThread(benchmark::State& state) {
    Gui();
    const fs::path root = ScanTree();
    double worstGapMs = 0, updatesPerSecond = 0, readyMs = 0;
    std::size_t rows = 0;
    for (auto _ : state) {
        zv::App app;
        QTemporaryDir program;
        app.core.paths.ProgramFolder = program.path().toStdString();
        zv::LoadLanguageStrings(app, "EN");
        app.core.services.timers = std::make_shared<zv::platform::QtTimerService>();
        app.core.opt.MediaExplorerPattern = "*.mid;*.kar;*.mp3;*.wav;";
        zv::MediaExplorerCtl panel(app);
        panel.host.places = [] { return std::vector<zv::ExplorerPlace>{{"/", "/"}}; };
        panel.Initialise();
        panel.SetFolder(root.string());
        int updates = 0;
        QString lastText;
        QElapsedTimer clock;
        qint64 lastTick = 0;
        double worst = 0;
        QTimer tick;
        tick.setTimerType(Qt::PreciseTimer);
        tick.setInterval(1);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            const qint64 now = clock.nsecsElapsed();
            worst = std::max(worst, (now - lastTick) / 1e6);
            lastTick = now;
            if (panel.LabelAnalize->text() != lastText) {
                lastText = panel.LabelAnalize->text();
                ++updates;
            }
        });
        clock.start();
        tick.start();
        panel.ScanSubFoldersReleased();
        while (panel.listing().Running()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QCoreApplication::processEvents();
        const double elapsed = clock.nsecsElapsed() / 1e6;
        tick.stop();
        worstGapMs = worst;
        readyMs = elapsed;
        updatesPerSecond = elapsed > 0 ? updates * 1000.0 / elapsed : 0;
        rows = panel.model().rows().size();
    }
    state.counters["rows"] = static_cast<double>(rows);
    state.counters["ready_ms"] = readyMs;
    state.counters["worst_ui_gap_ms"] = worstGapMs;
    state.counters["progress_per_s"] = updatesPerSecond;
}
BENCHMARK(BM_ScanUiThread)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
