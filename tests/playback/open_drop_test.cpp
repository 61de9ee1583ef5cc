// The open dialog, drops on the main window and the import button.

#include "core/app.h"
#include "core/core_state.h"
#include "core/language.h"
#include "media/media_state.h"
#include "playback/open_drop.h"
#include "playback/playback_state.h"
#include "playback/running_order.h"
#include "sequencer/sequencer_state.h"
#include "song/song_model.h"
#include "tests/playback/playback_fixture.h"
#include "zv_paths.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>
#include <fstream>

#include <unistd.h>

namespace zv {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class OpenDrop : public ::testing::Test, public playback_test::PlaybackRig {
protected:
    OpenDrop() {
        LoadLanguageStrings(app, "EN");
        app.core.services.messages = boxes;
        // A database song playing with a queued next song.
        app.play.CurrentSong = {"old", "/m/old.mp3", "AGV", 42};
        app.play.NextSong = {"next", "/m/next.mp3", "MP3", 43};
        app.play.NextIsStop = false;
        app.play.LoadingNextSong = true;
        app.media.PreloadedNextAudio = true;
        peers->nextCaption = "next";
    }
    // Compares with the values the constructor set, so both must be changed together. The empty
    // call list shows that the labels were not redrawn since the log was last cleared.
    void ExpectUntouched() {
        EXPECT_EQ(app.play.CurrentSong.ID, 42);
        EXPECT_EQ(app.play.CurrentSong.Type, "AGV");
        EXPECT_TRUE(app.media.PreloadedNextAudio);
        EXPECT_TRUE(app.play.LoadingNextSong);
        EXPECT_FALSE(app.play.NothingFollows());
        EXPECT_EQ(peers->nextCaption, "next");
        EXPECT_THAT(peers->Calls("ShowSongTypeLabels"), IsEmpty());
    }
    // The reset state of a direct load: ID 0, a type of three spaces rather than an empty string,
    // and no preloaded or loading next song. "Nothing follows" does not mean that NextSong is
    // empty.
    void ExpectReset() {
        EXPECT_EQ(app.play.CurrentSong.ID, 0);
        EXPECT_EQ(app.play.CurrentSong.Type, "   ");
        EXPECT_FALSE(app.media.PreloadedNextAudio);
        EXPECT_FALSE(app.play.LoadingNextSong);
        EXPECT_TRUE(app.play.NothingFollows());
        EXPECT_EQ(peers->nextCaption, "STOP");
        EXPECT_EQ(peers->nextInterpreter, "");
        EXPECT_EQ(peers->nextAuthor, "");
        // NextSong keeps its earlier entry.
        EXPECT_EQ(app.play.NextSong.File, "/m/next.mp3");
    }
    std::vector<std::string> Loads() const { return Loaded(); }

