// Start-up time: from process start to the main window shown, with the
// shipped pictures and language table and a fresh program folder. Reported,
// not asserted. Run under a display (xvfb-run) or with QT_QPA_PLATFORM=offscreen.
#include "zv_paths.h"
#include "core/app.h"
#include "core/options.h"
#include "core/startup.h"
#include "core/ui/forms.h"
#include "core/ui/startup_ui.h"
#include "platform/fonts.h"
#include "core/core_state.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

namespace {

// Taken while the program's static objects are made, as close to the
// process start as a program can see.
const auto gProcessStart = std::chrono::steady_clock::now();

struct OneStart {
    QTemporaryDir dir;
    std::unique_ptr<zv::App> app = std::make_unique<zv::App>();
    std::unique_ptr<zv::QtStartupUi> ui;
    OneStart() {
        app->core.paths.ProgramFolder = dir.path().toStdString();
        app->core.paths.ResFolder = std::filesystem::path(ZV_SOURCE_DIR) / "res";
        ui = std::make_unique<zv::QtStartupUi>(*app);
    }
    void Run() {
        ui->ShowSplash();
        zv::RunStartup(*app, *ui);
        QApplication::processEvents();  // the first paint of the shown window
    }
};

// The first start of the process, QApplication included: what a performer
// waits for. One iteration only: a process starts once.
void BM_ProcessStartToMainWindowShown(benchmark::State& state) {
    for (auto _ : state) {
        int argc = 1;
        static char name[] = "zavora";
        char* argv[] = {name, nullptr};
        static QApplication* qapp = nullptr;
        if (!qapp) {
            qapp = new QApplication(argc, argv);
            zv::platform::ApplyFontSubstitutions();
        }
        OneStart start;
        start.Run();
        const auto shown = std::chrono::steady_clock::now();
        state.counters["process_start_to_shown_ms"] =
            std::chrono::duration<double, std::milli>(shown - gProcessStart).count();
        benchmark::DoNotOptimize(start.ui->MainWindow()->isVisible());
    }
}
BENCHMARK(BM_ProcessStartToMainWindowShown)->Iterations(1)->Unit(benchmark::kMillisecond);

// Later starts in the same process: the sequence itself (language, options,
// pictures, window) without the one-time costs of the toolkit.
void BM_StartupSequence(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto start = std::make_unique<OneStart>();
        state.ResumeTiming();
        start->Run();
        state.PauseTiming();
        start.reset();
        QApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StartupSequence)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
