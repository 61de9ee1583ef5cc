// A window-size command on the real main window, from the command to the end
// of its one layout pass (the budget is 150 ms), alternating between the
// 1024 x 600 window and the work area so every run really changes the size;
// and a view switch with its docking.

#include "core/app.h"
#include "core/core_state.h"
#include "platform/time/timer_service.h"
#include "shell/shell.h"
#include "shell/shell_state.h"
#include "shell/ui/mainw.h"
#include "shell/ui/views_ui.h"
#include "tests/support/recording_shell.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>

namespace {

struct ViewBenchMenus : zv::IMenuPresenter {
    std::string PopUp(const std::string&, int, int) override { return {}; }
    std::string PopUpOnScreen(const std::string&, int, int) override { return {}; }
};

struct ViewBenchPointer : zv::IPointer {
    int Buttons() const override { return 0; }
    double CursorX() const override { return 0; }
    double CursorY() const override { return 0; }
};

struct WindowRig {
    zv::App app;
    zv::test::CallLog log;
    zv::test::RecordingShellCalls calls{log};
    ViewBenchMenus menus;
    ViewBenchPointer pointer;
    std::unique_ptr<zv::shell::Mainw> w;
    WindowRig() {
        app.core.services.timers = std::make_shared<zv::platform::QtTimerService>();
        w = std::make_unique<zv::shell::Mainw>(app, &calls, &menus, &pointer);
        zv::shell::InstallViews(app, *w);
        w->show();
    }
    ~WindowRig() { w.reset(); }
    void Run(const char* command) {
        app.shell.commands.Run(command);
        while (app.core.NO_RESIZE_RTN) QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
};

void BM_WindowSizeCommand(benchmark::State& state) {
    WindowRig r;
    bool small = false;
    for (auto _ : state) {
        small = !small;
        r.Run(small ? "PopDim600" : "PopDimWin");
    }
}
BENCHMARK(BM_WindowSizeCommand)->Unit(benchmark::kMillisecond)->Iterations(40);

void BM_ViewSwitch(benchmark::State& state) {
    WindowRig r;
    bool edit = false;
    for (auto _ : state) {
        edit = !edit;
        r.app.shell.commands.Run(edit ? "PopEditView" : "PopExplorer");
    }
}
BENCHMARK(BM_ViewSwitch)->Unit(benchmark::kMillisecond);

}  // namespace
