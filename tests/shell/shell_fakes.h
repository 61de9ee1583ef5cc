#pragma once
// A rig that builds a Shell on the recording fakes (one ordered call log for
// window calls, hooks and message boxes) with a private program folder, a
// manual clock, manual timers and a scripted keyboard.

#include "core/app.h"
#include "shell/shell.h"
#include "tests/support/fake_services.h"
#include "tests/support/recording_shell.h"
#include "tests/support/fake_time.h"
#include "core/core_state.h"

#include <QTemporaryDir>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace zv::test {

// Message boxes into the same log, answered from a script.
class LoggingMessageBox : public ScriptedMessageBox {
public:
    explicit LoggingMessageBox(CallLog& log) : log_(log) {}
    MsgAnswer Show(const std::string& title, const std::string& text, MsgIcon icon,
                   MsgButtons buttons) override {
        log_.push_back("Box(" + title + ")");
        return ScriptedMessageBox::Show(title, text, icon, buttons);
    }

private:
    CallLog& log_;
};

// A Shell on fakes, with the manual clock and timers installed as services.
struct ShellRig {
    QTemporaryDir dir;  // the program folder: the exit writes the options there
    App app;
    CallLog log;
    RecordingShellCalls calls{log};
    RecordingShellHooks hooks{log};
    RecordingView view;
    FakeGrid grid{&log};
    RecordingMenuPresenter menus;
    FakePointer pointer;
    FakeMonotonicClock clock;
    std::shared_ptr<ManualTimerService> timers = std::make_shared<ManualTimerService>(clock);
    std::shared_ptr<platform::KeyStateTable> keys = std::make_shared<platform::KeyStateTable>();
    std::shared_ptr<LoggingMessageBox> boxes = std::make_shared<LoggingMessageBox>(log);
    std::unique_ptr<Shell> shell;

    ShellRig() {
        app.core.paths.ProgramFolder = dir.path().toStdString();
        hooks.Install(app);
        app.core.services.timers = timers;
        app.core.services.keys = keys;
        app.core.services.messages = boxes;
        app.core.lang.UiText.assign(kUiTextSlotCount, "");
        for (int i = 0; i < kUiTextSlotCount; ++i) app.core.lang.UiText[i] = "T" + std::to_string(i);
        shell = std::make_unique<Shell>(app, calls, view, grid, menus, pointer);
        shell->SetWindowSize(1024, 600, 1024);
    }
    Shell& s() { return *shell; }
    Control& c(const std::string& name) { return shell->controls().at(name); }
    void Tick(int ms) { timers->Advance(ms); }
};

}  // namespace zv::test
