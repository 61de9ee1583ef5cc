/*
 * Ties the mixer's locks and cover sets to the lock-file loads, the option steps, the main
 * window's load and the command registry. The callbacks share one LockLink, which carries the view
 * and remembers whether a cover set still has to be chosen. Lock files read before the MIDI
 * outputs open only mark the cover set as pending; the window's load step then selects it.
 */
#include "app/mixer_locks_wiring.h"

#include "core/app.h"
#include "core/core_state.h"
#include "mixer/cover_sets.h"
#include "mixer/key_names.h"
#include "mixer/locks.h"
#include "mixer/ui/lock_ui.h"
#include "shell/shell_state.h"
#include "shell/ui/mainw.h"
#include "song/song_hooks.h"
#include "song/song_model.h"
#include "synth/voice_names.h"

#include <memory>

namespace zv {
namespace {

// Shared state of the callbacks below; each holds a shared_ptr to it, so it outlives
// InstallMixerLocks.
struct LockLink {
    std::shared_ptr<MainwLockView> view;
    // The window's load opens the MIDI outputs after it reads the lock
    // files; a cover set chosen before would send into closed ports.
    bool outputsOpen = false;
    // True from a lock-state load with the outputs still closed until the window's load step
    // selects the cover set.
    bool coverPending = false;
};

}  // namespace

// Meant to run once per App: the hooks are appended to lists, so a second call would make each
// step run twice.
void InstallMixerLocks(App& app, shell::Mainw& w) {
    auto link = std::make_shared<LockLink>();
    link->view = std::make_shared<MainwLockView>(app, w);
    ConnectLockControls(app, w, link->view);

    LockFiles& files = app.core.derived.lockFiles;
    files.afterLockStatesLoaded.push_back({"mixer lock states", [link](App& a) {
                                               ShowLoadedLockStates(a, link->view.get(), link->outputsOpen);
                                               // At start-up outputsOpen is false, so this becomes
                                               // true and the load step finishes the work. On a
                                               // later reload outputsOpen is true and nothing is
                                               // left pending.
                                               link->coverPending = !link->outputsOpen;
                                           }});
    files.afterChannelDevicesLoaded.push_back(
        {"mixer port lock", [link](App& a) { ShowPortLock(a, link->view.get()); }});
    // Also when no device file was read: CheckLock released and disabled
    // while the channels may not have devices of their own.
    app.core.hooks.afterOptionsApplied.push_back(
        {"mixer port lock", [link](App& a) { ShowPortLock(a, link->view.get()); }});
    app.core.hooks.mainWindowLoadSteps.push_back({"mixer locks", [link](App& a) {
                                                      // Set before anything else here, so lock files
                                                      // loaded from now on are shown with the outputs
                                                      // counted as open.
                                                      link->outputsOpen = true;
                                                      ShowPortLock(a, link->view.get());
                                                      if (!link->coverPending) return;
                                                      // Cleared before the selection, so the same request
                                                      // is not carried out twice.
                                                      link->coverPending = false;
                                                      SelectCoverEntry(a, link->view.get(),
                                                                       a.core.derived.lockFiles.CoverSet);
                                                  }});
    auto& display = app.core.hooks.displayOptionSteps;
    display.push_back({"FillCoverCombo", [link](App& a) { FillCoverCombo(a, link->view.get()); }});
    display.push_back({"InitKeySignatureNames", [](App& a) { InitKeySignatureNames(a); }});
    display.push_back({"BuildVoiceNameTables", [](App& a) { BuildVoiceNameTables(a); }});

    App* a = &app;
    // The load hooks must already exist, since the pointer is used unchecked. The caller's lock
    // state is passed on unchanged.
    app.song.hooks.load->CoverStep = [a, link](bool callerHoldsLock) {
        CoverStepOfLoad(*a, link->view.get(), callerHoldsLock);
    };

    CommandRegistry& r = app.shell.commands;
    for (LockButton b : {LockButton::Ports, LockButton::Volume, LockButton::Eq, LockButton::Cover}) {
        shell::Mainw* win = &w;
        r.RegisterPlain(LockButtonName(b), [a, win, link, b] {
            // As a click: the button's value flips, then its handler runs.
            win->PullControls();
            // The pull comes first so that the table holds the button's present value: 0 gives
            // pressed true, any other value gives false. The new state is shown before the handler
            // gets it.
            const bool pressed = win->shell().controls().at(LockButtonName(b)).value == 0;
            link->view->ShowLockButton(b, pressed);
            LockButton_Click(*a, link->view.get(), b, pressed);
        });
    }
    r.Register("ComboCover", [a, link](const CommandArgs& args) {
        // A call without a number passes -1 as the entry; a call with 3 passes 3.
        SelectCoverEntry(*a, link->view.get(), args.ints.empty() ? -1 : args.ints.front());
    });
    shell::Mainw* win = &w;
    r.RegisterPlain("PopMasterTone", [win] { ShowMasterTransposePanel(*win); });
}

}  // namespace zv
