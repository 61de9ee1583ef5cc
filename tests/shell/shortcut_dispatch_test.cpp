// The shortcut dispatcher's gates, in the main window's Shell on fakes: the
// recording gate, the exit key, the lock with its automatic engagement, the
// Esc logic, the Ctrl+Alt window keys in every view, the catalogue and the
// panels that keep the keyboard, the search box's own typing, re-entry.

#include "core/core_state.h"
#include "mixer/mixer_state.h"
#include "core/lock_files.h"
#include "karaoke/display_tick.h"
#include "karaoke/karaoke_state.h"
#include "sequencer/sequencer_state.h"
#include "shell/key_map.h"
#include "shell/shortcuts.h"
#include "songlists/songlists_state.h"
#include "tests/shell/shell_fakes.h"
#include "tests/support/recording_key_commands.h"
#include "tests/support/recording_main_view.h"

#include <gtest/gtest.h>

#include <QFile>

#include <fstream>
#include <string>
#include <vector>

namespace zv::test {
namespace shortcut_dispatch {

// A Shell whose every command run and hook call lands in one ordered log.
struct KeyRig : ShellRig {
    KeyRig() {
        // The lock messages are looked up by slot number, so the table is extended to 900 entries.
        // Those filled by the base rig keep their text, and the loop gives the new ones the same
        // "T" plus number form.
        app.core.lang.UiText.resize(900);
        for (int i = kUiTextSlotCount; i < 900; ++i) app.core.lang.UiText[i] = "T" + std::to_string(i);
        RecordKeyCommands(app.shell.commands, log);
        // The cases show the quick list unless they open another one.
        app.lists.CurrentSongList = kQuickList;
    }
    void Key(int key, int shift = 0) { shell->Form_KeyDown(key, shift); }
    // A hidden label counts as no message, even if it still holds the caption of an earlier one.
    std::string Message() { return c("LabelSave").visible ? c("LabelSave").caption : ""; }
};

// Modifier masks tried with each key: none, Shift, Ctrl, Shift+Ctrl, Alt and Ctrl+Alt. The sums 5
// and 7 are not covered.
constexpr int kStates[] = {0, 1, 2, 3, 4, 6};

TEST(ShortcutDispatch, WhileRecordingOnlyEscHasAnyEffect) {
    KeyRig r;
    r.app.shell.view.RecordingActive = true;
    r.app.core.opt.DoubleEscape = true;  // Esc then arms, which shows it went through
    for (int key = 0; key < 256; ++key) {
        for (int s : kStates) {
            if (key == vk::Escape) continue;
            // An accepted key sets this counter to 0, so a value other than 0 shows whether the
            // key got past the gate. It is set again for each key to keep the tries independent.
            r.app.kar.tick.KeyIdleTicks = 7;
            r.Key(key, s);
            // The message after an assertion is built only when it fails, so front() is not called
            // on an empty log.
            ASSERT_TRUE(r.log.empty()) << key << "/" << s << ": " << r.log.front();
            ASSERT_EQ(r.app.kar.tick.KeyIdleTicks, 7) << key << "/" << s;
            ASSERT_EQ(r.Message(), "") << key << "/" << s;
            ASSERT_FALSE(r.app.shell.shortcuts.EscArmed);
        }
    }
    // The first Esc arms and logs nothing, and the second one stops. The log was empty throughout
    // the loop, so the two entries belong to this pair.
    r.Key(vk::Escape);
    EXPECT_TRUE(r.app.shell.shortcuts.EscArmed);
    r.Key(vk::Escape);
    EXPECT_EQ(r.log, (CallLog{"StopSong", "PopNormal"}));
}

TEST(ShortcutDispatch, AltF4ExitsAlsoWhileLocked) {
    for (bool locked : {false, true}) {
        KeyRig r;
        r.app.core.derived.KeysLocked = locked;
        // Alt+F4 is handled ahead of the lock: the exit question appears in both rounds and the
        // lock keeps its state, so the key neither gets refused nor unlocks.
        r.Key(vk::F4, 4);
        EXPECT_EQ(r.log, (CallLog{"Box(T128)"})) << locked;  // the exit's question
        EXPECT_EQ(r.app.core.derived.KeysLocked, locked);
    }
}

TEST(ShortcutDispatch, TheLockGate) {
    struct Case {
        const char* what;
        int key, shift;
        bool listShown;
        CallLog log;
        std::string message;
        bool idleReset;
    };
    // A refused key shows T648, leaves the lock on and does not touch the idle counter. A key that
    // may unlock shows T649 and resets the counter. Whether it also acts depends on the key and
    // the list: F5 opens its list at once, while an arrow with the list hidden is used up by the
    // unlocking.
    const Case cases[] = {
        {"Q is refused", vk::Q, 0, false, {}, "T648", false},
        {"Ctrl+Q is refused", vk::Q, 2, false, {}, "T648", false},
        {"F5 unlocks and opens list 5", vk::F1 + 4, 0, false, {"OpenSongList(5)"}, "T649", true},
        {"an arrow unlocks and does nothing else", vk::Left, 0, false, {}, "T649", true},
        {"with the list shown the first key unlocks and acts", vk::Insert, 0, true, {"AddToQuickList"}, "T649",
         true},
    };
    for (const Case& k : cases) {
        KeyRig r;
        r.app.core.derived.KeysLocked = true;
        r.c("FrameList").visible = k.listShown;
        // Starting from 9 makes a reset to 0 visible, and an unchanged 9 shows that a refused key
        // does not count as activity.
        r.app.kar.tick.KeyIdleTicks = 9;
        r.Key(k.key, k.shift);
        EXPECT_EQ(r.log, k.log) << k.what;
        EXPECT_EQ(r.Message(), k.message) << k.what;
        // Unlocking and the idle reset go together in these cases, so one expected flag serves
        // both checks.
        EXPECT_EQ(r.app.core.derived.KeysLocked, !k.idleReset) << k.what;
        EXPECT_EQ(r.app.kar.tick.KeyIdleTicks, k.idleReset ? 0 : 9) << k.what;
    }
}

TEST(ShortcutDispatch, AutoLockCountsDisplayTicksFromTheLastKey) {
    KeyRig r;
    main_view_test::RecordingMainView view;
    InstallKaraokeEngine(r.app);
    // The display tick reports its messages through this view, so the lock message ends up in its
    // list and not in the main window's label.
    r.app.kar.tick.view = &view;
    r.app.kar.tick.hooks.CheckAutoMix = [](App&) {};
    // A fixed time of 0:00 keeps the ticks independent of the real clock.
    r.app.kar.tick.hooks.LocalTime = [](int& h, int& m) { h = m = 0; };
    r.app.core.derived.lockFiles.AutoLockKeys = true;
    r.app.core.opt.Fps = 1;  // the 100 ms tick
    for (int i = 0; i < 40; ++i) DisplayTick(r.app);
    r.Key(vk::Left);  // a key that passed the gate starts the count again
    // Without the restart the total would be 40 + 50 = 90 ticks and the lock would already be on.
    // Counted from the key, 50 ticks are still allowed and the 51st locks, which at 100 ms a tick
    // is just over five seconds.
    for (int i = 0; i < 50; ++i) DisplayTick(r.app);
    EXPECT_FALSE(r.app.core.derived.KeysLocked);
    DisplayTick(r.app);
    EXPECT_TRUE(r.app.core.derived.KeysLocked);
    // The list holds exactly one entry, so the message was shown at the moment of locking and not
    // on the ticks before it.
    EXPECT_EQ(view.messages, (std::vector<std::string>{"T648"}));
    // Locked now: Q is refused, F5 unlocks.
    r.Key(vk::Q);
    EXPECT_TRUE(r.app.core.derived.KeysLocked);
    r.Key(vk::F1 + 4);
    EXPECT_FALSE(r.app.core.derived.KeysLocked);
}

TEST(ShortcutDispatch, AutoLockItemFlipsTheOptionAndWritesTheLockFile) {
    KeyRig r;
    // The real commands take the place of the recorders here, because the test needs the option
    // and the file to change.
    RegisterShortcutCommands(r.app);
    // The file is opened anew on each call, so the helper sees what the latest command wrote.
    // Line-end characters are cut off, as getline can leave a carriage return behind.
    auto lineNine = [&] {
        std::ifstream in(r.app.core.paths.ProgramFolder / kLockStatesFileName);
        std::string line;
        for (int i = 0; i < 9 && std::getline(in, line); ++i) {
        }
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
        return line;
    };
    ASSERT_TRUE(r.app.shell.commands.Run("popAutoLockK"));
    EXPECT_TRUE(r.app.core.derived.lockFiles.AutoLockKeys);
    const std::string on = lineNine();
    ASSERT_TRUE(r.app.shell.commands.Run("popAutoLockK"));
    EXPECT_FALSE(r.app.core.derived.lockFiles.AutoLockKeys);
    const std::string off = lineNine();
    EXPECT_FALSE(on.empty());
    // The test requires the two states to differ in the file but does not fix the text used for
    // them. Reading the file back below checks the meaning.
    EXPECT_NE(on, off);
    // Read back, the file gives the option as it was last written.
    r.app.core.derived.lockFiles.AutoLockKeys = true;
    ASSERT_TRUE(LoadLockStates(r.app));
    EXPECT_FALSE(r.app.core.derived.lockFiles.AutoLockKeys);
}

TEST(ShortcutDispatch, EscClosesPanelsInOrderBeforeItStops) {
    // Three things are open at once, and each press may close just one: search panel, pre-listen,
    // list. The fourth press finds nothing left to close and stops the song.
    KeyRig r;
    r.c("SearchCtl").visible = true;
    r.app.shell.view.PreListenActive = true;
    r.c("FrameList").visible = true;
    r.Key(vk::Escape);
    EXPECT_FALSE(r.c("SearchCtl").visible);
    // The list is still shown after the search panel closes, and the focus goes to its grid. When
    // the list closes too, the focus goes to Picture1.
    EXPECT_EQ(r.view.focused.back(), "MSfilesGrid");
    EXPECT_TRUE(r.log.empty());
    r.Key(vk::Escape);
    // Discard is merely recorded here and hides nothing, so the flag has to be lowered by hand.
    // Left set, it would catch the next Esc as well.
    EXPECT_EQ(r.log, (CallLog{"PreAscolto.Discard"}));
    r.app.shell.view.PreListenActive = false;  // the pre-listen panel hid itself
    r.log.clear();
    r.Key(vk::Escape);
    EXPECT_FALSE(r.c("FrameList").visible);
    EXPECT_EQ(r.view.focused.back(), "Picture1");
    EXPECT_TRUE(r.log.empty());
    r.Key(vk::Escape);
    EXPECT_EQ(r.log, (CallLog{"StopSong", "PopNormal"}));
}

TEST(ShortcutDispatch, EscStopCases) {
    struct Case {
        const char* what;
        bool doubleEscape, explorer, locked, listShown, drummer;
        // The presses are pairs of key and modifier mask, sent in order to one rig, so the armed
        // state carries over from one to the next.
        std::vector<std::pair<int, int>> keys;
        CallLog log;
        bool armedAfter;
    };
    const std::pair<int, int> esc{vk::Escape, 0};
    // Another key between two Escs disarms: Esc arms, F runs its command and clears that, and the
    // last Esc arms again without stopping. Ctrl+Alt+Esc is not such a key and leaves the armed
    // state alone. A stop clears it. PopNormal is missing when the explorer or a locked, shown
    // list stays on screen.
    const Case cases[] = {
        {"single Esc stops", false, false, false, false, false, {esc}, {"StopSong", "PopNormal"}, false},
        {"double: Esc, Esc stops once", true, false, false, false, false, {esc, esc}, {"StopSong", "PopNormal"}, false},
        {"double: Esc, F, Esc only arms", true, false, false, false, false, {esc, {vk::F, 0}, esc}, {"vbkFF"}, true},
        {"double: Ctrl+Alt+Esc keeps the armed state", true, false, false, false, false, {esc, {vk::Escape, 6}},
         {}, true},
        {"explorer: stop without the Normal view", false, true, false, false, false, {esc}, {"StopSong"}, false},
        {"explorer, double: the second Esc stops", true, true, false, false, false, {esc, esc}, {"StopSong"}, false},
        // A locked list that is hidden goes the main way: one Esc never stops.
        {"locked hidden list, double: first arms", true, false, true, false, false, {esc}, {}, true},
        {"locked hidden list, double: second stops", true, false, true, false, false, {esc, esc},
         {"StopSong", "PopNormal"}, false},
        // A locked list that shows stops at step 8 and stays shown.
        {"locked shown list", false, false, true, true, false, {esc}, {"StopSong"}, false},
        {"the drummer's sync goes off at a stop", false, false, false, false, true, {esc},
         {"StopSong", "PopNormal", "ctrRimbeat.METRO_COMMAND(99)"}, false},
    };
    for (const Case& k : cases) {
        KeyRig r;
        r.app.core.opt.DoubleEscape = k.doubleEscape;
        r.app.shell.view.MediaExplorerVisible = k.explorer;
        r.app.lists.SongListLocked = k.locked;
        r.c("FrameList").visible = k.listShown;
        r.app.seq.peers.DrummerVisible = k.drummer;
        for (auto [key, s] : k.keys) r.Key(key, s);
        // The order counts too: for the drummer, METRO_COMMAND(99) has to come after the stop and
        // the change of view.
        EXPECT_EQ(r.log, k.log) << k.what;
        EXPECT_EQ(r.app.shell.shortcuts.EscArmed, k.armedAfter) << k.what;
        // Stopping must not close what was open, so the explorer and the list are compared with
        // their state at the start.
        EXPECT_EQ(r.app.shell.view.MediaExplorerVisible, k.explorer) << k.what;
        EXPECT_EQ(r.c("FrameList").visible, k.listShown) << k.what;
    }
}

// Closing the detail uses up the key. The empty log shows that the same press does not go on to
// stop the song.
TEST(ShortcutDispatch, EscWithTheSoundEditorClosesTheChannelDetailOnly) {
    KeyRig r;
    r.app.mixer.SoundEditorOpen = true;
    r.c("ChannelDetailInterface").visible = true;
    r.Key(vk::Escape);
    EXPECT_FALSE(r.c("ChannelDetailInterface").visible);
    EXPECT_TRUE(r.log.empty());
}

TEST(ShortcutDispatch, CtrlAltKeysRunTheirCommandInEveryView) {
    // This is the complete set for Ctrl+Alt. The loop tries the other key codes too, so a binding
    // added to the program without an entry here makes the test fail.
    const std::map<int, std::string> bound = {{vk::B, "popRimbeat"},   {vk::D, "ApriDB"},
                                              {vk::E, "PopEditView"},  {vk::J, "popWdjCtrl"},
                                              {vk::M, "PopExplorer"},  {vk::P, "PopPerformanceView"},
                                              {vk::S, "popCatalogue"}, {vk::Y, "PopYouTube"}};
    struct View {
        const char* what;
        void (*set)(KeyRig&);
    };
    // Several of these views stop ordinary keys, such as the explorer and sync typing. Running the
    // full set in each shows that the Ctrl+Alt keys are handled before those stops.
    const View views[] = {
        {"performance", [](KeyRig&) {}},
        {"explorer", [](KeyRig& r) { r.app.shell.view.MediaExplorerVisible = true; }},
        {"catalogue", [](KeyRig& r) { r.app.shell.view.CatalogueVisible = true; }},
        {"sound editor", [](KeyRig& r) { r.app.mixer.SoundEditorOpen = true; }},
        {"sync typing", [](KeyRig& r) { r.app.shell.view.SyncTypingActive = true; }},
        {"subtitle text", [](KeyRig& r) { r.app.kar.subtitle.SubtitleTextHasFocus = true; }},
        {"list shown", [](KeyRig& r) { r.c("FrameList").visible = true; }},
    };
    for (const View& v : views) {
        // One rig can serve all the keys of a view because the commands are only recorded, so no
        // key changes the view for the next one. Clearing the log before each key is what keeps
        // the results apart.
        KeyRig r;
        v.set(r);
        for (int key = 0; key < 256; ++key) {
            if (key == vk::Shift || key == vk::Control || key == vk::Alt) continue;  // never forwarded
            r.log.clear();
            // The mask 6 is Ctrl (2) plus Alt (4). F4 is among the codes tried, so this also shows
            // that the exit key needs Alt alone.
            r.Key(key, 6);
            const auto it = bound.find(key);
            if (it == bound.end()) {
                ASSERT_TRUE(r.log.empty()) << v.what << " key " << key << ": " << r.log.front();
            } else {
                ASSERT_EQ(r.log, CallLog{it->second}) << v.what << " key " << key;
            }
        }
    }
}

TEST(ShortcutDispatch, TheCatalogueTakesEveryKeyAndTheMapNeverRuns) {
    // The keys include F5 and Esc, which do something of their own elsewhere. Here each becomes a
    // single SIM_KEY call with its code and mask, for example a 1 as the second number for
    // Shift+Space, and no other entry may follow.
    for (auto [key, s] : std::vector<std::pair<int, int>>{{vk::Q, 0}, {vk::F1 + 4, 0}, {vk::Space, 1}, {vk::Escape, 0}}) {
        KeyRig r;
        r.app.shell.view.CatalogueVisible = true;
        r.Key(key, s);
        EXPECT_EQ(r.log, CallLog{"ctrCatalogue.SIM_KEY(" + std::to_string(key) + "," + std::to_string(s) + ")"})
            << key;
    }
}

TEST(ShortcutDispatch, PanelsThatKeepTheKeyboardStopEveryKey) {
    struct Panel {
        const char* what;
        void (*set)(KeyRig&);
    };
    const Panel panels[] = {
        {"explorer", [](KeyRig& r) { r.app.shell.view.MediaExplorerVisible = true; }},
        {"sync typing", [](KeyRig& r) { r.app.shell.view.SyncTypingActive = true; }},
        {"sound editor", [](KeyRig& r) { r.app.mixer.SoundEditorOpen = true; }},
        {"subtitle text", [](KeyRig& r) { r.app.kar.subtitle.SubtitleTextHasFocus = true; }},
        {"channel program box", [](KeyRig& r) { r.app.mixer.ChannelTextHasFocus = true; }},
    };
    for (const Panel& p : panels) {
        // These keys come from different groups: letters, list keys, the space bar and digits. A
        // panel that let one group through would show up in the log or in the mixer frame.
        for (auto [key, s] : std::vector<std::pair<int, int>>{
                 {vk::Q, 0}, {vk::F1 + 4, 0}, {vk::Space, 0}, {vk::Digit0 + 3, 0}, {vk::X, 0}}) {
            KeyRig r;
            p.set(r);
            r.Key(key, s);
            EXPECT_TRUE(r.log.empty()) << p.what << " " << key;
            // X switches the mixer frame without a log entry, so the empty log alone would not
            // reveal that it got through.
            EXPECT_FALSE(r.c("FrameMixer").visible) << p.what;
        }
    }
}

TEST(ShortcutDispatch, TypingInTheSearchBoxStaysThere) {
    // Each key once without the search box active, once with it.
    struct Case {
        const char* what;
        int key, shift;
        bool listShown, mixerKeys;
        CallLog inactive, active;
    };
    // Keys that type or edit text lose their command while the box is active: c, q, Delete and
    // Shift+Space. Ctrl+T, F5 and Insert give the same result in both states.
    const Case cases[] = {
        {"c: the chord bar", vk::C, 0, false, false, {}, {}},
        {"q in mixer-keys mode", vk::Q, 0, true, true, {"ChVol(11)"}, {}},
        {"Delete on the quick list", vk::Delete, 0, true, false, {"RemoveQuickListEntry"}, {}},
        {"Shift+Space", vk::Space, 1, true, false, {"PrenotaSong(0)"}, {}},
        {"Ctrl+T sets the title filter", vk::T, 2, true, false, {"SearchCtl.Search(4)"}, {"SearchCtl.Search(4)"}},
        {"F5 still opens list 5", vk::F1 + 4, 0, true, false, {"OpenSongList(5)"}, {"OpenSongList(5)"}},
        {"Insert still adds", vk::Insert, 0, true, false, {"AddToQuickList"}, {"AddToQuickList"}},
    };
    for (const Case& k : cases) {
        // The panel is visible in both rounds and SearchActive is the one difference, so it is the
        // active state, not the visible panel, that holds the keys back.
        for (bool active : {false, true}) {
            KeyRig r;
            r.c("SearchCtl").visible = true;
            r.c("FrameList").visible = k.listShown;
            r.c("CheckLockList").value = 1;
            r.app.shell.shortcuts.MixerKeysMode = k.mixerKeys;
            r.app.shell.view.SearchActive = active;
            // The chord bar key toggles and logs nothing, so the state before the press is kept
            // and compared afterwards: reversed when the box is inactive, unchanged when it is
            // active.
            const bool chordBar = r.c("ChordFlex").visible;
            r.Key(k.key, k.shift);
            EXPECT_EQ(r.log, active ? k.active : k.inactive) << k.what << " active " << active;
            if (k.key == vk::C) {
                EXPECT_EQ(r.c("ChordFlex").visible, active ? chordBar : !chordBar) << k.what;
            }
        }
    }
}

TEST(ShortcutDispatch, AKeyArrivingDuringAnotherKeysCommandIsDroppedAndLogged) {
    KeyRig r;
    int inner = 0;
    // This command sends its own key again from inside itself. If the nested key were dispatched,
    // it would run the command once more without end; dropped, it leaves the count at 1.
    r.app.shell.commands.RegisterPlain("vbkFF", [&] {
        ++inner;
        r.Key(vk::F);  // events ran inside the command
    });
    r.Key(vk::F);
    EXPECT_EQ(inner, 1);
    // The dropped key leaves an entry in the debug log, so the loss can be traced.
    ASSERT_FALSE(r.app.core.debug.Entries().empty());
    // The next key after the command is dispatched again.
    r.Key(vk::F);
    // Reaching 2 proves that the guard was released when the first command returned, and that the
    // nested key was dropped again this time.
    EXPECT_EQ(inner, 2);
}

}  // namespace shortcut_dispatch
}  // namespace zv::test
