// The main window's load handler, first activation and exit sequence, on the
// recording fakes (one call log for calls, splash steps and boxes).

#include "core/app.h"
#include "core/core_state.h"
#include "core/options.h"
#include "karaoke/clone_rule.h"
#include "karaoke/karaoke_state.h"
#include "platform/atomic_file.h"
#include "sequencer/sequencer_state.h"
#include "song/song_model.h"
#include "tests/shell/shell_fakes.h"
#include "zv_paths.h"

#include <QFile>

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace zv {
namespace {

using test::CallLog;
using test::ShellRig;

// The match is on the whole entry, so arguments belong to it: "SelectMixPreset(0)" is found only
// when spelled with its brackets and number.
bool Has(const CallLog& log, const std::string& entry) {
    return std::find(log.begin(), log.end(), entry) != log.end();
}

TEST(Load, WindowStepsInOrderAndTheEngineStatesTheyLeave) {
    // The options are set before Load because Load is what reads them. Their values differ so each
    // can be followed: preset 2 comes back as "SelectMixPreset(2)", reverb 40 as the value of
    // SoundFrev.
    ShellRig r;
    auto& o = r.app.core.opt;
    o.ClockKind = 4;
    o.MixPresetIndex = 2;
    o.SynthReverbLevel = 40;
    o.SynthChorusLevel = 30;
    o.Fps = 1;
    r.s().Load({});
    // What the windows and the running order were asked, with the splash.
    const CallLog expected = {
        "HookRemoteMessages", "Splash(30,Check Trasparency)", "ApplyMainLayout",
        "Splash(35,Sizing Windows)", "Splash(45,Sizing Windows)", "RecreateSongGrid", "SelectMixPreset(2)",
        "Splash(50,Sizing Windows)", "Splash(55,Check Upgrades)", "Splash(65,Init AudioEngine)",
        "Splash(70,Init Graphics Engine)", "FillCoverCombo", "InitKeySignatureNames",
        "Splash(75,Init Zavora Synth Engine)", "Splash(75,Init Zavora Synth Engine/Done)", "BuildVoiceNameTables",
        "Splash(-1,Init Video)", "Splash(-1,Init Video OK)",
        "Splash(-1,OpenAll Midi)", "Splash(-1,Check safe mode)", "Splash(80,Init Midi Timers)",
        "Splash(85,Init YouTube api engine)"};
    // The whole log is compared, so a step that is added, dropped, moved or given another splash
    // text fails here. Whoever changes the order of the start-up has to change this list with it.
    EXPECT_EQ(r.log, expected);
    EXPECT_EQ(r.view.captionsApplied, 1);
    EXPECT_EQ(r.view.fontsApplied, 1);
    EXPECT_EQ(r.view.picturesApplied, 1);
    // The engine steps, by what they leave behind.
    EXPECT_EQ(r.app.kar.tick.TimerLedIntervalMs, LedTimerInterval(1));
    EXPECT_TRUE(r.s().state().MainFormLoaded);
    EXPECT_FALSE(r.s().state().SafeMode);
    EXPECT_EQ(r.app.song.lyric.KarRowCount, 4);
    EXPECT_EQ(r.app.song.LyricEventKinds[0], -1);
    EXPECT_EQ(r.app.seq.TickFactor.load(), 1.0);
    for (int g = 0; g < 8; ++g) EXPECT_EQ(r.app.seq.DrumGroupOn[g], 1);
    EXPECT_EQ(r.app.core.derived.Mp3ExportQuality, 6);
    // Channels count from 1 to 16, so element 0 is left out. ArrayName joins the control's base
    // name and the channel number.
    for (int ch = 1; ch <= 16; ++ch) {
        EXPECT_EQ(r.app.seq.ChActive[ch], 0);
        EXPECT_EQ(r.app.seq.ChProgram[ch], 254);
        EXPECT_EQ(r.c(ArrayName("ChVol", ch)).caption, "0");
    }
    EXPECT_EQ(r.c("LabelSong1").caption, "T236");
    EXPECT_EQ(r.c("LabelSong2").caption, "T237");
    EXPECT_EQ(r.c("SoundFrev").value, 40);
    EXPECT_TRUE(r.c("ImageLogo").visible);
    // A step that fails inside Load is recorded and not thrown, so without this loop it could pass
    // unseen. Each recorded entry becomes a failure of its own that names the place and the
    // message.
    for (const auto& e : r.app.core.debug.Entries()) ADD_FAILURE() << e.where << ": " << e.message;
}

TEST(Load, OptionDrivenStates) {
    struct Case {
        bool showAtStart;
        int mon;
        bool mainBar;
        bool monitorBar;  // the monitor's melody bar waits for the melody bar
    };
    // The main bar needs the start option as well as a fitting MelodyBarMON. With the option on, 2
    // and 0 show it while 1 and 5 leave it hidden; with the option off, even 2 does not bring it
    // up.
    for (Case k : {Case{true, 2, true, true}, Case{true, 0, true, false}, Case{true, 1, false, true},
                   Case{false, 2, false, false}, Case{true, 5, false, false}}) {
        // A new rig for each case keeps what one Load leaves visible from deciding the next.
        ShellRig r;
        r.app.core.opt.ShowMelodyBarAtStart = k.showAtStart;
        r.app.core.opt.MelodyBarMON = k.mon;
        r.s().Load({});
        EXPECT_EQ(r.c("MelodyBarPICALL").visible, k.mainBar) << k.mon;
    }

    // Size 30 has a menu entry and 31 has none. The second round shows that an unlisted size ticks
    // nothing rather than the nearest entry.
    for (int size : {30, 31}) {
        ShellRig r;
        r.app.core.opt.KarMonBaseFontSize = size;
        r.app.core.opt.LyricDisplayStyle = 4;
        r.app.core.opt.ShowClock = true;
        r.app.core.opt.ShowChordGridAtStart = true;
        r.app.core.opt.ShowChannelGain = false;
        r.app.core.opt.ClockKind = 1;
        r.app.core.opt.MidiComp = true;
        r.s().Load({});
        // The nine size entries act as one choice, so each is checked: at 30 just index 2 is
        // ticked, at 31 all nine stay clear.
        for (int i = 0; i < 9; ++i)
            EXPECT_EQ(r.s().menuItem(ArrayName("basekmn", i)).checked, size == 30 && i == 2) << size << i;
        EXPECT_TRUE(r.s().menuItem("Txt6").checked);
        EXPECT_TRUE(r.c("LabelWatch").visible);
        EXPECT_TRUE(r.c("ChordFlex").visible);
        EXPECT_FALSE(r.c("SliderCHGain").visible);
        // The check box holds a number, so the true option arrives as 1.
        EXPECT_EQ(r.c("CheckComp").value, 1);
    }
}

TEST(Load, RemoteHelpLabelOnlyInItalianWithTheProgramInstalled) {
    struct Case {
        const char* lang;
        const char* program;
        bool shown;
    };
    // Each of the first two cases lacks one condition: a program path with the wrong language,
    // then the right language with an empty path. Only the third meets both and shows the label.
    for (Case k : {Case{"EN", "/usr/bin/anydesk", false}, Case{"IT", "", false},
                   Case{"IT", "/usr/bin/anydesk", true}}) {
        ShellRig r;
        r.app.core.lang.LanguageCode = k.lang;
        r.calls.remoteHelpPath = k.program;
        r.s().Load({});
        EXPECT_EQ(r.c("LabelRemote").visible, k.shown) << k.lang << k.program;
    }
}

TEST(Load, SafeModeRequestedByArgumentOrCtrl) {
    struct Case {
        std::vector<std::string> args;
        bool ctrl;
        bool safe;
    };
    // The argument counts only as a lone, lower-case "p": "P" is refused, and so is "p" followed
    // by a file. Ctrl needs no argument and works even when a song file is passed.
    const Case cases[] = {{{"p"}, false, true},       {{"P"}, false, false},
                          {{"p", "/x.kar"}, false, false}, {{"/x.kar"}, true, true},
                          {{}, false, false}};
    for (const Case& k : cases) {
        ShellRig r;
        if (k.ctrl) r.keys->Press(keys::Control);
        // Answers are used up in the order the boxes appear: Ok for the notice, then Yes for the
        // question whether to keep the settings.
        r.boxes->answers = {MsgAnswer::Ok, MsgAnswer::Yes};
        r.s().Load(k.args);
        EXPECT_EQ(r.s().state().SafeMode, k.safe);
    }
}

TEST(Load, SafeModeYesKeepsSettings) {
    ShellRig r;
    r.boxes->answers = {MsgAnswer::Ok, MsgAnswer::Yes};
    r.s().Load({"p"});
    // This has to be an ASSERT, because the lines below index the first two boxes and would read
    // past the end of a shorter list.
    ASSERT_GE(r.boxes->shown.size(), 2u);
    EXPECT_EQ(r.boxes->shown[0].title, "T128");
    EXPECT_EQ(r.boxes->shown[0].text, "T450");
    EXPECT_EQ(r.boxes->shown[0].icon, MsgIcon::Information);
    EXPECT_EQ(r.boxes->shown[1].title, "T101");
    EXPECT_EQ(r.boxes->shown[1].text, "T551");
    EXPECT_EQ(r.boxes->shown[1].buttons, MsgButtons::YesNo);
    // Neither the defaults nor a backup were written.
    EXPECT_FALSE(platform::ReadFileBytes(r.app.core.paths.ProgramFolder / kOptionsFileName));
    // ReadFileBytes gives no value for a file that is not there, so these checks test that the
    // file is absent, not that it is empty.
    EXPECT_FALSE(platform::ReadFileBytes(r.app.core.paths.ProgramFolder / kSafeModeBackupName));
}

TEST(Load, SafeModeNoBacksUpAndWritesDefaults) {
    ShellRig r;
    const auto ini = r.app.core.paths.ProgramFolder / kOptionsFileName;
    // The old file is put in place before Load so the backup has known bytes to hold. The "\r\n"
    // would show a copy that altered line ends.
    ASSERT_TRUE(platform::WriteFileAtomic(ini, "old settings\r\n"));
    r.app.core.opt.AudioVol = 33;  // not a default: the defaults replace it
    // The second answer is the one that matters: No gives up the present settings, which leads to
    // the backup and the defaults.
    r.boxes->answers = {MsgAnswer::Ok, MsgAnswer::No};
    r.s().Load({"p"});
    const auto bak = platform::ReadFileBytes(r.app.core.paths.ProgramFolder / kSafeModeBackupName);
    ASSERT_TRUE(bak);
    EXPECT_EQ(*bak, "old settings\r\n");
    const auto now = platform::ReadFileBytes(ini);
    ASSERT_TRUE(now);
    // The expected text comes from a second App that is given the defaults, so no list of defaults
    // is kept here. It takes the same paths first, so that a default built from a folder comes out
    // alike. Had the volume of 33 survived, the two texts would differ.
    App fresh;
    fresh.core.paths = r.app.core.paths;
    SetDefaultOptions(fresh);
    EXPECT_EQ(*now, FormatOptionsFile(fresh.core.opt));
    // Load goes on after the answer: the captions are still applied, and just once.
    EXPECT_EQ(r.view.captionsApplied, 1);
}

TEST(Load, FailingStepsAreRecordedAndTheRestRuns) {
    ShellRig r;
    // Both names are calls made by Load, one near its start and one in the middle, so the checks
    // below can show that work after each failure still happens.
    r.calls.failing = {"ApplyMainLayout", "FillCoverCombo"};
    r.s().Load({});
    EXPECT_TRUE(Has(r.log, "SelectMixPreset(0)"));
    EXPECT_EQ(r.c("SoundFrev").value, r.app.core.opt.SynthReverbLevel);
    // The last entry is the same as in a load without failures, so the sequence reached its end.
    EXPECT_EQ(r.log.back(), "Splash(85,Init YouTube api engine)");
    const auto& errors = r.app.core.debug.Entries();
    // Two failures must give exactly two records, in the order they happened. The ASSERT guards
    // the indexing below.
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[0].message.find("ApplyMainLayout"), std::string::npos);
    EXPECT_NE(errors[1].message.find("FillCoverCombo"), std::string::npos);
}

// --- activation -----------------------------------------------------------------------

struct Activation : ::testing::Test {
    QTemporaryDir dir;
    // Creates a one-byte file and returns its full path. The stream is a temporary, so the file is
    // written and closed by the end of that statement, before the path is used.
    std::string Make(const std::string& name) {
        const std::string p = dir.path().toStdString() + "/" + name;
        std::ofstream(p) << "x";
        return p;
    }
};

TEST_F(Activation, CommandLineFileOpensOnceByItsEnding) {
    // The space in the name is needed: it is what makes an unquoted command line arrive as two
    // arguments.
    const std::string song = dir.path().toStdString() + "/My Song.kar";
    ASSERT_TRUE(QFile::copy(QString(ZV_TESTDATA_DIR) + "/midi/twinkle.kar", QString::fromStdString(song)));
    Make("notes.txt");
    struct Case {
        std::vector<std::string> args;
        bool loads;
    };
    // In the first case "My" and "Song.kar" have to be joined again with a space; in the second
    // the surrounding quotes have to go. notes.txt exists, so it is its ending that keeps it from
    // loading, and "p" names no file at all.
    const Case cases[] = {
        {{dir.path().toStdString() + "/My", "Song.kar"}, true},
        {{"\"" + song + "\""}, true},
        {{dir.path().toStdString() + "/notes.txt"}, false},
        {{"p"}, false},
    };
    for (const Case& k : cases) {
        ShellRig r;
        r.s().Activate(k.args);
        // A song that was read leaves events behind, so a count above zero stands for a successful
        // load.
        EXPECT_EQ(r.app.song.EvCount > 0, k.loads);
        // A second activation opens nothing again.
        r.app.song.EvCount = 0;
        // The count was set to zero just before, so a second load of the same file would raise it
        // again.
        r.s().Activate(k.args);
        EXPECT_EQ(r.app.song.EvCount, 0);
        // The gesture timer is on after activation in every case, also when no file was opened.
        EXPECT_TRUE(r.s().TimerGesturesEnabled());
    }
}

TEST_F(Activation, MissingFileShowsStatusAndLoadsNothing) {
    ShellRig r;
    const std::string missing = dir.path().toStdString() + "/gone.kar";
    r.s().Activate({missing});
    EXPECT_TRUE(r.c("LabelSave").visible);
    EXPECT_EQ(r.c("LabelSave").caption, "T149 -" + missing);
    // rfind with position 0 looks only at the start of the entry, so this rejects LoadSong
    // whatever arguments follow it.
    for (const auto& e : r.log) EXPECT_NE(e.rfind("LoadSong", 0), 0u);
}

TEST_F(Activation, SecondActivationRepeatsOnlyFocusBackgroundLyricsAndCaption) {
    ShellRig r;
    r.c("Logo2").visible = true;
    r.s().Activate({});
    // Both records are emptied after the first activation, so what is compared below comes from
    // the second alone.
    r.log.clear();
    r.view.focused.clear();
    r.s().Activate({});
    EXPECT_EQ(r.log, (CallLog{"SetMainPicture(,0,0)"}));
    EXPECT_EQ(r.view.focused, (std::vector<std::string>{"Picture1"}));
}

// --- exit --------------------------------------------------------------------------------

const CallLog kExitLog = {"UnhookMouseWheel", "UnhookRemoteMessages", "QuitApplication"};

struct Exit : ::testing::Test {
    ShellRig r;
    void SetUp() override {
        r.s().RegisterWindow("DataBaseW");
        r.app.seq.ClockRunning = true;
        // A step on the shut-down hook list makes the shut-down visible to the tests. The lambda
        // changes the fixture's counter, which lives as long as the test runs.
        r.app.core.hooks.shutdownSteps.push_back({"count", [this](App&) { ++shutdownHooks; }});
    }
    // A count and not a flag, so that a shut-down run twice shows as 2.
    int shutdownHooks = 0;
    bool OptionsWritten() {
        return platform::ReadFileBytes(r.app.core.paths.ProgramFolder / kOptionsFileName).has_value();
    }
};

TEST_F(Exit, AnsweredNoDoesNothing) {
    r.boxes->answers = {MsgAnswer::No};
    r.s().ExitPrg_Click();
    // Boxes share the log with the calls, so a log with only the question proves that no exit step
    // ran after No.
    EXPECT_EQ(r.log, (CallLog{"Box(T128)"}));
    EXPECT_EQ(r.boxes->shown[0].text, "T330");
    EXPECT_FALSE(r.s().ExitStarted());
    EXPECT_FALSE(OptionsWritten());
    EXPECT_TRUE(r.app.seq.ClockRunning.load());
}

TEST_F(Exit, AnsweredYesRunsTheWholeSequenceInOrder) {
    r.boxes->answers = {MsgAnswer::Yes};
    r.s().ExitPrg_Click();
    CallLog expected = {"Box(T128)"};
    // The expected log is the question followed by the common exit steps, so this path and the
    // ones without a question are held to the same kExitLog.
    expected.insert(expected.end(), kExitLog.begin(), kExitLog.end());
    EXPECT_EQ(r.log, expected);
    EXPECT_TRUE(OptionsWritten());
    EXPECT_FALSE(r.app.seq.ClockRunning.load());
    EXPECT_EQ(shutdownHooks, 1);
}

TEST_F(Exit, WithoutConfirmAsksNothing) {
    r.s().view().ExitWithoutConfirm = true;
    r.s().ExitPrg_Click();
    EXPECT_EQ(r.log, kExitLog);
    EXPECT_TRUE(r.boxes->shown.empty());
}

TEST_F(Exit, FailingSaveShowsNoSecondBoxAndGoesOn) {
    // A program folder that cannot be written: the save fails, the rest runs.
    r.app.core.paths.ProgramFolder = r.app.core.paths.ProgramFolder / "missing" / "deeper";
    // The folder set above has parents that do not exist, which is what makes the write fail.
    // CloseRequested asks no question of its own, so a box here could only come from the save.
    r.s().CloseRequested();
    EXPECT_LE(r.boxes->shown.size(), 1u);  // the save's own, if any
    // Quitting has to be reached although the save failed; otherwise a folder that cannot be
    // written would keep the program from closing.
    EXPECT_EQ(r.log.back(), "QuitApplication");
    EXPECT_EQ(shutdownHooks, 1);
}

TEST_F(Exit, OtherClosePathsRunTheSameShutdownOnce) {
    r.s().CloseRequested();
    r.s().CloseRequested();
    // The menu path comes last on purpose: once the exit has begun it must not even ask, and a
    // question would show in the log as "Box(T128)".
    r.s().ExitPrg_Click();
    EXPECT_EQ(r.log, kExitLog);
    EXPECT_EQ(shutdownHooks, 1);
}

TEST(CloseDuringLoad, ShutsDownOnceAndEndsTheLoad) {
    // A signal or window close handled inside a wait of the start-up (the
    // port opening waits on the event loop) runs the shut-down there; the
    // load steps after it would reopen what it closed.
    struct ClosingCalls : test::RecordingShellCalls {
        using RecordingShellCalls::RecordingShellCalls;
        std::function<void()> onOpen;
        // The base call comes first so that "FillCoverCombo" is in the log before anything the
        // close adds. The slice taken below relies on that order.
        void FillCoverCombo() override {
            RecordingShellCalls::FillCoverCombo();
            if (onOpen) onOpen();
        }
    };
    ShellRig r;
    bool laterStep = false;
    // A step hung on the load hooks shows whether Load still carries on after the close, which the
    // call log alone would not tell.
    r.app.core.hooks.mainWindowLoadSteps.push_back({"later", [&](App&) { laterStep = true; }});
    ClosingCalls calls{r.log};
    // The test builds its own Shell because the calls object is a different one. It shares the log
    // and the other parts of the rig, so the rig's records still apply.
    Shell shell(r.app, calls, r.view, r.grid, r.menus, r.pointer);
    // The callback is set only now because it needs the finished shell. It closes twice to show
    // that a second request during the same wait adds nothing.
    calls.onOpen = [&] {
        shell.CloseRequested();
        shell.CloseRequested();
    };
    shell.Load({});
    auto open = std::find(r.log.begin(), r.log.end(), "FillCoverCombo");
    ASSERT_NE(open, r.log.end());
    // What follows the interrupted step must be the exit steps and nothing else. In an undisturbed
    // load "InitKeySignatureNames" would come next. The ASSERT above keeps open + 1 from going
    // past the end.
    const CallLog after(open + 1, r.log.end());
    EXPECT_EQ(after, kExitLog);
    EXPECT_FALSE(laterStep);
    EXPECT_TRUE(r.boxes->shown.empty());
}

TEST(TitleLabels, MinimiseAndClose) {
    ShellRig r;
    r.s().Labelminimize_Click();
    r.boxes->answers = {MsgAnswer::No};
    // The close label asks the same question as the exit command, so No ends it there and no exit
    // step enters the log.
    r.s().LabelClose_Click();
    EXPECT_EQ(r.log, (CallLog{"MinimizeMainWindow", "Box(T128)"}));
}

}  // namespace
}  // namespace zv
