// Text and picture songs: the two loaders, the reading desks and their
// scrolling, and the reading of sheets from disk.

#include "core/app.h"
#include "core/core_state.h"
#include "core/language.h"
#include "media/media_state.h"
#include "playback/playback_state.h"
#include "playback/reading_desk.h"
#include "sequencer/sequencer_state.h"
#include "song/song_model.h"
#include "tests/playback/playback_fixture.h"
#include "tests/support/recording_desk.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace zv {
namespace {

using test::desk::RecordingDesk;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace fs = std::filesystem;

// Writes small sheets and pictures to a temporary directory, loads them with LoadTextDocument or
// LoadPictureDocument, and checks the song state in App, the captions on the recording window and
// the calls logged by two recording desks, the main one and the monitor's. A load that finds its
// file first stops the playing song, which hides both desks, so "Hide" opens the expected logs.
// The logs are compared whole and in order and grow with each load, so a test that checks a later
// load's log clears it first.
class SheetSongs : public ::testing::Test, public playback_test::PlaybackRig {
protected:
    SheetSongs() {
        app.play.MainDesk = desk;
        app.play.MonitorDesk = twin;
        // The tests compare message texts such as "File Not Found. -" word for word, so the
        // language is fixed to English.
        LoadLanguageStrings(app, "EN");
        fs::create_directories(dir);
    }
    // Runs after each test, so the next one starts with an empty directory although all tests of a
    // process use the same path.
    ~SheetSongs() override { fs::remove_all(dir); }
    std::string Write(const std::string& name, const std::string& bytes) {
        const fs::path p = dir / name;
        // Binary mode keeps line ends and non-ASCII bytes as given. The temporary stream closes at
        // the end of the statement, so the file is complete before its path is returned.
        std::ofstream(p, std::ios::binary) << bytes;
        return p.string();
    }

