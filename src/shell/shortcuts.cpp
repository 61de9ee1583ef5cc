/*
 * Takes one key press through a fixed row of gates and ends in at most one branch of commands.
 * HandleShortcutKey holds the Dispatching flag for the length of the press, and tests recording,
 * exit and the lock before it touches the idle count or EscArmed; what is left goes to the digit
 * keys, MainEscBranch or the key map. EscArmed lives in the shell state, so that EscStop can join
 * two separate presses. The name lists further down are compared with the registry, so that check
 * belongs after the owners' registrations. ShellShortcutHost passes the window calls on.
 */
#include "shell/shortcuts.h"
#include "mixer/mixer_state.h"
#include "shell/waiting_owners.h"

#include "core/app.h"
#include "core/core_state.h"
#include "core/language.h"
#include "core/lock_files.h"
#include "karaoke/display_tick_state.h"
#include "karaoke/karaoke_state.h"
#include "karaoke/main_layout.h"
#include "sequencer/sequencer_state.h"
#include "shell/digit_keys.h"
#include "shell/key_map.h"
#include "shell/shell.h"
#include "shell/shell_state.h"
#include "songlists/songlists_state.h"

#include <algorithm>
#include <set>

namespace zv {

namespace {

bool Shown(IShortcutHost& host, const char* name) {
    const Controls& c = host.controls();
    return c.has(name) && c.at(name).visible;
}

// What the search box takes as its own typing (without Ctrl or Alt).
bool IsSearchTyping(int key, int shift) {
    // Shift is 1 in the mask, so plain and shifted characters stay in the search box, while Ctrl+F
    // (2) or Alt+F (4) returns false and goes on. Keys not tested below, such as Esc, Enter and
    // the arrows, go on too.
    if (shift != 0 && shift != 1) return false;
    if (key >= vk::A && key <= vk::Z) return true;
    if (key >= vk::Digit0 && key <= vk::Digit9) return true;
    if (key == vk::Space || key == vk::Back || key == vk::Delete) return true;
    return key == vk::OemPlus || key == vk::OemComma || key == vk::OemMinus || key == vk::OemPeriod ||
           key == vk::Oem5 || key == vk::Oem7 || key == vk::Oem102;
}

// The main Esc branch: the search panel, the pre-listen, the list frame,
// and only then the stop with the Normal view.
void MainEscBranch(App& app, IShortcutHost& host) {
    // Each layer returns after its own work, so one press closes one layer: with the search panel
    // open over the list, the first Esc hides the panel and a later one reaches the list.
    Controls& c = host.controls();
    if (c.at("SearchCtl").visible) {
        c.at("SearchCtl").visible = false;
        host.Focus("MSfilesGrid");
        host.ControlsChanged();
        return;
    }
    if (app.shell.view.PreListenActive) {
        app.shell.commands.Run("PreAscolto.Discard");
        return;
    }
    if (c.at("FrameList").visible) {
        // A locked list stays visible, but the chord grid is still laid out and the press ends
        // here. HandleShortcutKey has already called EscStop for this case; going on to the stop
        // below would count one press twice and defeat DoubleEscape.
        if (!app.lists.SongListLocked) {
            c.at("FrameList").visible = false;
            host.Focus("Picture1");
            host.MoveChordBar();
        }
        LayoutChordGrid(app);
        host.ControlsChanged();
        return;
    }
    EscStop(app, true);
}

// Holds the flag for its own lifetime, so the early returns of HandleShortcutKey, and an
// exception, clear it as well. Copying is deleted because a copy's destructor would clear the flag
// while the key is still being dispatched.
class DispatchGuard {
public:
    explicit DispatchGuard(bool& flag) : flag_(flag) { flag_ = true; }
    ~DispatchGuard() { flag_ = false; }
    DispatchGuard(const DispatchGuard&) = delete;
    DispatchGuard& operator=(const DispatchGuard&) = delete;

private:
    bool& flag_;
};

}  // namespace

void EscStop(App& app, bool normalView) {
    bool& armed = app.shell.shortcuts.EscArmed;
    // With DoubleEscape off the flag is armed here, so one press falls through to the stop. With
    // it on, the first press finds false, arms and returns; the second finds true, stops and
    // disarms.
    if (!app.core.opt.DoubleEscape) armed = true;
    if (!armed) {
        armed = true;  // the next Esc, with no other key between, stops
        return;
    }
    if (app.shell.hooks.StopSong) app.shell.hooks.StopSong();
    if (normalView) app.shell.commands.Run("PopNormal");
    if (app.seq.peers.DrummerVisible) app.shell.commands.Run("ctrRimbeat.METRO_COMMAND", {99});
    armed = false;
}

void HandleShortcutKey(App& app, IShortcutHost& host, int keyCode, int shift) {
    ShortcutState& st = app.shell.shortcuts;
    if (st.Dispatching) {
        // A command that let events run must not start a second command.
        app.core.debug.Add("HandleShortcutKey", "key " + std::to_string(keyCode) + "/" + std::to_string(shift) +
                                                    " arrived during another key's command and was dropped");
        return;
    }
    // Created after the test above: the guard sets the flag itself, so an earlier one would make
    // the press drop itself.
    DispatchGuard guard(st.Dispatching);
    ShellViewFlags& v = app.shell.view;
    const bool esc = keyCode == vk::Escape;

    // 1. Recording: only Esc goes on.
    if (v.RecordingActive && !esc) return;
    // 2. Exit, before the lock.
    if (keyCode == vk::F4 && shift == 4) {
        host.ExitProgram();
        return;
    }
    // 3. The lock gate.
    bool& locked = app.core.derived.KeysLocked;
    const bool arrow = keyCode >= vk::Left && keyCode <= vk::Down;
    const bool function = keyCode >= vk::F1 && keyCode <= vk::F12;
    // With the keys locked and the list hidden, a letter gets the message and leaves here, before
    // KeyIdleTicks and EscArmed change. An arrow or F1 to F12 passes, unlocks below and then does
    // its normal work; so do other keys while FrameList is shown.
    if (locked && !arrow && !function && !Shown(host, "FrameList")) {
        host.ShowStatusMessage(Ui(app.core.lang, kUiTextKeysLocked));
        return;
    }
    // 4. and 5. The idle count restarts; a locked keyboard unlocks and the key acts.
    app.kar.tick.KeyIdleTicks = 0;
    if (locked) {
        locked = false;
        host.ShowStatusMessage(Ui(app.core.lang, kUiTextKeysUnlocked));
    }
    // 6. Any other key disarms the double Esc.
    if (!esc) st.EscArmed = false;
    // The search box's own typing goes no further.
    if (v.SearchActive && IsSearchTyping(keyCode, shift)) return;

    KeyContext k{app, host, keyCode, shift};
    // 7. The Ctrl+Alt window keys, in every view.
    if (shift == 6) {
        // 6 is Ctrl (2) plus Alt (4) and must match exactly; with Shift added the mask is 7 and
        // the key goes on through the gates below.
        RunCtrlAltKey(k);
        return;
    }
    // 8. Esc stops at once over the explorer and on a locked list shown.
    if (esc && (v.MediaExplorerVisible || (app.lists.SongListLocked && Shown(host, "FrameList")))) EscStop(app, false);
    // 9. Insert adds the explorer's file to the quick list.
    if (keyCode == vk::Insert && v.MediaExplorerVisible) app.shell.commands.Run("MediaExplorerCtl.InserisciInF10Media");
    // 10. Esc closes the channel detail while its sound editor is open.
    if (esc && app.mixer.SoundEditorOpen) {
        host.controls().at("ChannelDetailInterface").visible = false;
        LayoutMainPanels(app);
        host.ControlsChanged();
    }
    // 11. The catalogue takes the key.
    if (v.CatalogueVisible) app.shell.commands.Run("ctrCatalogue.SIM_KEY", {keyCode, shift});
    // 12. Panels that keep the keyboard.
    if (v.MediaExplorerVisible || v.SyncTypingActive || app.mixer.SoundEditorOpen || v.CatalogueVisible ||
        app.kar.subtitle.SubtitleTextHasFocus || app.mixer.ChannelTextHasFocus)
        return;
    // 13. The digits, the main Esc branch, the key map.
    if (keyCode >= vk::Digit0 && keyCode <= vk::Digit9) {
        // Digits branch off before the key map whatever modifiers remain, so Ctrl+5 arrives in
        // DigitKey with shift 2 in the context and does not reach RunKeyMap.
        DigitKey(k);
        return;
    }
    if (esc) {
        MainEscBranch(app, host);
        return;
    }
    RunKeyMap(k);
}

const std::vector<std::string>& ShortcutCommandNames() {
    static const std::vector<std::string> names = [] {
        // Commands that code runs by name do not show in the tables and have to be listed by hand;
        // one left out escapes the check in UnregisteredShortcutCommands. The set drops duplicates
        // and sorts.
        std::set<std::string> n = {"PopNormal",          "ctrRimbeat.METRO_COMMAND", "PreAscolto.Discard",
                                   "ctrCatalogue.SIM_KEY", "MediaExplorerCtl.InserisciInF10Media",
                                   "SamplePlayer.PLAY",  "SamplePlayer.BANKSET_SMP", "ChVol",
                                   "Edit.Rec_AT",        "CmdLoc2_MouseDown",        "vbkPlay",
                                   "pause_resume",       "PrenotaSong",              "cmdRicerca"};
        const auto& own = KeyActionNames();
        for (const auto* table : {&KeyMap(), &CtrlAltKeyMap()})
            for (const KeyMapRow& row : *table)
                for (const KeyStep& step : row.steps)
                    if (std::find(own.begin(), own.end(), step.name) == own.end()) n.insert(step.name);
        return std::vector<std::string>(n.begin(), n.end());
    }();
    return names;
}

const std::map<std::string, std::string>& ShortcutWaitingCommands() {
    static const std::map<std::string, std::string> waiting = [] {
        std::map<std::string, std::string> w;
        auto add = [&w](const char* owner, std::initializer_list<const char*> names) {
            for (const char* n : names) w[n] = owner;
        };
        add(owners::kLyricEditing, {"Edit.DEL_KAR", "Edit.TEST_KAR"});
        add(owners::kEditor,
            {"Edit.LocDec_MouseDown", "Edit.LocInc_MouseDown", "Edit.RecLOCATOR", "Edit.Rec_AT"});
        add(owners::kChords, {"CycleMelodyBarView", "PopPianoKey"});
        add(owners::kInstruments,
            {"ctrRimbeat.METRO_COMMAND", "popRimbeat", "ZavoraDigitalPiano.COMBI_DOWN", "ZavoraDigitalPiano.COMBI_UP"});
        add(owners::kPlayers, {"SamplePlayer.BANKSET_SMP", "SamplePlayer.PLAY", "SamplePlayer.StopALL",
                                           "SamplePlayer.Visible", "DJControl.Action", "popWdjCtrl"});
        add(owners::kOnline, {"ctrCatalogue.SIM_KEY", "PopYouTube"});
        return w;
    }();
    return waiting;
}

std::vector<std::string> UnregisteredShortcutCommands(const App& app) {
    // The order follows the sorted name list. PopPianoKey, for example, is left out even while
    // unregistered, because the waiting list gives it an owner; a name in neither place is
    // returned.
    std::vector<std::string> out;
    const auto& waiting = ShortcutWaitingCommands();
    for (const std::string& name : ShortcutCommandNames())
        if (!app.shell.commands.Has(name) && !waiting.count(name)) out.push_back(name);
    return out;
}

void RegisterShortcutCommands(App& app) {
    App* a = &app;
    app.shell.commands.RegisterPlain("popAutoLockK", [a] {
        bool& on = a->core.derived.lockFiles.AutoLockKeys;
        on = !on;
        // The lookup adds nothing to the map when the menus have no such item; the setting is
        // still flipped and saved.
        const auto it = a->shell.menuItems.find("popAutoLockK");
        if (it != a->shell.menuItems.end()) it->second.checked = on;
        SaveLockStates(*a);
    });
}

// --- the main window as host ---------------------------------------------------------------------

Controls& ShellShortcutHost::controls() { return shell_.controls(); }
void ShellShortcutHost::ShowStatusMessage(const std::string& text) { shell_.ShowStatusMessage(text); }
void ShellShortcutHost::Focus(const std::string& control) { view_.Focus(control); }
void ShellShortcutHost::ControlsChanged() { view_.ControlsChanged(); }
void ShellShortcutHost::ExitProgram() { shell_.ExitPrg_Click(); }
void ShellShortcutHost::MoveChordBar() { shell_.Move_barraAccordi(); }
// Dispatching stays set while a key's command waits here, so another key that reaches
// HandleShortcutKey before the menu returns is dropped. An empty name means no choice, and nothing
// runs.
void ShellShortcutHost::PopUpMenuAtCursor(const std::string& menu) {
    const std::string chosen =
        menus_.PopUpOnScreen(menu, static_cast<int>(pointer_.CursorX()), static_cast<int>(pointer_.CursorY()));
    if (!chosen.empty()) shell_.app().shell.commands.RunItem(chosen);
}

}  // namespace zv
