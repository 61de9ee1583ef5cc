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

#include <benchmark/benchmark.h>

#include <QApplication>

#include <memory>

namespace {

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

struct DragPointer : zv::IPointer {
    double y = 150;
    int Buttons() const override { return 1; }
    double CursorX() const override { return 200; }
    double CursorY() const override { return y; }
};

struct NullMenus : zv::IMenuPresenter {
    std::string PopUp(const std::string&, int, int) override { return {}; }
};

void BM_FormResizeWidgets(benchmark::State& state) {
    zv::App app;
    zv::test::CallLog log;
    zv::test::RecordingShellCalls calls{log};
    NullMenus menus;
    DragPointer pointer;
    zv::shell::Mainw w(app, &calls, &menus, &pointer);
    const int W = static_cast<int>(state.range(0)), H = static_cast<int>(state.range(1));
    w.resize(W, H);
    for (auto _ : state) {
        w.shell().SetWindowSize(W, H, W);
        w.shell().Form_Resize();
    }
}
BENCHMARK(BM_FormResizeWidgets)->Args({1024, 600})->Args({1280, 720})->Args({1920, 1080})->Unit(benchmark::kMillisecond);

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
    r.app.core.services.keys = std::make_shared<zv::platform::KeyStateTable>();
    for (auto _ : state) r.shell.TimerKey_Tick();
}
BENCHMARK(BM_TimerKeyIdle)->Unit(benchmark::kMicrosecond);

void BM_TimerKeyHandOff(benchmark::State& state) {
    EngineRig r;
    r.app.core.services.keys = std::make_shared<zv::platform::KeyStateTable>();
    for (auto _ : state) {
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
        r.pointer.y = 150 + (i++ % 200);
        r.shell.TimerGestures_Tick();
    }
}
BENCHMARK(BM_TimerGesturesDrag)->Unit(benchmark::kMicrosecond);

void BM_LoadAndExit(benchmark::State& state) {
    for (auto _ : state) {
        EngineRig r;
        r.shell.Load({});
        r.shell.CloseRequested();
    }
}
BENCHMARK(BM_LoadAndExit)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_FONT_DPI", "96");
    QApplication qapp(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