    // A second name for the rig's own window pointer, not a copy. The base class is built before
    // this member, so there is already something to bind to.
    std::shared_ptr<test::RecordingPlaybackWindow>& peers = win;
    std::shared_ptr<RecordingDesk> desk = std::make_shared<RecordingDesk>();
    std::shared_ptr<RecordingDesk> twin = std::make_shared<RecordingDesk>();
    // The process id keeps test programs running at the same time out of each other's directory.
    fs::path dir = fs::temp_directory_path() / ("zv_sheets_" + std::to_string(::getpid()));
};

TEST_F(SheetSongs, TxtSheetWithDefaultsBecomesASilentSongOnBothDesks) {
    const std::string path = Write("Moon River.txt", "line one\r\nline two\n");
    app.media.SongKind = kKindMidi;
    app.seq.ClockRunning = true;  // a MIDI song plays
    LoadTextDocument(app, path);

    EXPECT_EQ(app.media.SongKind, kKindSheet);
    EXPECT_EQ(app.media.AudioLengthMs, 99999999);
    EXPECT_EQ(app.media.AudioFilePath, path);
    EXPECT_EQ(app.play.CurrentSong.File, path);
    EXPECT_FALSE(app.seq.peers.CdgPresent);
    EXPECT_EQ(peers->tempoCaption, "N/D");
    EXPECT_FALSE(peers->saveEnabled);
    EXPECT_EQ(peers->titleCaption, "Moon River");
    // The caption is the file name without its extension, then " - " and the singer, which is
    // empty for a text song.
    EXPECT_EQ(peers->currentCaption, "Moon River - ");
    EXPECT_FALSE(app.seq.ClockRunning.load());  // the playing song stopped

    EXPECT_EQ(desk->font.name, "arial");
    EXPECT_EQ(desk->font.size, 16);
    EXPECT_FALSE(desk->sheet.rtf);
    EXPECT_EQ(desk->sheet.text, "line one\nline two\n");
    // The stop hides both desks; then black on white, left-aligned, caret at the start.
    EXPECT_THAT(desk->log, ElementsAre("Hide", "Load", "Back 16777215", "Color 0 999999 0", "Select 0 0", "Show"));
    EXPECT_TRUE(twin->shown);
    // The two desks differ in order: the main desk is shown last, once colours and caret are set,
    // while the monitor's is shown right after its load and formatted afterwards.
    EXPECT_THAT(twin->log, ElementsAre("Hide", "Load", "Show", "Back 16777215", "Color 0 999999 0", "Select 0 0"));
    EXPECT_TRUE(peers->tabletShown);
    EXPECT_EQ(peers->background, "|0");  // the karaoke background
}

TEST_F(SheetSongs, CentringOptionsAndRtfBackground) {
    app.core.opt.TxtCustomColors = true;
    // Rgb packs red into the lowest byte: 1 + 2 * 256 + 3 * 65536 = 197121, the number after
    // "Back" in the RTF logs below.
    app.core.opt.RtfBackColor = Rgb(1, 2, 3);
    LoadTextDocument(app, Write("a.txt", "x"));
    // For a plain text sheet TxtCustomColors shows up as the extra "Center" step; the background
    // stays white and does not take RtfBackColor.
    EXPECT_THAT(desk->log, ElementsAre("Hide", "Load", "Back 16777215", "Color 0 999999 0", "Center 0 999999",
                                       "Select 0 0", "Show"));
    desk->log.clear();
    LoadTextDocument(app, Write("b.rtf", "{\\rtf1\\qr right\\par}"));
    // An RTF sheet keeps its own alignment and colours.
    EXPECT_THAT(desk->log, ElementsAre("Hide", "Load", "Back 197121", "Select 0 0", "Show"));
    ASSERT_TRUE(desk->sheet.rtf);
    EXPECT_EQ(desk->sheet.doc.paragraphs.at(0).align, RtfAlign::Right);
    desk->log.clear();
    app.core.opt.RtfCustomColors = true;
    LoadTextDocument(app, Write("b.rtf", "{\\rtf1 x}"));
    EXPECT_THAT(desk->log, ElementsAre("Hide", "Load", "Back 197121", "Center 0 999999", "Select 0 0", "Show"));
}

TEST_F(SheetSongs, DeskSitsBesideTheMixerInTheClientArea) {
    // With the mixer visible the desk starts at 251 and is 1024 - 251 = 773 wide; without it, it
    // starts at 0 and takes the full 1024. The height is what remains between the upper 53 and the
    // lower 55: 600 - 55 - 53 = 492.
    peers->deskArea = {true, 53, 55, 1024, 600};
    LoadTextDocument(app, Write("a.txt", "x"));
    EXPECT_EQ(desk->left, 251);
    EXPECT_EQ(desk->width, 1024 - 251);
    EXPECT_EQ(desk->top, 53);
    EXPECT_EQ(desk->height, 600 - 55 - 53);
    peers->deskArea.mixerVisible = false;
    LoadTextDocument(app, Write("a.txt", "x"));
    EXPECT_EQ(desk->left, 0);
    EXPECT_EQ(desk->width, 1024);
}

TEST_F(SheetSongs, MonitorOptionDecidesWhichDesksFillAndScroll) {
    app.core.opt.TextOnKarMonitor = false;
    LoadTextDocument(app, Write("a.txt", "x"));
    EXPECT_FALSE(twin->shown);
    // The stop hides the monitor's desk even when the option is off; what the option holds back is
    // the load and the showing.
    EXPECT_THAT(twin->log, ElementsAre("Hide"));
    // The flag picks the step: true scrolls by a page, false by a line.
    ScrollDeskDown(app, true);
    ScrollDeskUp(app, false);
    EXPECT_THAT(desk->scrolls, ElementsAre(kDeskPageDown, kDeskLineUp));
    EXPECT_THAT(twin->scrolls, IsEmpty());

    app.core.opt.TextOnKarMonitor = true;
    LoadTextDocument(app, Write("a.txt", "x"));
    ScrollDeskDown(app, false);
    ScrollDeskUp(app, true);
    // The scroll lists are not cleared between the two halves, so the main desk holds all four
    // steps and the monitor's only the two made with the option on.
    EXPECT_THAT(desk->scrolls, ElementsAre(kDeskPageDown, kDeskLineUp, kDeskLineDown, kDeskPageUp));
    EXPECT_THAT(twin->scrolls, ElementsAre(kDeskLineDown, kDeskPageUp));
}

TEST_F(SheetSongs, MissingSheetOrPictureLeavesThePlayingSong) {
    app.media.SongKind = kKindAudio;
    app.play.CurrentSong.File = "/m/playing.mp3";
    for (const std::string& missing : {(dir / "none.txt").string(), (dir / "none.jpg").string()}) {
        status->messages.clear();
        // Picks the loader by the last letter of the path: 't' for none.txt, 'g' for none.jpg.
        if (missing.back() == 't')
            LoadTextDocument(app, missing);
        else
            LoadPictureDocument(app, missing);
        EXPECT_THAT(status->messages, ElementsAre("File Not Found. -" + missing));
    }
    EXPECT_EQ(app.media.SongKind, kKindAudio);
    EXPECT_EQ(app.play.CurrentSong.File, "/m/playing.mp3");
    // A stop would have logged "Hide", so an empty log shows that the file is looked for before
    // the playing song is touched.
    EXPECT_THAT(desk->log, IsEmpty());  // nothing stopped
}

TEST_F(SheetSongs, UnreadableRtfLeavesTheDeskHiddenWithTheErrorText) {
    const std::string path = Write("bad.rtf", "plain words, not rich text");
    LoadTextDocument(app, path);
    // Unlike a missing file, an unreadable one is noticed only after the stop: the song kind is
    // already the sheet's, the main desk holds the error text but stays hidden, and the monitor's
    // desk gets no load at all.
    EXPECT_EQ(desk->plain, "error while reading - :" + path);
    EXPECT_FALSE(desk->shown);
    EXPECT_THAT(twin->log, ElementsAre("Hide"));
    EXPECT_EQ(app.media.SongKind, kKindSheet);
}

// All four inputs must give the same UTF-8 text: the byte order mark is dropped, and both "\r\n"
// and a lone "\r" become "\n". In the cp1252 rows E9 is followed by a space, which cannot be valid
// UTF-8, so those bytes have to be converted from the code page.
TEST_F(SheetSongs, SheetTextEncodingsReadAlike) {
    const std::string utf8 = "caf\xC3\xA9 \xE2\x82\xAC\nline";
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"utf8", utf8},
        {"bom", "\xEF\xBB\xBF" + utf8},
        {"cp1252", std::string("caf\xE9 \x80\r\nline")},
        {"cr", std::string("caf\xE9 \x80\rline")},
    };
    for (const auto& c : cases) EXPECT_EQ(DecodeSheetText(c.bytes, app.core.opt.FontCharset), utf8) << c.name;
    EXPECT_EQ(DecodeSheetText("", 1), "");
}

