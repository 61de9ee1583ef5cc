#pragma once
// A main window over recording fakes: shell calls, menus, pointer, and the
// manual clock and timers installed as the application's timer service.

#include "core/app.h"
#include "core/core_state.h"
#include "shell/ui/mainw.h"
#include "tests/shell/shell_fakes.h"

#include <QTemporaryDir>

#include <memory>

namespace zv::test {

struct MainwFakes {
    QTemporaryDir dir;  // the program folder: the exit writes the options there
    CallLog log;
    RecordingShellCalls calls{log};
    RecordingShellHooks hooks{log};
    RecordingMenuPresenter menus;
    FakePointer pointer;
    FakeMonotonicClock clock;
    std::shared_ptr<ManualTimerService> timers = std::make_shared<ManualTimerService>(clock);
    std::shared_ptr<ScriptedMessageBox> boxes = std::make_shared<ScriptedMessageBox>();

    std::unique_ptr<shell::Mainw> MakeMainw(App& app) {
        app.core.services.timers = timers;
        if (!app.core.services.messages) app.core.services.messages = boxes;
        if (app.core.paths.ProgramFolder.empty()) app.core.paths.ProgramFolder = dir.path().toStdString();
        hooks.Install(app);
        return std::make_unique<shell::Mainw>(app, &calls, &menus, &pointer);
    }
};

}  // namespace zv::test
