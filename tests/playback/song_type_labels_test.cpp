// The colours and captions of the loaded and the next song's titles and
// badges.

#include "core/app.h"
#include "core/core_state.h"
#include "media/media_state.h"
#include "playback/playback_state.h"
#include "playback/song_type_labels.h"
#include "sequencer/sequencer_state.h"
#include "tests/support/recording_playback_window.h"

#include <gtest/gtest.h>

namespace zv {
namespace {


// Runs ShowSongTypeLabels on a song path and checks the colours and captions it leaves in
// app.play.Labels, read back through L(). The other inputs are set straight on App: the next
// song's type code, the groove and CDG flags, the song kind and the colour options. Labels last
// from one call to the next, so several tests make a first call to plant known values and a second
// to see which of them survive.
class TypeLabels : public ::testing::Test {
protected:
    // The constructor body runs after every member is initialised, so peers already exists here
    // although it is declared after app.
    TypeLabels() { app.play.window = peers; }
    const SongTypeLabels& L() const { return app.play.Labels; }
    App app;
    std::shared_ptr<test::RecordingPlaybackWindow> peers = std::make_shared<test::RecordingPlaybackWindow>();
};

// A groove flag changes the colour but not the badge text: a .mid with IsMidiGroove takes
// MgvSongColor and still reads "MID". The path and the next type often differ within a row, as
// with .mpg beside "AVI", so the two sides are matched separately.
TEST_F(TypeLabels, EveryExtensionAndNextTypeCode) {
    const Settings& o = app.core.opt;
    const struct {
        const char* path;
        bool midiGroove, audioGroove;
        const char* nextType;
        int title, next;
        const char* badge0;
    } cases[] = {
        {"/m/a.mid", false, false, "MID", o.MidiSongColor, o.MidiSongColor, "MID"},
        {"/m/a.Kar", false, false, "kar", o.MidiSongColor, o.MidiSongColor, "KAR"},
        {"/m/a.mid", true, false, "MGV", o.MgvSongColor, o.MgvSongColor, "MID"},
        {"/m/a.mp3", false, false, "MP3", o.AudioSongColor, o.AudioSongColor, "MP3"},
        {"/m/a.wav", false, true, "AGV", o.AgvSongColor, o.AgvSongColor, "WAV"},
        {"/m/a.cdg", false, false, "CDG", o.CdgSongColor, o.CdgSongColor, "CDG"},
        {"/m/a.mpg", false, false, "AVI", o.VideoSongColor, o.VideoSongColor, "MPG"},
        {"/m/a.avi", false, false, "FLV", o.VideoSongColor, o.VideoSongColor, "AVI"},
        {"/m/a.flv", false, false, "MP4", o.VideoSongColor, o.VideoSongColor, "FLV"},
        {"/m/a.mp4", false, false, "WMV", o.VideoSongColor, o.VideoSongColor, "MP4"},
        {"/m/a.wmv", false, false, "YTB", o.VideoSongColor, o.VideoSongColor, "WMV"},
        {"/m/a.txt", false, false, "TXT", o.TextSongColor, o.TextSongColor, "TXT"},
        {"/m/a.rtf", false, false, "RTF", o.TextSongColor, o.TextSongColor, "RTF"},
        {"/m/a.jpg", false, false, "JPG", o.ImageSongColor, o.ImageSongColor, "JPG"},
        {"/m/a.bmp", false, false, "BMP", o.ImageSongColor, o.ImageSongColor, "BMP"},
        {"/m/a.gif", false, false, "GIF", o.ImageSongColor, o.ImageSongColor, "GIF"},
    };
    for (const auto& c : cases) {
        // Both flags are written for every row, because app is shared by the whole loop and a true
        // left from the MGV or AGV row would recolour the rows after it.
        app.seq.peers.IsMidiGroove = c.midiGroove;
        app.media.IsAudioGroove = c.audioGroove;
        app.play.NextSong.Type = c.nextType;
        ShowSongTypeLabels(app, c.path);
        EXPECT_EQ(L().TitleColor, c.title) << c.path;
        EXPECT_EQ(L().NextTitleColor, c.next) << c.nextType;
        EXPECT_EQ(L().Badge0, c.badge0) << c.path;
        EXPECT_EQ(L().Badge0Back, c.title) << c.path;
        EXPECT_EQ(L().Badge1Back, c.next) << c.nextType;
        EXPECT_EQ(L().Badge0Fore, o.ListBG);
        EXPECT_EQ(L().Badge1Fore, o.ListBG);
    }
    // Each call must reach the window exactly once, so the 16 rows give 16 recorded calls.
    EXPECT_EQ(peers->Calls("ShowSongTypeLabels").size(), std::size(cases));
}

TEST_F(TypeLabels, UnknownCodesKeepTheirColourAndTheBadgeShowsTheCode) {
    app.play.NextSong.Type = "MP3";
    ShowSongTypeLabels(app, "/m/a.mid");
    app.play.NextSong.Type = "   ";
    // The badge takes the last three characters, upper-cased, so "/m/a.jpeg" gives "PEG". That
    // code has no colour of its own, so the title keeps the MIDI colour of the first call; the
    // blank next type likewise keeps the MP3 colour.
    ShowSongTypeLabels(app, "/m/a.jpeg");
    EXPECT_EQ(L().TitleColor, app.core.opt.MidiSongColor);
    EXPECT_EQ(L().NextTitleColor, app.core.opt.AudioSongColor);
    EXPECT_EQ(L().Badge0, "PEG");
    EXPECT_EQ(L().Badge1, "   ");
}

TEST_F(TypeLabels, EmptyPathKeepsTheLoadedBadgeAndRefreshesTheNext) {
    ShowSongTypeLabels(app, "/m/a.mp3");
    // Lower case on purpose: the next song's code is matched without regard to case and shown as
    // "TXT", even though the empty path leaves the loaded song's side alone.
    app.play.NextSong.Type = "txt";
    ShowSongTypeLabels(app, "");
    EXPECT_EQ(L().Badge0, "MP3");
    EXPECT_EQ(L().TitleColor, app.core.opt.AudioSongColor);
    EXPECT_EQ(L().Badge1, "TXT");
    EXPECT_EQ(L().NextTitleColor, app.core.opt.TextSongColor);
}

TEST_F(TypeLabels, CdgCompanionOverridesEvenForAnEmptyPath) {
    // Plants the MIDI colour first, so the change to the CDG colour on the empty path can only
    // come from CdgPresent.
    ShowSongTypeLabels(app, "/m/a.mid");
    app.seq.peers.CdgPresent = true;
    ShowSongTypeLabels(app, "");
    EXPECT_EQ(L().TitleColor, app.core.opt.CdgSongColor);
    EXPECT_EQ(L().Badge0Back, app.core.opt.CdgSongColor);
    ShowSongTypeLabels(app, "/m/a.mp3");
    EXPECT_EQ(L().TitleColor, app.core.opt.CdgSongColor);
}

TEST_F(TypeLabels, YoutubeItemIsVideoColouredWithTheEarlierBadgeBackground) {
    // A colour set just for this test, so the title's change to the video colour can be told from
    // the colours set before it.
    app.core.opt.VideoSongColor = Rgb(1, 2, 3);
    ShowSongTypeLabels(app, "/m/a.mp3");
    app.media.SongKind = kKindYoutube;
    ShowSongTypeLabels(app, "");
    EXPECT_EQ(L().TitleColor, Rgb(1, 2, 3));
    EXPECT_EQ(L().Badge0, "YTB");
    // Title and badge background part here: the title turns to the video colour while the
    // background stays at the audio colour of the first call.
    EXPECT_EQ(L().Badge0Back, app.core.opt.AudioSongColor);
}

TEST_F(TypeLabels, ChangedGridBackgroundColoursBothBadgeTexts) {
    // The badge text colour is read from ListBG at the time of the call, so the option has to
    // change before ShowSongTypeLabels runs.
    app.core.opt.ListBG = Rgb(10, 20, 30);
    app.play.NextSong.Type = "MID";
    ShowSongTypeLabels(app, "/m/a.mid");
    EXPECT_EQ(L().Badge0Fore, Rgb(10, 20, 30));
    EXPECT_EQ(L().Badge1Fore, Rgb(10, 20, 30));
}

}  // namespace
}  // namespace zv