TEST_F(SheetSongs, EmptyTxtShowsAnEmptyDesk) {
    LoadTextDocument(app, Write("empty.txt", ""));
    // An empty file counts as a readable sheet, so the desk appears, unlike after a failed RTF.
    EXPECT_TRUE(desk->shown);
    EXPECT_EQ(desk->sheet.text, "");
}

TEST_F(SheetSongs, TextSongShowsTheSongPictureByMediaMode) {
    const std::string picture = Write("pic.jpg", "not really a jpeg");
    peers->songMediaPath = picture;
    app.core.opt.ImageCrop = 1;
    // Modes 0 and 2 put the song's picture behind the text, while mode 1 keeps the plain karaoke
    // background "|0".
    for (int mode : {0, 1, 2}) {
        app.core.opt.MediaImgMode = mode;
        LoadTextDocument(app, Write("a.txt", "x"));
        EXPECT_EQ(peers->background, mode == 1 ? "|0" : picture + "|53") << mode;
    }
    EXPECT_EQ(peers->authorCaption, "");
    EXPECT_EQ(peers->interpreterCaption, "");
    EXPECT_EQ(peers->currentCaption, "a - ");
}

TEST_F(SheetSongs, PictureSongFillsTheWindowAndKeepsThePreviousSinger) {
    const std::string picture = Write("Beach.jpg", "x");
    app.core.opt.MediaImgMode = 2;
    // Starts at a value other than zero so that the clearing of the lyrics can be seen.
    app.song.lyric.KarLineCount = 3;
    LoadPictureDocument(app, picture);
    EXPECT_EQ(app.media.SongKind, kKindSheet);
    EXPECT_EQ(peers->songMediaPath, picture);
    EXPECT_EQ(peers->background, picture + "|53");
    EXPECT_TRUE(peers->logo2);
    // A picture song leaves the singer caption as it was, so the earlier singer follows the new
    // title; a text song empties it.
    EXPECT_EQ(peers->currentCaption, "Beach - old singer");
    EXPECT_EQ(app.song.lyric.KarLineCount, 0);  // the lyrics are cleared
    EXPECT_FALSE(desk->shown);
}

TEST_F(SheetSongs, StopHidesBothDesksAndTheTabletButtonUnlessItsPlaceIsFixed) {
    LoadTextDocument(app, Write("a.txt", "x"));
    HideReadingDesks(app);
    EXPECT_FALSE(desk->shown);
    EXPECT_FALSE(twin->shown);
    EXPECT_FALSE(peers->tabletShown);
    app.core.opt.TabletPosMode = 2;
    // The first call has already hidden the button, so it is shown again before checking that mode
    // 2 leaves it in place.
    peers->tabletShown = true;
    HideReadingDesks(app);
    EXPECT_TRUE(peers->tabletShown);
}

}  // namespace
}  // namespace zv
