// The database window on a 200,000-song library: scrolling the grid (wheel
// steps, page-downs, thumb jumps to cold pages, a thumb drag), each also
// with 10,000 rows selected and under select-all; the load to the first
// painted page; a new result to the first painted page; the counts; select-
// all, a Shift range and the clearing of 10,000 rows; and the model's memory.
// Each frame is the action through a synchronous repaint of the grid.
//
// Runs offscreen unless QT_QPA_PLATFORM names a platform (xcb under xvfb-run
// for the measures with a real display).

#include "bench/bench_stats.h"
#include "bench/database/library_setup.h"
#include "core/app.h"
#include "core/core_state.h"
#include "core/language.h"
#include "database/database_state.h"
#include "database/database_window_state.h"
#include "database/grid_controller.h"
#include "database/grid_model.h"
#include "database/song_db.h"
#include "database/ui/data_grid.h"
#include "database/ui/database_window.h"
#include "shell/shell.h"

#include <SQLiteCpp/Database.h>
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QScrollBar>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace zv::bench_window {
namespace {

// Per-frame times of one run, in milliseconds, as counters.
void ReportFrames(benchmark::State& state, const std::vector<double>& ms) { bench::ReportSamples(state, ms, "ms"); }

// One iteration per repetition means the timed loop in each body runs once per call, so the
// counters a body sets describe one whole pass. The 20 repetitions supply the spread, and only
// their aggregates are printed.
void Runs(benchmark::internal::Benchmark* b) {
    b->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(20)->ReportAggregatesOnly(true);
}

// A main window that is not there.
class NoMain : public db::IDatabaseWindowHost {
public:
    db::MainFrameGeometry MainGeometry() override { return {}; }
    void HideMainWindow() override {}
    void ShowMainWindow() override {}
    void ApplyMainLayout() override {}
    void SetHandoffs(bool) override {}
    bool KarMonitorShown() override { return false; }
    void ToggleKarMonitor() override {}
    void SyncMonitorChecks() override {}
    void ShowDbSetup(IDbViewTargets&, QWidget*) override {}
    IMenuPresenter& Menus(QWidget&) override { return menus_; }

private:
    // Each popup call returns an empty string at once, so no menu can open and hold up a run that
    // nobody is watching.
    class NoMenus : public IMenuPresenter {
    public:
        std::string PopUp(const std::string&, int, int) override { return {}; }
        std::string PopUpOnScreen(const std::string&, int, int) override { return {}; }
        std::string PopUpWithDefault(const std::string&, int, int, const std::string&) override { return {}; }
    } menus_;
};

// Linux only. A line such as "VmRSS:   123456 kB" gives 123456, because stol skips the leading
// blanks and stops at the unit. Without that file or line the result is 0.
long RssKb() {
    std::ifstream f("/proc/self/status");
    std::string line;
    while (std::getline(f, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return 0;
}

// The member order matters. Members are destroyed in reverse, so the window goes before the host
// and the App it was constructed with.
struct Library {
    bench::BoundLibrary library;
    App& app = library.app;
    NoMain host;
    std::unique_ptr<db::DataBaseW> w;

    // Built at the first call and shared by all the measures below, since making the library is
    // costly. Sort, scroll position and selection therefore carry over from one measure to the
    // next, and each must set what it depends on.
    static Library& Get() {
        static Library lib;
        return lib;
    }
    db::DataBaseW& Window() {
        if (!w) Open();
        return *w;
    }
    void Open() {
        // Destroys the old window first. Assigning the new one directly would construct it while
        // the old one still existed on the same App.
        w.reset();
        w = std::make_unique<db::DataBaseW>(app, host, nullptr);
        w->Load();
        w->Show();
        Paint();
    }
    // Needs an open window, as it uses w without checking it. repaint() draws before it returns,
    // then the events still queued are run.
    void Paint() {
        w->grid().viewport()->repaint();
        QApplication::processEvents();
    }
    // The selection a measure runs under: 0 none, 1 10,000 rows, 2 select-all.
    void Select(int kind) {
        db::DataBaseW& dbw = Window();
        // The selected IDs and the select-all flag are separate state, so both are reset before
        // one of them is set. Otherwise a kind left by an earlier measure would mix with the new
        // one.
        app.db.window.selection.Clear();
        app.db.window.AllSelected = false;
        if (kind == 1) {
            const auto& ids = dbw.grid().RowIds();
            std::vector<std::int64_t> some;
            // Takes every seventh row, so 10,000 picks spread over the first 70,000 rows instead
            // of forming one block. A shorter list gives fewer: 1,400 rows give 200.
            for (size_t i = 0; i < ids.size() && some.size() < 10000; i += 7) some.push_back(ids[i]);
            app.db.window.selection.Assign(some);
        } else if (kind == 2) {
            app.db.window.AllSelected = true;
        }
        dbw.model().RepaintAll();
    }
};

// Times each step together with the repaint it causes, and passes the step its frame number from
// 0. Events are not processed between frames, so work a step merely queues is not in its time. The
// window must already be open.
template <class Step>
std::vector<double> Frames(Library& lib, int count, Step step) {
    std::vector<double> ms;
    ms.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        step(i);
        lib.w->grid().viewport()->repaint();
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    return ms;
}

// Argument: the selection (0 none, 1 10,000 rows, 2 select-all).
void BM_ScrollWheel(benchmark::State& state) {
    Library& lib = Library::Get();
    lib.Select(static_cast<int>(state.range(0)));
    db::DataBaseW& w = lib.Window();
    for (auto _ : state) {
        w.grid().verticalScrollBar()->setValue(0);
        // Frames 0 to 199 of each 400 wheel one way and 200 to 399 wheel back, so 2,000 frames
        // make five round trips from the top.
        ReportFrames(state, Frames(lib, 2000, [&](int i) { w.MouseWheel(0, i % 400 < 200 ? -120 : 120, 0, 0); }));
    }
}
BENCHMARK(BM_ScrollWheel)->Arg(0)->Arg(1)->Arg(2)->Apply(Runs);

void BM_ScrollPageDown(benchmark::State& state) {
    Library& lib = Library::Get();
    lib.Select(static_cast<int>(state.range(0)));
    db::DataBaseW& w = lib.Window();
    for (auto _ : state) {
        w.grid().verticalScrollBar()->setValue(0);
        // At least one row, so that a page step of 0 still moves the grid.
        const int page = std::max(1, w.grid().verticalScrollBar()->pageStep());
        ReportFrames(state, Frames(lib, 500, [&](int) { w.grid().ScrollRows(page); }));
    }
}
BENCHMARK(BM_ScrollPageDown)->Arg(0)->Arg(1)->Arg(2)->Apply(Runs);

void BM_ScrollThumbJump(benchmark::State& state) {
    Library& lib = Library::Get();
    lib.Select(static_cast<int>(state.range(0)));
    db::DataBaseW& w = lib.Window();
    // The fixed seed, set anew on each call, gives every repetition the same jumps as long as the
    // bar's range is unchanged.
    std::mt19937 rng(7);
    for (auto _ : state) {
        w.model().DropCache();  // every jump lands on a cold page
        QScrollBar* bar = w.grid().verticalScrollBar();
        std::uniform_int_distribution<int> at(0, bar->maximum());
        ReportFrames(state, Frames(lib, 200, [&](int) { bar->setValue(at(rng)); }));
    }
}
BENCHMARK(BM_ScrollThumbJump)->Arg(0)->Arg(1)->Arg(2)->Apply(Runs);

void BM_ScrollThumbDrag(benchmark::State& state) {
    Library& lib = Library::Get();
    lib.Select(static_cast<int>(state.range(0)));
    db::DataBaseW& w = lib.Window();
    for (auto _ : state) {
        QScrollBar* bar = w.grid().verticalScrollBar();
        // Starts a third of the way down and moves a thousandth of the range per frame. With a
        // maximum of 199,970 that is from 66,656 in steps of 199, ending at 126,157, well short of
        // the end. Below 1,000 the division gives 0, and the minimum of 1 keeps the thumb moving.
        const int from = bar->maximum() / 3, step = std::max(1, bar->maximum() / 1000);
        ReportFrames(state, Frames(lib, 300, [&](int i) { bar->setValue(from + i * step); }));
    }
}
BENCHMARK(BM_ScrollThumbDrag)->Arg(0)->Arg(1)->Arg(2)->Apply(Runs);

void BM_WindowLoadToFirstPage(benchmark::State& state) {
    Library& lib = Library::Get();
    // The library is fetched before the loop, so making it is not timed. Destroying a window left
    // by an earlier measure is.
    for (auto _ : state) lib.Open();
}
BENCHMARK(BM_WindowLoadToFirstPage)->Apply(Runs);

// Argument: the sort column (1 ID, 3 Title, 4 Artist, 6 File).
void BM_RefreshListToFirstPage(benchmark::State& state) {
    Library& lib = Library::Get();
    db::DataBaseW& w = lib.Window();
    w.sort() = {static_cast<int>(state.range(0)), false};
    for (auto _ : state) {
        w.controller().RefreshList();
        lib.Paint();
    }
    // Puts back ascending ID order, because the measures that follow use the same window.
    w.sort() = {1, false};
}
BENCHMARK(BM_RefreshListToFirstPage)->Arg(1)->Arg(3)->Arg(4)->Arg(6)->Apply(Runs);

void BM_FilteredToFirstPage(benchmark::State& state) {
    Library& lib = Library::Get();
    db::DataBaseW& w = lib.Window();
    for (auto _ : state) {
        w.controller().cmbFilterList_Click(7);
        w.controller().CmbFilterType_Click(1);
        lib.Paint();
        // Going back to 0 keeps the filter from reaching later measures. It happens inside the
        // loop, so its time counts too.
        w.controller().cmbFilterList_Click(0);
        w.controller().CmbFilterType_Click(0);
    }
}
BENCHMARK(BM_FilteredToFirstPage)->Apply(Runs);

void BM_ShowDatabaseStats(benchmark::State& state) {
    db::DataBaseW& w = Library::Get().Window();
    for (auto _ : state) w.ShowDatabaseStats();
}
BENCHMARK(BM_ShowDatabaseStats)->Apply(Runs);

void BM_SelectAll(benchmark::State& state) {
    Library& lib = Library::Get();
    db::DataBaseW& w = lib.Window();
    for (auto _ : state) {
        w.Cmd_ALLsel_Click();
        lib.Paint();
    }
}
BENCHMARK(BM_SelectAll)->Apply(Runs);

void BM_ShiftRange10000(benchmark::State& state) {
    Library& lib = Library::Get();
    db::DataBaseW& w = lib.Window();
    for (auto _ : state) {
        state.PauseTiming();
        lib.Select(0);
        // Rows 100 to 10,099 inclusive make the 10,000.
        w.state().SelectionAnchorRow = 100;
        w.state().ShiftSelecting = true;
        state.ResumeTiming();
        w.DataGrid_SelChange(10099, 1);
        lib.Paint();
        state.PauseTiming();
        // Turned off again so that later selection changes in the shared window do not start out
        // as Shift ranges.
        w.state().ShiftSelecting = false;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ShiftRange10000)->Apply(Runs);

void BM_ClearGridSelection10000(benchmark::State& state) {
    Library& lib = Library::Get();
    db::DataBaseW& w = lib.Window();
    for (auto _ : state) {
        state.PauseTiming();
        // Selects the rows afresh for each pass, outside the timing, because the clearing leaves
        // nothing to clear a second time.
        lib.Select(1);
        state.ResumeTiming();
        w.ClearGridSelection();
        lib.Paint();
    }
}
BENCHMARK(BM_ClearGridSelection10000)->Apply(Runs);

// The resident memory the loaded window adds above an empty one.
void BM_ModelMemory(benchmark::State& state) {
    Library& lib = Library::Get();
    for (auto _ : state) {
        lib.w.reset();
        lib.app.db.window.selection.Clear();
        const long before = RssKb();
        lib.Open();
        // Fetched after Open(), since the previous window's scroll bar was destroyed with it.
        QScrollBar* bar = lib.w->grid().verticalScrollBar();
        for (int i = 0; i <= 100; ++i) {
            // Visits 101 evenly spaced positions from top to bottom and paints each, so the figure
            // covers more than the first page. At a maximum of 199,970, i = 50 gives 99,985.
            bar->setValue(bar->maximum() * i / 100);
            lib.Paint();
        }
        state.counters["rss_added_mb"] = static_cast<double>(RssKb() - before) / 1024.0;
    }
}
BENCHMARK(BM_ModelMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace zv::bench_window

// The window needs a QApplication; the other measures of this program run
// under it as well.
int main(int argc, char** argv) {
    // Both variables must be set before the QApplication is constructed, which is when Qt reads
    // them. The fixed DPI keeps text size from following the display's setting.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_FONT_DPI", "96");
    QApplication qapp(argc, argv);
    // QApplication has already taken Qt's own options out of argv and this call removes the
    // benchmark ones, so anything left is unknown and ends the program with 1.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
