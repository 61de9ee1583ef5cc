#include "app/prelisten_wiring.h"

#include "core/app.h"
#include "shell/command_registry.h"
#include "shell/layout.h"
#include "shell/shell.h"
#include "shell/shell_state.h"
#include "shell/ui/mainw.h"
#include "songlists/pre_listen.h"
#include "songlists/ui/pre_ascolto.h"

#include <QAbstractButton>

namespace zv {

namespace {

bool ControlShown(shell::Mainw& w, const char* name) {
    const Controls& c = w.shell().controls();
    return c.has(name) && c.at(name).visible;
}

void FocusPicture1(shell::Mainw& w) {
    if (!w.isVisible()) return;
    if (QWidget* p = w.control("Picture1")) p->setFocus(Qt::OtherFocusReason);
}

}  // namespace

void WirePreListen(App& app, shell::Mainw& w) {
    shell::Mainw* win = &w;
    auto* panel = dynamic_cast<PreAscolto*>(w.control("PreAscolto1"));
    if (panel) {
        // The panel's place is a control of the main window: its table
        // says whether it shows, so the layout's pushes keep it.
        panel->setPanelVisible = [win, panel](bool on) {
            win->PullControls();
            Controls& c = win->shell().controls();
            if (c.has("PreAscolto1")) c.at("PreAscolto1").visible = on;
            win->PushControls();
            // A push already under way (the panel's own show discarding a
            // song it cannot play) does not push again: the panel follows
            // its table entry here.
            panel->setVisible(on);
        };
        panel->focusPicture1 = [win] { FocusPicture1(*win); };
    }

    CommandRegistry& r = app.shell.commands;
    const std::pair<const char*, void (*)(App&)> methods[] = {
        {"PreAscolto.REW", PreListenREW},         {"PreAscolto.FW", PreListenFW},
        {"PreAscolto.FREW", PreListenFREW},       {"PreAscolto.FFW", PreListenFFW},
        {"PreAscolto.PLAY", PreListenPLAY},       {"PreAscolto.STOPPLAY", PreListenSTOPPLAY},
        {"PreAscolto.Discard", PreListenDiscard}, {"PreAscolto.SETLOC", PreListenSETLOC},
        {"PreAscolto.FINISHED", PreListenFINISHED}, {"PreAscolto.PAUSEPLAY", PreListenPAUSEPLAY},
    };
    for (const auto& [name, method] : methods) r.RegisterPlain(name, [&app, method] { method(app); });

    // The pre-listen button (and J): then, in any case, the keys go back to
    // the main window.
    r.RegisterPlain("vbkPrea", [&app, win] {
        PreListenButton(app, ControlShown(*win, "FrameList"));
        FocusPicture1(*win);
    });
    if (auto* b = qobject_cast<QAbstractButton*>(w.control("vbkPrea")))
        QObject::connect(b, &QAbstractButton::clicked, win, [&app] { app.shell.commands.Run("vbkPrea"); });
}

}  // namespace zv