    std::shared_ptr<test::RecordingPlaybackWindow>& peers = win;
    std::shared_ptr<test::ScriptedMessageBox> boxes = std::make_shared<test::ScriptedMessageBox>();
};

TEST_F(OpenDrop, DialogFilterIsTheNineteenEntries) {
    // An empty answer stands for a cancelled dialog. The filter is still recorded, because it is
    // handed over before the user answers.
    peers->dialogAnswer = "";
    CmdLOADFILE_Click(app);
    EXPECT_EQ(peers->dialogFilter,
              "Supported File (*.mid;*.kar;*.mp3;*.cdg;*.wav;*.mpg;*.avi;*.flv;*.mp4;*.wmv;*.txt;*.rtf;*.bmp;*.jpg;"
              "*.gif;*.ytb)|*.mid;*.kar;*.mp3;*.cdg;*.wav;*.mpg;*.avi;*.flv;*.mp4;*.wmv;*.txt;*.rtf;*.bmp;*.jpg;*.gif;"
              "*.ytb|Midi Sequence (*.mid;*.kar)|*.mid;*.kar|Image Files Supported (*.bmp;*.jpg;*.gif)|*.bmp;*.jpg;"
              "*.gif|File AUDIO (*.mp3;*.cdg;*.wav)|*.mp3;*.cdg;*.wav|File VIDEO (*.mpg;*.avi;*.flv;*.mp4)|*.mpg;"
              "*.avi;*.flv;*.mp4;*.wmv|File MP3 (*.mp3)|*.mp3|File CDG (*.cdg)|*.cdg|File WAVE (*.wav)|*.wav|File "
              "AVI (*.avi)|*.avi|File MPG (*.mpg)|*.mpg|File FLV (*.flv)|*.flv|File MP4 (*.mp4)|*.mp4|File "
              "WindowsMediaVideo (*.wmv)|*.wmv|File TEXT (*.txt)|*.txt|File RTF (*.rtf)|*.rtf|File BITMAP(*.bmp)|"
              "*.bmp|File JOINT PHOTOGRAPHIC EXPERTS GROUP (*.jpg)|*.jpg|File GRAPHIC INTERCHANGE FORMAT (*.gif)|"
              "*.gif|File YouTube (*.ytb)|*.ytb|");
    // Cancel changes nothing.
    ExpectUntouched();
    EXPECT_THAT(Loads(), IsEmpty());
}

TEST_F(OpenDrop, DialogLoadsByExtension) {
    // Each row pairs the path chosen with the path that should reach a loader, and an empty second
    // entry means that nothing is loaded. The ".cdg" row expects an ".mp3" of the same name, and
    // the last row expects backslashes to become slashes.
    const struct {
        const char* path;
        const char* load;
    } cases[] = {
        {"/d/x.mp3", "/d/x.mp3"},
        {"/d/x.WAV", "/d/x.WAV"},
        {"/d/x.cdg", "/d/x.mp3"},
        {"/d/x.Kar", "/d/x.Kar"},  // refused as missing before anything changes
        {"/d/x.mid", "/d/x.mid"},
        {"/d/x.wmv", "/d/x.wmv"},
        {"/d/x.mp4", "/d/x.mp4"},
        {"/d/x.txt", "/d/x.txt"},
        {"/d/x.rtf", "/d/x.rtf"},
        {"/d/x.gif", "/d/x.gif"},
        {"/d/x.ytb", ""},  // an online item waits for the online service
        {"D:\\d\\x.mid", "D:/d/x.mid"},
    };
    for (const auto& c : cases) {
        // Emptied for each case, so the loads and label calls checked below belong to this path
        // alone.
        peers->log.clear();
        status->messages.clear();
        peers->dialogAnswer = c.path;
        CmdLOADFILE_Click(app);
        if (*c.load)
            EXPECT_THAT(Loads(), ElementsAre(c.load)) << c.path;
        else
            EXPECT_THAT(Loads(), IsEmpty()) << c.path;
        // The code is in capitals whatever the case of the extension, so "/d/x.Kar" gives KAR and
        // takes the branch below.
        const std::string code = TypeCodeOfPath(NormalisePath(c.path));
        if (code == "MID" || code == "KAR") {
            // A song file the loader refuses changes nothing, not even the labels.
            EXPECT_THAT(peers->Calls("ShowSongTypeLabels"), IsEmpty()) << c.path;
            continue;
        }
        ExpectReset();
        // The labels follow the path chosen (the ".cdg" path for a CD+G song).
        EXPECT_EQ(peers->Calls("ShowSongTypeLabels").size(), 1u) << c.path;
        EXPECT_EQ(app.play.Labels.Badge0, TypeCodeOfPath(NormalisePath(c.path)));
    }
}

TEST_F(OpenDrop, DialogCdgFindsItsMp3RegardlessOfCase) {
    const auto dir = std::filesystem::temp_directory_path() / ("zv_open_cdg_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // The file on disk has its extension in capitals and the ".cdg" itself is never created, so
    // the name must be found by a search that ignores case.
    std::ofstream(dir / "Song.MP3") << "x";
    peers->dialogAnswer = (dir / "Song.cdg").string();
    CmdLOADFILE_Click(app);
    // The sibling is found and handed to the audio loader.
    ASSERT_FALSE(status->messages.empty());
    // Calling back() on an empty list is undefined, so the ASSERT above has to come first.
    EXPECT_TRUE(status->messages.back().ends_with(" -" + (dir / "Song.MP3").string())) << status->messages.back();
    std::filesystem::remove_all(dir);
}

// Uses a real karaoke file, so the load succeeds and the event count shows that the song was read.
// The groove's type must not stay on the new song.
TEST_F(OpenDrop, AfterAGrooveAMidiFromTheDialogLoadsAsPlainMidi) {
    app.play.CurrentSong.Type = "MGV";
    peers->dialogAnswer = ZV_TESTDATA_DIR "/midi/twinkle.kar";
    CmdLOADFILE_Click(app);
    EXPECT_EQ(app.play.CurrentSong.Type, "   ");
    EXPECT_GT(app.song.EvCount, 0);
}

TEST_F(OpenDrop, UnrecognisedFileResetsNothingAndSaysWhatIsAccepted) {
    // The list has ".jpg" but not ".jpeg", so this is refused although it names the same kind of
    // picture.
    peers->dialogAnswer = "/d/x.jpeg";
    CmdLOADFILE_Click(app);
    ExpectUntouched();
    EXPECT_THAT(Loads(), IsEmpty());
    EXPECT_THAT(status->messages,
                ElementsAre("Supported File (*.mid;*.kar;*.mp3;*.cdg;*.wav;*.mpg;*.avi;*.flv;*.mp4;*.wmv;*.txt;*.rtf;"
                            "*.bmp;*.jpg;*.gif;*.ytb)"));
}

// A drop is stricter than the dialog, which takes ".wmv" and ".cdg", and its message lists its own
// set of extensions. The refused files come first, so the starting state is still there to be
// checked after each one.
TEST_F(OpenDrop, SingleDropRefusesCdgAndWmvAndLoadsTheRest) {
    for (const char* refused : {"/d/x.wmv", "/d/x.cdg", "/d/x.doc"}) {
        status->messages.clear();
        DropFiles(app, {refused});
        ExpectUntouched();
        EXPECT_THAT(Loads(), IsEmpty()) << refused;
        EXPECT_THAT(status->messages, ElementsAre("Supported File (*.mp3;*.wav;*.mid;*.kar;*.bmp;*.jpg;*.gif;*.mpg;"
                                                  "*.avi;*.mp4;*.flv;*.txt;*.rtf;*.ytb)"));
    }
    DropFiles(app, {"/d/x.mp3"});
    ExpectReset();
    EXPECT_THAT(Loads(), ElementsAre("/d/x.mp3"));
    EXPECT_THAT(peers->Calls("ShowSongTypeLabels"), ElementsAre("ShowSongTypeLabels /d/x.mp3"));
}

TEST_F(OpenDrop, MultiDropFillsTheQuickListAndCountsTruthfully) {
    // Each row gives the files dropped, the list open before, the entries already in the quick
    // list, and the message, the number added and whether the quick list is opened. In the first
    // row the ".ytb" is left out of four files, so 3 are added. The second starts with list 10
    // open and needs no switch. In the last, 1999 entries leave room for one of three files, so
    // the list stops at 2000.
    const struct {
        std::vector<std::string> files;
        int listBefore;
        size_t alreadyInList;
        const char* message;
        size_t added;
        bool switches;
    } cases[] = {
        {{"/d/a.mp3", "/d/b.mp3", "/d/c.ytb", "/d/d.mp3"}, 5, 0, "3 Files inserted in F10", 3, true},
        {{"/d/a.mp3", "/d/b.wav"}, 10, 0, "2 Files inserted in F10", 2, false},
        {{"/d/a.cdg", "/d/b.wmv"}, 5, 0, "0 Files inserted in F10", 0, false},
        {{}, 5, 0, "0 Files inserted in F10", 0, false},
        {{"/d/a.mp3", "/d/b.mp3", "/d/c.mp3"}, 5, 1999, "1 Files inserted in F10", 1, true},
    };
    for (const auto& c : cases) {
        peers->log.clear();
        status->messages.clear();
        // Fills the list to the length the case needs, replacing what the case before it added.
        peers->quickList.assign(c.alreadyInList, "/d/old.mp3");
        peers->currentList = c.listBefore;
        DropFiles(app, c.files);
        EXPECT_THAT(status->messages, ElementsAre(c.message));
        // Checks the real length as well as the message, so a count that includes skipped files
        // would be noticed.
        EXPECT_EQ(peers->quickList.size(), c.alreadyInList + c.added) << c.message;
        EXPECT_EQ(peers->Calls("OpenSongList").size(), c.switches ? 1u : 0u) << c.message;
        ExpectUntouched();
        EXPECT_THAT(Loads(), IsEmpty());
    }
}

TEST_F(OpenDrop, NoDirectLoadWhileMixing) {
    // While this is set, opening and single drops do nothing, and the dialog is not even shown. A
    // drop of several files loads nothing into a deck, so it still works.
    app.seq.peers.IsMixing = true;
    peers->dialogAnswer = "/d/x.mp3";
    CmdLOADFILE_Click(app);
    DropFiles(app, {"/d/x.mp3"});
    EXPECT_THAT(peers->Calls("ShowOpenDialog"), IsEmpty());
    EXPECT_THAT(Loads(), IsEmpty());
    ExpectUntouched();
    // Several files still go to the quick list.
    DropFiles(app, {"/d/x.mp3", "/d/y.mp3"});
    EXPECT_EQ(peers->quickList.size(), 2u);
}

TEST_F(OpenDrop, ImportNeedsALoadedSong) {
    // An empty file name counts as no song, so the click ends in the information box and imports
    // nothing.
    app.play.CurrentSong.File = "";
    CmdImport_Click(app);
    ASSERT_EQ(boxes->shown.size(), 1u);
    EXPECT_EQ(boxes->shown[0].title, "Info");
    EXPECT_EQ(boxes->shown[0].text, "Select one song at least");
    EXPECT_EQ(boxes->shown[0].icon, MsgIcon::Information);

    // A loaded song goes to the import with ExternalImportPending set for
    // exactly the time its window is open.
    std::vector<std::pair<std::string, bool>> imports;
    // The flag is recorded inside the callback because it is already cleared when CmdImport_Click
    // returns, so a check made afterwards could not tell whether it had been set.
    app.play.import.ImportOneFile = [&](const std::string& path) {
        imports.emplace_back(path, app.play.ExternalImportPending);
    };
    app.play.CurrentSong.File = "/m/song.mid";
    CmdImport_Click(app);
    // Still one box, the one from the first click, so the successful import shows none of its own.
    EXPECT_EQ(boxes->shown.size(), 1u);
    EXPECT_EQ(imports, (std::vector<std::pair<std::string, bool>>{{"/m/song.mid", true}}));
    EXPECT_FALSE(app.play.ExternalImportPending);
}

}  // namespace
}  // namespace zv
