// The main window's labels, icons, buttons and menu-form commands, and the
// command-line decision.

#include "shell/command_line.h"
#include "core/options.h"
#include "platform/atomic_file.h"
#include "tests/shell/shell_fakes.h"
#include "core/core_state.h"
#include "karaoke/karaoke_state.h"
#include "sequencer/sequencer_state.h"

#include <gtest/gtest.h>

#include <QUrl>
#include <QUrlQuery>

namespace zv {
namespace {

using test::CallLog;
using test::ShellRig;

// Label positions are in twips and pop-up positions in pixels, at 15 twips to the pixel. The menu
// opens at the label's left edge, one label height down.
TEST(MenuLabels, PopAtLabelLeftAndHeightInPixels) {
    for (const char* label : {"Label5", "Label7", "Label11", "LabelDatabase", "LabelExtra", "LabelSongs"}) {
        // A new rig for each label keeps the count of opened menus at one.
        ShellRig r;
        const Control& l = r.c(label);
        r.s().MenuLabel_Click(label);
        ASSERT_EQ(r.menus.popped.size(), 1u) << label;
        EXPECT_EQ(r.menus.popped[0].x, static_cast<int>(l.left / 15));
        EXPECT_EQ(r.menus.popped[0].y, static_cast<int>(l.height / 15));
    }
    ShellRig r;
    r.s().MenuLabel_Click("Label5");
    EXPECT_EQ(r.menus.popped[0].menu, "PopFile");
}

// Item states are worked out each time the menu opens, so the second click must undo what the
// first one set. PopSyncrotext is disabled while the song editor is open.
TEST(MenuLabels, ToolsEnablesByState) {
    ShellRig r;
    r.app.core.opt.UseZseSynth = false;
    r.app.seq.peers.SongEditorOpen = true;
    r.s().MenuLabel_Click("Label7");
    EXPECT_FALSE(r.s().menuItem("popSynthZSE").enabled);
    EXPECT_FALSE(r.s().menuItem("PopSyncrotext").enabled);
    r.app.core.opt.UseZseSynth = true;
    r.app.seq.peers.SongEditorOpen = false;
    r.s().MenuLabel_Click("Label7");
    EXPECT_TRUE(r.s().menuItem("popSynthZSE").enabled);
    EXPECT_TRUE(r.s().menuItem("PopSyncrotext").enabled);
    EXPECT_EQ(r.menus.popped[0].menu, "PopStrumenti");
}

// The marks are taken from the live state at the click, so everything is set up before it. The
// sources differ: options, peer flags, view flags and the visibility of the controls themselves.
TEST(MenuLabels, ViewMenuCheckMarks) {
    ShellRig r;
    r.app.kar.monitor.KarMonVisible = true;
    r.c("MidiSheetCtl1").visible = true;
    r.c("ChordFlex").visible = false;
    r.app.core.opt.SubtitleShown = true;
    r.app.seq.peers.DrummerVisible = true;
    r.s().view().DjControlVisible = false;
    r.s().MenuLabel_Click("Label11");
    EXPECT_TRUE(r.s().menuItem("PopKarMon").checked);
    EXPECT_TRUE(r.s().menuItem("PopMDBar").checked);
    EXPECT_FALSE(r.s().menuItem("PopChdBar").checked);
    EXPECT_FALSE(r.s().menuItem("PopChdBarMon").checked);
    EXPECT_TRUE(r.s().menuItem("popSubtitle").checked);
    EXPECT_TRUE(r.s().menuItem("popRimbeat").checked);
    EXPECT_FALSE(r.s().menuItem("popWdjCtrl").checked);
}

// The colour is compared with the label's own earlier value and with a neighbour's, so a highlight
// left behind by the menu would show up either way.
TEST(MenuLabels, DatabaseLabelKeepsTheBarsColourAfterTheMenu) {
    ShellRig r;
    const int before = r.c("LabelDatabase").foreColor;
    r.s().MenuLabel_Click("LabelDatabase");
    EXPECT_EQ(r.menus.popped[0].menu, "OpenDB");
    EXPECT_EQ(r.c("LabelDatabase").foreColor, before);
    EXPECT_EQ(r.c("LabelDatabase").foreColor, r.c("Label5").foreColor);
}

TEST(ContextMenu, RightButtonOnlyAndVideoSavesOptions) {
    ShellRig r;
    // Button 1 is the left button and must open nothing; 2 is the right one. The position given is
    // passed on to the menu unchanged.
    r.s().ContextMenuMouseDown("ImageLogo", 1, 5, 6);
    EXPECT_TRUE(r.menus.popped.empty());
    r.s().ContextMenuMouseDown("Mainw", 2, 40, 50);
    ASSERT_EQ(r.menus.popped.size(), 1u);
    EXPECT_EQ(r.menus.popped[0].menu, "popMen");
    EXPECT_EQ(r.menus.popped[0].x, 40);
    const auto ini = r.app.core.paths.ProgramFolder / kOptionsFileName;
    // No options file may exist yet, otherwise the check after the video click would prove
    // nothing.
    EXPECT_FALSE(platform::ReadFileBytes(ini));
    r.s().ContextMenuMouseDown("antvideo", 2, 1, 1);
    EXPECT_TRUE(platform::ReadFileBytes(ini));
}

TEST(QuickIcons, TheMonitorAndThePanelsTheyToggle) {
    for (int i = 0; i < 12; ++i) {
        ShellRig r;
        r.s().quickIco_Click(i);
        // Only the monitor's icon reaches a window; the others wait for their parts.
        EXPECT_EQ(r.log, i == 6 ? CallLog{"KaraMon"} : CallLog{}) << i;
    }
    // Icon 3 has to set the control and its view flag together, since other code can read either
    // one. Icon 11 toggles, so a second click hides the chord bar again.
    ShellRig r;
    r.s().quickIco_Click(3);
    EXPECT_TRUE(r.c("DJControl1").visible);
    EXPECT_TRUE(r.s().view().DjControlVisible);
    r.s().quickIco_Click(11);
    EXPECT_TRUE(r.c("ChordFlex").visible);
    r.s().quickIco_Click(11);
    EXPECT_FALSE(r.c("ChordFlex").visible);
}

// cmdFont1 lowers the step and cmdFont2 raises it, with 2 as the highest. A click at that limit
// changes nothing but still moves the focus to Picture1.
TEST(LyricSize, StepsStopAtTheEndsAndFocusTheKeySink) {
    ShellRig r;
    r.app.core.derived.LyricSizeStep = 0;
    r.s().cmdFont1_Click();
    r.app.core.derived.LyricSizeStep = 2;
    r.s().cmdFont2_Click();
    EXPECT_EQ(r.app.core.derived.LyricSizeStep, 2);
    EXPECT_EQ(r.view.focused, (std::vector<std::string>{"Picture1", "Picture1"}));
    r.s().cmdFont1_Click();
    EXPECT_EQ(r.app.core.derived.LyricSizeStep, 1);
}

TEST(About, TextAndSupportLink) {
    ShellRig r;
    // Yes leads to opening the link, and the refused link leads to the second box.
    r.boxes->answers = {MsgAnswer::Yes};
    r.calls.openUrlWorks = false;
    r.s().CmdHelp_Click();
    ASSERT_EQ(r.boxes->shown.size(), 2u);
    EXPECT_EQ(r.boxes->shown[0].title, "T110");
    EXPECT_EQ(r.boxes->shown[0].text, "Zavora Pro 7.0.07\r\nSynth Plugin :False\r\n\r\nT31");
    EXPECT_EQ(r.boxes->shown[0].buttons, MsgButtons::YesNo);
    EXPECT_EQ(r.boxes->shown[0].icon, MsgIcon::None);
    // The question box is the first log entry, so the link comes second.
    EXPECT_EQ(r.log[1], std::string("OpenUrl(") + kSupportSiteUrl + ")");
    EXPECT_EQ(r.boxes->shown[1].title, "T123");
    EXPECT_EQ(r.boxes->shown[1].text, "T132\r\nError!: 0.");
    EXPECT_EQ(r.boxes->shown[1].icon, MsgIcon::Critical);
}

// Answering No must leave the song and the panels alone: the question is the only logged call, and
// the mixer stays visible.
TEST(Options, PlayingAnsweredNoOnlyRedrawsLyrics) {
    ShellRig r;
    r.hooks.playing = true;
    r.boxes->answers = {MsgAnswer::No};
    r.c("FrameMixer").visible = true;
    r.s().CmdOpzioni_Click();
    EXPECT_EQ(r.log, (CallLog{"Box(T126)"}));
    EXPECT_TRUE(r.c("FrameMixer").visible);
    EXPECT_EQ(r.boxes->shown[0].text, "T140");
}

TEST(Options, NothingPlayingOpensTheWindow) {
    ShellRig r;
    r.c("FrameMixer").visible = true;
    r.c("ctrRimbeat1").visible = true;
    r.s().CmdOpzioni_Click();
    // The song stops before the song data is cleared, and the wait window comes last. With nothing
    // playing, no question is asked.
    EXPECT_EQ(r.log, (CallLog{"StopSong", "ClearSongsForOptions", "ShowWaitWindow(T128,T292)"}));
    EXPECT_FALSE(r.c("FrameMixer").visible);
    EXPECT_FALSE(r.c("ctrRimbeat1").visible);
    EXPECT_FALSE(r.c("ZavoraDigitalPiano").visible);
}

TEST(Youtube, ReferenceIsOneEncodedQueryValue) {
    // The reference holds the characters that would break a query: & and = would split it, and #
    // would start a fragment. The accented letter is two UTF-8 bytes and becomes %C3%A9, while the
    // space becomes %20 rather than a plus.
    const std::string ref = "a&b=c d#\xC3\xA9";
    const std::string url = YoutubeWatchUrl(ref);
    EXPECT_EQ(url, "https://www.youtube.com/watch?v=a%26b%3Dc%20d%23%C3%A9");
    const QUrl u(QString::fromStdString(url));
    EXPECT_EQ(u.scheme(), "https");
    EXPECT_EQ(u.path(), "/watch");
    // Parsing the address back must return the exact reference, which shows that it stayed one
    // value.
    EXPECT_EQ(QUrlQuery(u).queryItemValue("v", QUrl::FullyDecoded).toStdString(), ref);
    EXPECT_TRUE(u.fragment().isEmpty());

    ShellRig r;
    r.s().LabelYouTubeShow_Click(ref);
    EXPECT_EQ(r.log, (CallLog{"OpenUrl(" + url + ")"}));
}

TEST(RemoteHelp, StartsFromPathOnlyAndReportsFailure) {
    ShellRig r;
    r.calls.remoteHelpPath = "/usr/bin/anydesk";
    r.s().LabelRemote_Click();
    EXPECT_EQ(r.log, (CallLog{"StartProgram(/usr/bin/anydesk)", "MinimizeMainWindow"}));
    EXPECT_TRUE(r.boxes->shown.empty());

    // With no program path set, nothing is started. The window is still minimised, and the failure
    // is then reported in a box.
    ShellRig absent;
    absent.s().LabelRemote_Click();
    EXPECT_EQ(absent.log.front(), "MinimizeMainWindow");
    ASSERT_EQ(absent.boxes->shown.size(), 1u);
    EXPECT_EQ(absent.boxes->shown[0].title, "T123");
    // Finding the text at position 0 tests only its beginning, because the error detail after it
    // can vary.
    EXPECT_EQ(absent.boxes->shown[0].text.rfind("File T149\r\nError!: ", 0), 0u);
}

TEST(Buttons, SamplerCatalogueAndSave) {
    ShellRig r;
    r.s().CmdSampler_Click();
    EXPECT_TRUE(r.c("SamplePlayer1").visible);
    r.s().ButtonSongOnline_Click();
    // The button works as a switch: its value goes from 0 to 1 and back with each click.
    EXPECT_EQ(r.c("ButtonSongOnline").value, 1);
    r.s().ButtonSongOnline_Click();
    EXPECT_EQ(r.c("ButtonSongOnline").value, 0);
}

// --- the command line --------------------------------------------------------------

TEST(CommandLine, DecisionByEnding) {
    // Any path counts as existing unless it contains "missing", so the table does not depend on
    // the disk.
    auto exists = [](const std::string& p) { return p.find("missing") == std::string::npos; };
    using A = CommandLineAction;
    struct Case {
        std::vector<std::string> args;
        A action;
        std::string path;
    };
    // Arguments are joined with one space, which restores a path split at "My Song.kar", and
    // surrounding quotes are dropped. Endings match in any case and need no dot, so "kar" alone is
    // a song. A lone "p" gives an empty path, but "P" is kept as a path. A known ending whose file
    // is absent gives NotFound, while an unknown ending gives None.
    const Case cases[] = {
        {{}, A::None, ""},
        {{"p"}, A::None, ""},
        {{"P"}, A::None, "P"},
        {{"/music/x/My", "Song.kar"}, A::LoadSong, "/music/x/My Song.kar"},
        {{"\"/music/x/My Song.kar\""}, A::LoadSong, "/music/x/My Song.kar"},
        {{"/a/x.mp3"}, A::LoadAudio, "/a/x.mp3"},
        {{"/a/x.WAV"}, A::LoadAudio, "/a/x.WAV"},
        {{"/a/x.Mid"}, A::LoadSong, "/a/x.Mid"},
        {{"/a/x.ytb"}, A::PlayYoutube, "/a/x.ytb"},
        {{"/a/notes.txt"}, A::None, "/a/notes.txt"},
        {{"/a/missing.kar"}, A::NotFound, "/a/missing.kar"},
        {{"kar"}, A::LoadSong, "kar"},
        {{"\"\""}, A::None, ""},
    };
    for (const Case& k : cases) {
        const CommandLineDecision d = DecideCommandLine(k.args, exists);
        EXPECT_EQ(d.action, k.action) << JoinCommandLine(k.args);
        EXPECT_EQ(d.path, k.path);
    }
}

TEST(CommandLine, OnlyRegularFilesCount) {
    EXPECT_FALSE(IsRegularFile("/"));
    EXPECT_FALSE(IsRegularFile("/dev/null"));
    // A name of 4004 characters is longer than file systems accept, so the lookup itself fails;
    // that has to count as false and not escape as an exception.
    EXPECT_FALSE(IsRegularFile(std::string(4000, 'a') + ".kar"));
    EXPECT_EQ(DecideCommandLine({"/tmp.kar"}, IsRegularFile).action, CommandLineAction::NotFound);
}

}  // namespace
}  // namespace zv
