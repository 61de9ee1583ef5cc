// The shell's menu commands: lyric and monitor styles, the monitor's base
// font sizes, the font dialog, the File menu's switches, the played-songs
// switch, the keyboard lock and the panic stop.

#include "core/dialog_service.h"
#include "core/options.h"
#include "karaoke/karaoke_state.h"
#include "sequencer/sequencer_state.h"
#include "shell/menu_commands.h"
#include "shell/menu_form.h"
#include "tests/shell/shell_fakes.h"
#include "tests/support/recording_playback_display.h"
#include "tests/support/scripted_dialogs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace zv {
namespace menu_commands_test {

using test::ShellRig;

// The base part is built first, so the app and the shell exist by the time the commands are
// registered on them. Tests that need no menu commands use ShellRig directly.
struct CommandRig : ShellRig {
    CommandRig() { RegisterShellMenuCommands(app, *shell); }
    bool Run(const std::string& item) { return app.shell.commands.RunItem(item); }
    // Looking up an unknown name creates the item in its default state, so this cannot tell an
    // unmarked item from one that does not exist.
    bool Checked(const std::string& item) { return app.shell.menuItems[item].checked; }
    // The options as the file on disk holds them.
    Settings Saved() {
        // A new App with nothing but the paths copied takes its values from the file, so a setting
        // changed in memory but not saved shows up as a difference. LoadOptions applies its own
        // limits on the way in.
        App fresh;
        fresh.core.paths = app.core.paths;
        LoadOptions(fresh);
        return fresh.core.opt;
    }
};

TEST(LyricStyles, EachItemSetsItsStyleSavesAndOnlyNoKaraokeIsChecked) {
    // The styles do not follow the item numbers throughout: Txt5 sets 5 and Txt6 sets 4, while the
    // other items set their number minus one.
    const std::pair<const char*, int> cases[] = {{"Txt1", 0}, {"Txt2", 1}, {"Txt3", 2}, {"Txt4", 3},
                                                 {"Txt5", 5}, {"Txt6", 4}, {"Txt7", 6}};
    // One rig serves the whole run, so the mark set by Txt6 must be taken away again when Txt7
    // follows it.
    CommandRig r;
    for (const auto& [item, style] : cases) {
        ASSERT_TRUE(r.Run(item)) << item;
        EXPECT_EQ(r.app.core.opt.LyricDisplayStyle, style) << item;
        EXPECT_EQ(r.Saved().LyricDisplayStyle, style) << item;
        EXPECT_EQ(r.Checked("Txt6"), style == 4) << item;
        for (const char* other : {"Txt1", "Txt2", "Txt3", "Txt4", "Txt5", "Txt7"}) EXPECT_FALSE(r.Checked(other));
    }
}

TEST(LyricStyles, StartUpWithStyleFourChecksNoKaraoke) {
    ShellRig r;
    // The style is set before Load because the mark is derived from it there, without a menu
    // command being run.
    r.app.core.opt.LyricDisplayStyle = 4;
    r.s().Load({});
    EXPECT_TRUE(r.app.shell.menuItems["Txt6"].checked);
    EXPECT_FALSE(r.app.shell.menuItems["Txt5"].checked);
}

TEST(LyricStyles, NoKaraokeEmptiesTheCdgPictureOnlyWithACdgFile) {
    for (bool cdg : {false, true}) {
        CommandRig r;
        auto display = std::make_shared<test::RecordingPlaybackDisplay>();
        r.app.kar.idleDisplay = display;
        // The picture is cleared only if this flag is set when Txt6 runs; the loop tries both
        // values.
        r.app.seq.peers.CdgPresent = cdg;
        r.Run("Txt6");
        EXPECT_EQ(display->Has("ClearCdgPicture"), cdg);
        // Without emptying the record, the call made by Txt6 would still be found when Txt5 is
        // checked.
        display->calls.clear();
        r.Run("Txt5");
        EXPECT_FALSE(display->Has("ClearCdgPicture"));
    }
}

TEST(MonitorItems, PageStylesHideTheMonitorBallAndKaraokeStylesLeaveIt) {
    for (int k = 1; k <= 5; ++k) {
        CommandRig r;
        auto display = std::make_shared<test::RecordingPlaybackDisplay>();
        r.app.kar.idleDisplay = display;
        r.Run("Txt" + std::to_string(k) + "k");
        // Txt1k and Txt2k leave the ball alone, while Txt3k to Txt5k hide it. A new rig per item
        // keeps an earlier call out of the record.
        EXPECT_EQ(display->Has("HideMonitorBall"), k >= 3) << k;
    }
}

TEST(MonitorItems, StylesAndBaseSizesSaveAndMarkOneSize) {
    CommandRig r;
    for (int k = 1; k <= 5; ++k) {
        r.Run("Txt" + std::to_string(k) + "k");
        // These styles count from 1 like their items, unlike the lyric styles, which start at 0.
        EXPECT_EQ(r.app.core.opt.KarMonStyle, k);
        EXPECT_EQ(r.Saved().KarMonStyle, k);
    }
    r.Run("basekmn(5)");
    EXPECT_EQ(r.app.core.opt.KarMonBaseFontSize, 46);
    EXPECT_EQ(r.Saved().KarMonBaseFontSize, 46);
    // The nine size items act as one group. After basekmn(8) is chosen further down, the mark at
    // index 5 has to disappear.
    for (int i = 0; i < 9; ++i) EXPECT_EQ(r.Checked(ArrayName("basekmn", i)), i == 5) << i;
    r.Run("basekmn(8)");
    for (int i = 0; i < 9; ++i) EXPECT_EQ(r.Checked(ArrayName("basekmn", i)), i == 8) << i;
}

// Halves go to the even neighbour, so 10.5 becomes 10 and 11.5 becomes 12. The result is then kept
// within 1 to 255: 300 becomes 255, and 0.2 rounds to 0 and is raised to 1. A charset of -1 means
// the dialog gave none, and the current value 1 stays.
TEST(FontDialog, SizeRoundedHalfEvenKeptToOneByteAndCancelKeepsTheFont) {
    struct Case {
        std::optional<double> size;  // nothing: Cancel
        int charset;
        int expectSize, expectCharset, expectColour;
    };
    const Case cases[] = {
        {300.0, -1, 255, 1, 0x123456}, {10.5, 0, 10, 0, 0x123456}, {11.5, 2, 12, 2, 0x123456},
        {0.2, -1, 1, 1, 0x123456},     {std::nullopt, 0, 36, 1, 0xFFFFFF},
    };
    for (const Case& c : cases) {
        CommandRig r;
        auto dialogs = std::make_shared<test::ScriptedDialogs>();
        r.app.core.services.dialogs = dialogs;
        // These starting values differ from the dialog's answer, so a field that was not taken
        // over, or was changed on Cancel, is noticed.
        r.app.core.opt.FontSizeMain = 36;
        r.app.core.opt.FontCharset = 1;
        r.app.core.opt.KarTextColor[0] = 0xFFFFFF;
        r.app.core.opt.KarFontName = "Tahoma";
        if (c.size) {
            FontChoice f;
            f.name = "DejaVu Sans";
            f.size = *c.size;
            f.italic = true;
            f.colour = 0x123456;
            f.charset = c.charset;
            dialogs->fontAnswers.push_back(f);
        } else {
            dialogs->fontAnswers.push_back(std::nullopt);
        }
        // Removing the file first means that finding it afterwards proves this command wrote it.
        // Nothing happens here if it does not exist yet.
        std::filesystem::remove(r.app.core.paths.ProgramFolder / kOptionsFileName);
        ASSERT_TRUE(r.Run("PopFont"));
        ASSERT_EQ(dialogs->fontStarts.size(), 1u);
        // The dialog must open on the current font and colour, not on defaults.
        EXPECT_EQ(dialogs->fontStarts[0].name, "Tahoma");
        EXPECT_EQ(dialogs->fontStarts[0].colour, 0xFFFFFF);
        const Settings& o = r.app.core.opt;
        EXPECT_EQ(o.FontSizeMain, c.expectSize);
        EXPECT_EQ(o.FontCharset, c.expectCharset);
        EXPECT_EQ(o.KarTextColor[0], c.expectColour);
        EXPECT_EQ(o.KarFontName, c.size ? "DejaVu Sans" : "Tahoma");
        // The italic choice ends up in this setting; after Cancel it keeps its initial false.
        EXPECT_EQ(o.Mitlc, c.size.has_value());
        // Saved even on Cancel.
        EXPECT_TRUE(std::filesystem::exists(r.app.core.paths.ProgramFolder / kOptionsFileName));
        // The options' own load refuses sizes under 6 as it reads them back.
        if (c.expectSize >= 6) {
            // The case that ends at size 1 is left out here and checked in memory alone.
            EXPECT_EQ(r.Saved().FontSizeMain, c.expectSize);
        }
    }
}

TEST(FileSwitches, EachSwitchFlipsItsSettingAndTheMarksFollow) {
    CommandRig r;
    auto& o = r.app.core.opt;
    o.AutoNext = true;
    r.Run("PopStopAll");
    EXPECT_FALSE(o.AutoNext);
    // This mark is the reverse of its setting: the item is checked while AutoNext is off.
    EXPECT_TRUE(r.Checked("PopStopAll"));
    r.Run("PopStopIfBook");
    EXPECT_TRUE(o.StopAtSongEnd);
    EXPECT_TRUE(r.Checked("PopStopIfBook"));
    r.Run("PopRandom");
    EXPECT_TRUE(o.NextRandom);
    EXPECT_TRUE(r.Checked("PopRandom"));
    r.Run("popAutoLockK");
    // This switch is kept with the lock files' state rather than in the options, unlike the other
    // three.
    EXPECT_TRUE(r.app.core.derived.lockFiles.AutoLockKeys);
    EXPECT_TRUE(r.Checked("popAutoLockK"));
    // The lock-state file is written at once.
    EXPECT_TRUE(std::filesystem::exists(r.app.core.paths.ProgramFolder / "othlock.ini"));
    // A second run has to turn the setting back and clear the mark, which shows a flip and not a
    // fixed assignment.
    r.Run("PopStopAll");
    EXPECT_TRUE(o.AutoNext);
    EXPECT_FALSE(r.Checked("PopStopAll"));
}

TEST(MainPopUpCommands, PlayedSongsSwitchLockAndPanic) {
    CommandRig r;
    r.Run("popNotSiae");
    EXPECT_TRUE(r.app.core.opt.SiaeDoNotInsert);
    EXPECT_TRUE(r.Checked("popNotSiae"));
    r.Run("popNotSiae");
    EXPECT_FALSE(r.app.core.opt.SiaeDoNotInsert);

    r.Run("PopBloccaTasti");
    EXPECT_TRUE(r.app.core.derived.KeysLocked);
    EXPECT_EQ(r.c("LabelSave").caption, "T648");
    EXPECT_TRUE(r.c("LabelSave").visible);

    // The log is emptied so that its first entry is the first thing the panic command does;
    // stopping the song must come before its other steps.
    r.log.clear();
    r.Run("panic");
    ASSERT_FALSE(r.log.empty());
    EXPECT_EQ(r.log.front(), "StopSong");
}

// The step stays within 0 to 2. Two increases from 1 give 2 and 2 again, and three decreases then
// give 1, 0 and 0.
TEST(MainPopUpCommands, FontStepsRunTheWindowsSizeSteps) {
    CommandRig r;
    r.app.core.derived.LyricSizeStep = 1;
    r.Run("Popfont1");
    EXPECT_EQ(r.app.core.derived.LyricSizeStep, 2);
    r.Run("Popfont1");
    EXPECT_EQ(r.app.core.derived.LyricSizeStep, 2);
    r.Run("PopFont2");
    r.Run("PopFont2");
    r.Run("PopFont2");
    EXPECT_EQ(r.app.core.derived.LyricSizeStep, 0);
}

TEST(MenuChoice, TheChosenItemOfEveryPopUpRunsItsCommandOnce) {
    struct Case {
        const char* how;
        std::function<void(Shell&)> pop;
        std::string menu;
    };
    const Case cases[] = {
        {"background", [](Shell& s) { s.ContextMenuMouseDown("Mainw", 2, 10, 10); }, "popMen"},
        {"logo", [](Shell& s) { s.ContextMenuMouseDown("ImageLogo", 2, 10, 10); }, "popMen"},
        {"file label", [](Shell& s) { s.MenuLabel_Click("Label5"); }, "PopFile"},
        {"folder button", [](Shell& s) { s.Command8_Click(); }, "popFolder"},
    };
    for (const Case& c : cases) {
        CommandRig r;
        std::vector<std::string> ran;
        // The observer hears of each command by name. Opening a menu may run a command of its own,
        // so the check below counts "Chosen" instead of expecting a single entry.
        r.app.shell.commands.SetObserver([&ran](const std::string& name, const CommandArgs&) { ran.push_back(name); });
        r.app.shell.commands.RegisterPlain("Chosen", [] {});
        // Tells the fake menu which item to report as chosen once it is popped.
        r.menus.choose = "Chosen";
        c.pop(*r.shell);
        ASSERT_EQ(r.menus.popped.size(), 1u) << c.how;
        EXPECT_EQ(r.menus.popped[0].menu, c.menu) << c.how;
        EXPECT_EQ(std::count(ran.begin(), ran.end(), "Chosen"), 1) << c.how;
    }
    // A left button pops nothing; no choice runs nothing.
    CommandRig r;
    // Button 1 is the left one and button 2 the right one, which opens the menu.
    r.s().ContextMenuMouseDown("Mainw", 1, 10, 10);
    EXPECT_TRUE(r.menus.popped.empty());
    r.menus.choose = "";
    r.s().ContextMenuMouseDown("Mainw", 2, 10, 10);
    // The menu did pop here, but an empty choice must not reach the lock command. The next choice
    // shows that the same path does lock the keys.
    EXPECT_FALSE(r.app.core.derived.KeysLocked);
    r.menus.choose = "PopBloccaTasti";
    r.s().ContextMenuMouseDown("Mainw", 2, 10, 10);
    EXPECT_TRUE(r.app.core.derived.KeysLocked);
}

TEST(MenuChoice, TheFileLabelRunsTheMenusOpeningBeforeItPops) {
    CommandRig r;
    // The setting is changed directly, without its command, so the mark can come only from the
    // opening logic.
    r.app.core.opt.NextRandom = true;
    r.s().MenuLabel_Click("Label5");
    EXPECT_TRUE(r.app.shell.menuItems["PopRandom"].checked);
    // With the wiring's opening registered, that one runs.
    int opened = 0;
    // A command registered under the menu's name takes the place of the built-in opening, and a
    // single click must run it once.
    r.app.shell.commands.RegisterPlain("PopFile", [&opened] { ++opened; });
    r.s().MenuLabel_Click("Label5");
    EXPECT_EQ(opened, 1);
}

}  // namespace menu_commands_test
}  // namespace zv
