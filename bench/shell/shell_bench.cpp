// Speed of the main window's hot paths, reported only: a full resize at three
// window sizes (one frame, 16 ms, is the budget), a key-timer tick idle and
// with an end-of-song hand-off (0.5 ms), a gesture tick during a drag
// (0.5 ms), and the load handler and the exit on null back ends.

#include "core/app.h"
#include "shell/shell.h"
#include "shell/ui/mainw.h"
#include "platform/time/timer_service.h"
#include "core/core_state.h"
#include "sequencer/sequencer_state.h"
#include "tests/support/recording_shell.h"
#include "platform/keys.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QKeyEvent>

#include <algorithm>
#include <chrono>
#include <iterator>
#include <vector>

#include <memory>

namespace {

// A grid of fixed answers: the setters and line moves drop their arguments, so a scroll or row
// change made by one tick is not seen by the next and each pass reads the same 100 rows, one
// column and rectangle.
struct NullGrid : zv::IGrid {
    int TopRow() const override { return 0; }
    void SetTopRow(int) override {}
    int Row() const override { return 0; }
    void SetRow(int) override {}
    int LeftCol() const override { return 0; }
    void SetLeftCol(int) override {}
    int Col() const override { return 0; }
    void SetCol(int) override {}
    int Rows() const override { return 100; }
    int Cols() const override { return 1; }
    int CellForeColor() const override { return 0; }
    void SetBackColorSel(int) override {}
    bool Enabled() const override { return true; }
    void SetEnabled(bool) override {}
    void LineUp() override {}
    void LineDown() override {}
    void LineLeft() override {}
    void LineRight() override {}
    void SelChange() override {}
    ScreenRect RectOnScreen() const override { return {100, 100, 500, 400}; }
};

// The button state is a constant 1, so a drag never ends by release. The y field is left open for
// the benchmark to move between ticks; x stays at 200.
struct DragPointer : zv::IPointer {
    double y = 150;
    int Buttons() const override { return 1; }
    double CursorX() const override { return 200; }
    double CursorY() const override { return y; }
};

// Both calls return an empty string at once, so nothing waits for a user to choose an entry.
struct NullMenus : zv::IMenuPresenter {
    std::string PopUp(const std::string&, int, int) override { return {}; }
    std::string PopUpOnScreen(const std::string&, int, int) override { return {}; }
};

void BM_FormResizeWidgets(benchmark::State& state) {
    zv::App app;
    zv::test::CallLog log;
    zv::test::RecordingShellCalls calls{log};
    NullMenus menus;
    DragPointer pointer;
    // Declared after everything it is given a pointer or reference to, so it is destroyed first,
    // while those objects still exist.
    zv::shell::Mainw w(app, &calls, &menus, &pointer);
    const int W = static_cast<int>(state.range(0)), H = static_cast<int>(state.range(1));
    // The widget gets its size once, before timing. The loop then repeats the layout at that same
    // size, so a pass measures a full Form_Resize and not a change from one size to another.
    w.resize(W, H);
    for (auto _ : state) {
        w.shell().SetWindowSize(W, H, W);
        w.shell().Form_Resize();
    }
}
BENCHMARK(BM_FormResizeWidgets)->Args({1024, 600})->Args({1280, 720})->Args({1920, 1080})->Unit(benchmark::kMillisecond);

// Member order matters here: log must exist before calls, and shell comes last because its
// constructor takes references to the others. Destruction runs the other way, shell first.
struct EngineRig {
    zv::App app;
    zv::test::CallLog log;
    zv::test::RecordingShellCalls calls{log};
    zv::test::RecordingView view;
    NullGrid grid;
    NullMenus menus;
    DragPointer pointer;
    zv::Shell shell{app, calls, view, grid, menus, pointer};
};

void BM_TimerKeyIdle(benchmark::State& state) {
    EngineRig r;
    // A fresh key table, in which this benchmark sets no key, must be in place before the first
    // tick.
    r.app.core.services.keys = std::make_shared<zv::platform::KeyStateTable>();
    for (auto _ : state) r.shell.TimerKey_Tick();
}
BENCHMARK(BM_TimerKeyIdle)->Unit(benchmark::kMicrosecond);

void BM_TimerKeyHandOff(benchmark::State& state) {
    EngineRig r;
    r.app.core.services.keys = std::make_shared<zv::platform::KeyStateTable>();
    for (auto _ : state) {
        // Raised again inside the loop so that each timed tick starts with the flag set, whatever
        // the tick before did to it.
        r.app.seq.SongEnded = true;
        r.shell.TimerKey_Tick();
    }
}
BENCHMARK(BM_TimerKeyHandOff)->Unit(benchmark::kMicrosecond);

void BM_TimerGesturesDrag(benchmark::State& state) {
    EngineRig r;
    r.app.core.opt.GridLayout = 0;
    r.app.core.derived.GridRowHeight = 450;
    r.shell.controls().at("FrameList").visible = true;
    int i = 0;
    for (auto _ : state) {
        // The pointer walks down one unit per tick from 150 to 349, then jumps back: i = 199 gives
        // 349 and i = 200 gives 150 again.
        r.pointer.y = 150 + (i++ % 200);
        r.shell.TimerGestures_Tick();
    }
}
BENCHMARK(BM_TimerGesturesDrag)->Unit(benchmark::kMicrosecond);

void BM_LoadAndExit(benchmark::State& state) {
    for (auto _ : state) {
        // Built anew in each pass so that Load meets a fresh app and shell, not ones already
        // closed. The time reported therefore includes making and destroying the rig.
        EngineRig r;
        r.shell.Load({});
        r.shell.CloseRequested();
    }
}
BENCHMARK(BM_LoadAndExit)->Unit(benchmark::kMillisecond);

// The shortcut dispatcher for keys whose commands load nothing (volumes, the
// mixer keys, the chord bar, locators, the lock), on null back ends. Each
// key is timed on its own; the p99 is reported as a counter (goal: 2 ms).
const std::pair<int, int> kNonLoadingKeys[] = {
    {33, 1}, {34, 1}, {77, 0}, {77, 3}, {67, 0}, {73, 0}, {88, 0}, {87, 0}, {52, 0}, {53, 1},
    {65, 0}, {66, 0}, {68, 0}, {85, 0}, {46, 0}, {81, 0}, {27, 0}, {187, 1}, {189, 1}, {90, 0},
};

void BM_ShortcutKeyNonLoading(benchmark::State& state) {
    EngineRig r;
    zv::test::RecordingShellHooks hooks{r.log};
    hooks.Install(r.app);
    r.app.core.lang.UiText.assign(900, "text");
    std::vector<double> us;
    size_t i = 0;
    for (auto _ : state) {
        // The keys are taken in table order and wrap around after the last. The rig is shared by
        // all passes, so a key meets whatever state the earlier ones left.
        const auto [key, shift] = kNonLoadingKeys[i++ % std::size(kNonLoadingKeys)];
        const auto t0 = std::chrono::steady_clock::now();
        r.shell.Form_KeyDown(key, shift);
        // The clock is read before push_back runs, so growth of the vector stays out of the
        // sample, though not out of the library's own iteration time.
        us.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
        // The recording log would otherwise grow with the number of passes. Clearing it comes
        // after the sample is taken.
        if (r.log.size() > 1000) r.log.clear();
    }
    std::sort(us.begin(), us.end());
    // The index needs the sorted order: 1000 samples give 1000 * 99 / 100 = 990. The empty check
    // keeps size() - 1 from wrapping around.
    if (!us.empty()) state.counters["p99_us"] = us[std::min(us.size() - 1, us.size() * 99 / 100)];
}
BENCHMARK(BM_ShortcutKeyNonLoading)->Unit(benchmark::kMicrosecond);

// 10,000 mixed key events through the key-code table and the dispatcher
// (goal: 10 us each).
void BM_TranslateAndDispatch10k(benchmark::State& state) {
    EngineRig r;
    zv::test::RecordingShellHooks hooks{r.log};
    hooks.Install(r.app);
    r.app.core.lang.UiText.assign(900, "text");
    struct Ev {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
    };
    const Ev mix[] = {{Qt::Key_PageUp, Qt::ShiftModifier}, {Qt::Key_M, Qt::NoModifier}, {Qt::Key_C, Qt::NoModifier},
                      {Qt::Key_4, Qt::NoModifier},          {Qt::Key_X, Qt::NoModifier}, {Qt::Key_Escape, Qt::NoModifier},
                      {Qt::Key_Left, Qt::NoModifier},       {Qt::Key_A, Qt::NoModifier}, {Qt::Key_F5, Qt::ControlModifier},
                      {Qt::Key_Minus, Qt::ShiftModifier}};
    // The events are made before the loop and reused by each pass, so only translation and
    // dispatch are timed, not allocation. With ten kinds in the mix, each occurs 1000 times.
    std::vector<std::unique_ptr<QKeyEvent>> events;
    events.reserve(10000);
    for (int i = 0; i < 10000; ++i) {
        const Ev& e = mix[i % std::size(mix)];
        events.push_back(std::make_unique<QKeyEvent>(QEvent::KeyPress, e.key, e.mods));
    }
    for (auto _ : state) {
        for (const auto& e : events) {
            const zv::platform::KeyCode k = zv::platform::KeyCodeFromEvent(*e);
            r.shell.Form_KeyDown(k.vk, k.shift);
        }
        r.log.clear();
    }
    // The rate is events divided by seconds, and the invert flag turns it into time per event:
    // 100,000 events in 1 s come out as 0.00001 s, which is 10 us.
    state.counters["per_event_us"] =
        benchmark::Counter(10000.0 * state.iterations(), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_TranslateAndDispatch10k)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Offscreen unless a platform is named: the X key benchmarks need a real
    // display (QT_QPA_PLATFORM=xcb under xvfb-run) and skip without one.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Set before QApplication is built, since Qt reads it at startup. A fixed font DPI keeps text
    // sizes, and the layout work that depends on them, from varying with the display.
    qputenv("QT_FONT_DPI", "96");
    // Must exist before any benchmark makes a widget. It also takes Qt's own options out of argv
    // first, so the check for unrecognized arguments below does not reject them.
    QApplication qapp(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
