// The digit row by what the main window shows (drummer, pads, mixer keys,
// locators, channel mutes), and the I and X keys with the mixer-keys mode.

#include "core/core_state.h"
#include "media/media_state.h"
#include "media/song_kind.h"
#include "playback/slider_locators.h"
#include "sequencer/sequencer_state.h"
#include "shell/key_map.h"
#include "song/song_model.h"
#include "tests/shell/shell_fakes.h"
#include "tests/support/recording_key_commands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zv::test {
namespace shortcut_digits {

struct DigitRig : ShellRig {
    // The commands are replaced by recorders that write to the rig's log, so a key's effect can be
    // compared as text and the real command does not run.
    DigitRig() {
        RecordKeyCommands(app.shell.commands, log);
    }
    // The modifier mask adds up 1 for Shift, 2 for Ctrl and 4 for Alt, so 3 is Shift+Ctrl.
    void Key(int key, int shift = 0) { shell->Form_KeyDown(key, shift); }
};

// Digit codes are consecutive, so d has to be from 0 to 9.
int Digit(int d) { return vk::Digit0 + d; }

TEST(ShortcutDigits, WhatADigitReaches) {
    struct Case {
        const char* what;
        int key, shift;
        void (*set)(DigitRig&);
        CallLog expect;
    };
    // The digit 0 means ten for pads, channels and locators, but the drummer receives it as 0. The
    // loop buttons count from zero: digit 3 gives index 2, and digit 0 gives 10 - 1 = 9. The
    // drummer and the mixer keys ignore the modifiers, while the pads and locators choose their
    // action by them.
    const Case cases[] = {
        {"0 to the drummer is 0", Digit(0), 0, [](DigitRig& r) { r.app.seq.peers.DrummerVisible = true; },
         {"ctrRimbeat.METRO_COMMAND(0)"}},
        {"the drummer takes any modifier", Digit(5), 3, [](DigitRig& r) { r.app.seq.peers.DrummerVisible = true; },
         {"ctrRimbeat.METRO_COMMAND(5)"}},
        {"0 plays pad 10", Digit(0), 0, [](DigitRig& r) { r.app.shell.view.SamplePadsVisible = true; },
         {"SamplePlayer.PLAY(10)"}},
        {"Ctrl+3 selects pad bank 3", Digit(3), 2, [](DigitRig& r) { r.app.shell.view.SamplePadsVisible = true; },
         {"SamplePlayer.BANKSET_SMP(3)"}},
        {"Shift+3 with the pads: nothing", Digit(3), 1,
         [](DigitRig& r) { r.app.shell.view.SamplePadsVisible = true; }, {}},
        {"0 in mixer-keys mode is channel 10", Digit(0), 0,
         [](DigitRig& r) { r.app.shell.shortcuts.MixerKeysMode = true; }, {"ChVol(10)"}},
        {"mixer keys take any modifier", Digit(7), 4, [](DigitRig& r) { r.app.shell.shortcuts.MixerKeysMode = true; },
         {"ChVol(7)"}},
        {"Alt+4 stores locator 4", Digit(4), 4, [](DigitRig&) {}, {"Edit.Rec_AT(4)"}},
        {"Ctrl+3: the loop button of locator 3", Digit(3), 2, [](DigitRig&) {}, {"CmdLoc2_MouseDown(2,1)"}},
        {"Ctrl+0: the loop button of locator 10", Digit(0), 2, [](DigitRig&) {}, {"CmdLoc2_MouseDown(9,1)"}},
        {"Shift+Ctrl+3: nothing", Digit(3), 3, [](DigitRig&) {}, {}},
        {"the list frame shown: nothing", Digit(3), 0,
         [](DigitRig& r) {
             // Mixer-keys mode is switched on as well, so the digit would give ChVol(3) if the
             // shown list did not stop it first.
             r.c("FrameList").visible = true;
             r.app.shell.shortcuts.MixerKeysMode = true;
         },
         {}},
        {"the channel detail shown: nothing", Digit(3), 0,
         [](DigitRig& r) {
             // The drummer alone would take this digit as METRO_COMMAND(3). Setting it here shows
             // that the open channel detail is tested before it.
             r.c("ChannelDetailInterface").visible = true;
             r.app.seq.peers.DrummerVisible = true;
         },
         {}},
        {"DigitKeysMode 1: channel mutes", Digit(2), 1, [](DigitRig& r) { r.app.core.opt.DigitKeysMode = 1; },
         {"ChVol(2)"}},
        {"DigitKeysMode 7: nothing", Digit(2), 0, [](DigitRig& r) { r.app.core.opt.DigitKeysMode = 7; }, {}},
        {"DigitKeysMode 7, Alt: nothing", Digit(2), 4, [](DigitRig& r) { r.app.core.opt.DigitKeysMode = 7; }, {}},
    };
    for (const Case& k : cases) {
        DigitRig r;
        k.set(r);
        r.Key(k.key, k.shift);
        // The whole log is compared, so a digit that reaches its target and then a second one as
        // well also fails.
        EXPECT_EQ(r.log, k.expect) << k.what;
    }
}

TEST(ShortcutDigits, LocModeChoosesWhichDigitWaitsForTheBarLine) {
    struct Case {
        bool locMode;
        int shift;
        bool waitsForBar;
    };
    // Shift reverses what the option chooses: the digit waits when exactly one of locMode and
    // Shift is set. With locMode on, plain 4 waits and Shift+4 does not; with it off, the two
    // change places.
    for (Case k : {Case{true, 0, true}, Case{true, 1, false}, Case{false, 0, false}, Case{false, 1, true}}) {
        DigitRig r;
        r.app.core.opt.LOCmode = k.locMode;
        r.app.media.SongKind = kKindMidi;
        r.Key(Digit(4), k.shift);
        EXPECT_EQ(r.app.seq.LocatorJumpPending.load(), k.waitsForBar) << k.locMode << " " << k.shift;
        if (k.waitsForBar) {
            EXPECT_EQ(r.app.seq.PendingLocator.load(), 4);
        }
        // Both kinds of jump are made without a registered command, so the log stays empty even
        // when the digit does not wait.
        EXPECT_TRUE(r.log.empty());
    }
}

TEST(ShortcutDigits, CtrlDigitTwiceSetsThenClearsTheLoopStart) {
    DigitRig r;
    // The recorder under this name gives way to the real function, because the test needs the
    // song's loop state to change and not just a log entry.
    r.app.shell.commands.Register("CmdLoc2_MouseDown", [&r](const CommandArgs& a) {
        CmdLoc2_MouseDown(r.app, a.ints.at(0), a.ints.at(1));
    });
    r.Key(Digit(3), 2);
    // The button index counts from zero and the stored locator from one: digit 3 sends index 2,
    // which is stored as 3. The same digit again clears it to 0, which stands for no loop start.
    // Digit 0 sends index 9 and is stored as 10.
    EXPECT_EQ(r.app.song.LoopStartLocator, 3);
    r.Key(Digit(3), 2);
    EXPECT_EQ(r.app.song.LoopStartLocator, 0);
    r.Key(Digit(0), 2);
    EXPECT_EQ(r.app.song.LoopStartLocator, 10);
}

TEST(ShortcutDigits, ISwitchesTheMixerAndItsKeyMode) {
    DigitRig r;
    ASSERT_FALSE(r.c("FrameMixer").visible);
    r.Key(vk::I);
    EXPECT_TRUE(r.c("FrameMixer").visible);
    EXPECT_TRUE(r.app.shell.shortcuts.MixerKeysMode);
    EXPECT_TRUE(r.c("LabelSave").visible);
    // The rig fills text slot i with "T" and its number, so this caption names the slot it was
    // taken from, 651.
    EXPECT_EQ(r.c("LabelSave").caption, "T651");
    EXPECT_TRUE(r.c("LabelUseKey").visible);
    // Stopping one millisecond short and then adding the last one pins the exact moment at which
    // the message is hidden.
    r.Tick(kTimerNotifyMs - 1);
    EXPECT_TRUE(r.c("LabelSave").visible);
    r.Tick(1);
    EXPECT_FALSE(r.c("LabelSave").visible);  // the message goes, the reminder stays
    EXPECT_TRUE(r.c("LabelUseKey").visible);
    // Now the letters are channels too.
    r.Key(vk::Q);
    r.Key(vk::W);
    r.Key(vk::E);
    r.Key(vk::T);
    r.Key(vk::Y, 2);
    r.Key(vk::R, 1);
    // Q, W, E, R, T and Y are channels 11 to 16. R was pressed last, so 14 ends the list, and Y
    // with Ctrl and R with Shift show that the modifiers are ignored.
    EXPECT_EQ(r.log, (CallLog{"ChVol(11)", "ChVol(12)", "ChVol(13)", "ChVol(15)", "ChVol(16)", "ChVol(14)"}));
    r.Key(vk::I);
    EXPECT_FALSE(r.c("FrameMixer").visible);
    EXPECT_FALSE(r.app.shell.shortcuts.MixerKeysMode);
    EXPECT_FALSE(r.c("LabelSave").visible);
    EXPECT_FALSE(r.c("LabelUseKey").visible);
}

TEST(ShortcutDigits, INeedsTheSearchPanelHiddenAndNoModifier) {
    // One condition is broken at a time, first the modifier and then the visible search panel, so
    // each is shown to block the key by itself.
    for (auto [shift, search] : {std::pair{1, false}, {0, true}}) {
        DigitRig r;
        r.c("SearchCtl").visible = search;
        r.Key(vk::I, shift);
        EXPECT_FALSE(r.c("FrameMixer").visible);
        EXPECT_FALSE(r.app.shell.shortcuts.MixerKeysMode);
    }
}

TEST(ShortcutDigits, XTogglesTheMixerWithTheModeOff) {
    DigitRig r;
    r.Key(vk::I);
    r.Key(vk::I);
    r.Key(vk::X, 3);
    EXPECT_TRUE(r.c("FrameMixer").visible);
    EXPECT_FALSE(r.app.shell.shortcuts.MixerKeysMode);
    EXPECT_FALSE(r.c("LabelUseKey").visible);
    r.Key(vk::I);  // the frame is shown: I hides it, the mode stays off
    EXPECT_FALSE(r.c("FrameMixer").visible);
    EXPECT_FALSE(r.app.shell.shortcuts.MixerKeysMode);
    r.Key(vk::I);
    r.Key(vk::X);  // the frame hides, the mode goes off
    EXPECT_FALSE(r.c("FrameMixer").visible);
    EXPECT_FALSE(r.app.shell.shortcuts.MixerKeysMode);
    EXPECT_FALSE(r.c("LabelUseKey").visible);
    r.Key(vk::Q);
    EXPECT_EQ(r.log, (CallLog{"Fade_now"}));
}

TEST(ShortcutDigits, TheModeOutlivesTheFrameHiddenByOtherMeans) {
    DigitRig r;
    r.Key(vk::I);
    // Hiding the frame directly goes round the key handler, so the mode flag is not cleared. The
    // digit still reaches channel 1, which shows that it follows the flag and not the frame.
    r.c("FrameMixer").visible = false;
    r.Key(Digit(1));
    EXPECT_EQ(r.log, (CallLog{"ChVol(1)"}));
}

}  // namespace shortcut_digits
}  // namespace zv::test
