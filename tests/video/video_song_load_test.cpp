// Loading video songs and background videos, and the start step that shows
// them: the order of the whole load against the documented steps, the
// failures, the lyric strips, and the two engines.

#include "core/app.h"
#include "core/core_state.h"
#include "media/media_state.h"
#include "media/video/video_engine.h"
#include "media/video/video_songs.h"
#include "media/video/video_state.h"
#include "playback/playback_state.h"
#include "sequencer/sequencer_state.h"
#include "shell/shell_state.h"
#include "song/song_hooks.h"
#include "song/song_model.h"
#include "tests/media/fake_audio_player.h"
#include "tests/support/fake_time.h"
#include "tests/video/fake_video.h"
#include "tests/video/recording_video.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>

namespace zv {
namespace {

using videotest::Log;
using videotest::RecordingMainSide;
using videotest::RecordingMonitorSide;
using videotest::RecordingVideoObject;

// Writes status messages into the same Log as the recording video object and window sides, so a
// test can compare one sequence holding calls and messages. Both methods log the same text and
// drop the colour, so a test cannot tell which of the two was called.
class LogStatus : public IStatusMessage {
public:
    explicit LogStatus(Log& log) : log_(log) {}
    void ShowStatusMessage(const std::string& text) override { log_.push_back("status " + text); }
    void ShowColouredStatusMessage(const std::string& text, int) override { log_.push_back("status " + text); }

private:
    // Not owned: the Log must be alive whenever a message is shown through this object.
    Log& log_;
};

// Matches a whole entry, not a part of one, and proves nothing about order. Tests that care about
// order compare the log itself, or its first and last entry.
bool Contains(const Log& log, const std::string& entry) { return std::find(log.begin(), log.end(), entry) != log.end(); }

// Gives each test a fresh App whose video state points at fakes, so a load runs its real steps
// while the sound, windows, clock and decoder only record or follow a script. A test sets options
// and leftovers from an earlier song, calls the load or the start step, then reads the log, the
// fakes and the App.
class VideoSongLoad : public ::testing::Test {
protected:
    App app;
    // Must stay above the recorders below: members are initialised in declaration order, and each
    // recorder takes a reference to this log.
    Log log;
    RecordingVideoObject vo{log};
    RecordingMainSide main{log};
    RecordingMonitorSide monitor{log};
    test::RecordingVideoOutput antvideo, pictureVideo;
    test::ScriptedSoundSlot slot;
    test::FakeMonotonicClock clock;
    // Shared with the sources that makeSource hands to the engine, so a test can still fire a
    // source's end event after the engine owns it.
    std::shared_ptr<test::FakeVideoSource::Log> sourceLog = std::make_shared<test::FakeVideoSource::Log>();
    QTemporaryDir dir;
    std::string song;  // an existing file: the fakes decode nothing

    VideoSongLoad() {
        // Static because QCoreApplication keeps references to argc and argv for as long as it
        // lives, which is longer than this constructor.
        static int argc = 1;
        static char name[] = "zv_tests";
        static char* argv[] = {name, nullptr};
        // One application serves the whole test process: a later fixture finds the instance and
        // does not make a second one, which Qt does not allow.
        if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
        VideoState& v = app.video;
        v.videoObject = &vo;
        v.mainSide = &main;
        v.monitorSide = &monitor;
        v.antvideo = &antvideo;
        v.PictureVideo = &pictureVideo;
        v.slot0 = &slot;
        v.clock = &clock;
        v.makeSource = [this] { return std::make_unique<test::FakeVideoSource>(test::FakeVideoScript{}, sourceLog); };
        // The written return type matters: a deduced one would drop the reference, and what the
        // load stores in the entry would not reach app.play.CurrentSong.
        app.media.hooks.CurrentSong = [this]() -> SongEntry& { return app.play.CurrentSong; };
        app.song.hooks.load->StopSong = [this] { log.push_back("StopSong"); };
        app.song.hooks.load->ShowLocatorButtons = [this] { log.push_back("ShowLocatorButtons"); };
        app.core.services.status = std::make_shared<LogStatus>(log);
        song = dir.filePath("My Song.mp4").toStdString();
        // The file is flushed and closed when f goes out of scope at the end of the constructor,
        // so it is on disk before a test loads it.
        QFile f(QString::fromStdString(song));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("video");
    }
    // The song's own lyric model, which a start keeps only under a
    // background video.
    void GiveLyrics() {
        LyricState& l = app.song.lyric;
        l.SyncCount = 1;
        // The single syllable sits at index 1 while the single line sits at index 0.
        l.SyncText[1] = "la";
        l.KarLines[0] = "la la";
        l.KarLineCount = 1;
    }
    // A cleared model still counts one line, so KarLineCount is expected to be 1, not 0. What
    // tells it from the model of GiveLyrics is the syllable count of 0 and the empty first line.
    bool LyricsCleared() const {
        const LyricState& l = app.song.lyric;
        return l.SyncCount == 0 && l.KarLines[0].empty() && l.KarLineCount == 0;
    }
    // Stores the position in locator 2 and selects that locator, so a start finds it only by going
    // through StartLocator.
    void SetStartLocator(std::int32_t ms) {
        app.song.StartLocator = 2;
        app.song.SongLocators[2].Position = ms;
    }
};

// Fills the state with leftovers of an earlier song first, such as a second deck, a tick factor of
// 1.5 and lyric positions, because a reset can only be seen on values that were not at rest
// before.
TEST_F(VideoSongLoad, LeavesTheWindowShowingAndPlayingTheVideo) {
    app.core.opt.DoubleBuffer = true;
    app.core.opt.Autostart = 1;
    antvideo.inner = QSize(1024, 600);
    app.media.VocalRemoverLevel = 30;
    app.seq.peers.CdgPresent = true;
    app.seq.TickFactor = 1.5;
    app.seq.TicksPerBeat = 480;
    app.seq.BarCounter = 12;
    app.song.EvCount = 5;
    app.media.PreloadedNextAudio = true;
    app.media.CurrentDeck = 1;
    LyricState& l = app.song.lyric;
    l.SyncLoaded = 1;
    l.SyncNextSyllable = 4;
    l.SyncCurLine = 3;
    l.KarCurLine = 2;
    l.TimedLyricText = {"old"};
    // The load reads this label for LbLtempo2 before it overwrites it with "N/D". The order
    // against the tick factor shows too: with the old factor of 1.5 the result would come from
    // 145.05, not 96.7.
    main.labels[VideoLabel::LblTempo] = "96.7 bpm";
    int flagDuringLoad = 0;
    bool waitDuringLoad = false;
    // Samples the flag and the wait pointer from inside the load, because both are back at rest
    // once LoadVideoSong returns and could not be checked afterwards.
    vo.onLoad = [&] {
        flagDuringLoad = app.video.VideoStateFlags[0];
        waitDuringLoad = main.waitPointer;
    };

    LoadVideoSong(app, song, false);

    // What the window shows.
    EXPECT_EQ(main.Label(VideoLabel::LbLtempo2), "96");  // integer part of 96.7 x TickFactor, already 1
    EXPECT_EQ(main.Label(VideoLabel::TotMillsc), "3:00");
    EXPECT_EQ(main.Label(VideoLabel::LblTempo), "N/D");
    EXPECT_EQ(main.Label(VideoLabel::LabelTitle), "My Song");
    EXPECT_EQ(main.Label(VideoLabel::LabelAuthor), "");   // no song database: no author
    EXPECT_EQ(main.Label(VideoLabel::LabelCurrent), " - My Song");
    for (VideoControl c : {VideoControl::antvideo, VideoControl::CommandTablet, VideoControl::Logo2})
        EXPECT_TRUE(main.IsVisible(c)) << test::VideoControlName(c);
    for (VideoControl c : {VideoControl::ImageCDG, VideoControl::LabelSave, VideoControl::Slider2ndTrk,
                           VideoControl::FrameList, VideoControl::ImageLogo})
        EXPECT_FALSE(main.IsVisible(c)) << test::VideoControlName(c);
    EXPECT_EQ(main.vocalRemover, 30);
    // The width of antvideo's inner area set above. On the video object's path the strip takes the
    // main window's width instead, as a later test checks.
    EXPECT_EQ(main.lyricStripWidth, 1024);
    EXPECT_TRUE(waitDuringLoad);
    EXPECT_FALSE(main.waitPointer);
    EXPECT_TRUE(Contains(log, "monitor PictureVideo"));
    EXPECT_TRUE(Contains(log, "CmdSaveVirtually off"));
    // The sound plays on slot 0 and the pictures run.
    EXPECT_TRUE(Contains(log, "Play 0"));
    // In these tests 2 is the state of running pictures and 0 the state after a load that has not
    // started or has failed.
    EXPECT_EQ(GetVideoGraphState(app), 2);
    EXPECT_TRUE(app.video.MainGraph.Open);
    EXPECT_TRUE(app.video.SecondGraph.Open);
    // The state the other displays read.
    EXPECT_EQ(flagDuringLoad, -1);
    EXPECT_EQ(app.video.VideoStateFlags[0], 0);
    EXPECT_EQ(app.media.SongKind, kKindVideo);
    // Deck 1 was current before; a video song plays on slot 0, so the deck has to go back there.
    EXPECT_EQ(app.media.CurrentDeck, 0);
    EXPECT_FALSE(app.seq.peers.CdgPresent.load());
    EXPECT_EQ(app.seq.TickFactor.load(), 1.0);
    EXPECT_EQ(app.seq.TicksPerBeat.load(), 0.0);
    EXPECT_EQ(app.seq.BarCounter.load(), 0);
    EXPECT_EQ(app.song.EvCount, 0);
    EXPECT_EQ(l.SyncLoaded, 0);
    EXPECT_TRUE(l.TimedLyricText.empty());
    EXPECT_EQ(l.SyncNextSyllable, 0);
    EXPECT_EQ(l.SyncCurLine, 0);
    EXPECT_EQ(l.KarCurLine, 0);
    EXPECT_EQ(app.media.AudioLengthMs, vo.GetVideoLength(0));
    EXPECT_EQ(app.media.AudioFilePath, song);
    EXPECT_EQ(app.media.OwnVolume[0], app.core.opt.AudioVol);
    EXPECT_FALSE(app.media.PreloadedNextAudio);
    // The entry had no file, so it takes the loaded path. An entry that already has one keeps it,
    // as the next test checks.
    EXPECT_EQ(app.play.CurrentSong.File, song);
}

// The stored path differs from the loaded one, so the File check would fail if the load overwrote
// a filled entry. The virtual save is switched on here and off for the entry without database data
// in the test above.
TEST_F(VideoSongLoad, DatabaseSongKeepsItsTitleAndFileAndCanBeSavedVirtually) {
    app.play.CurrentSong = {"Stored Title", "/db/other.mp4", "MP4", 42};
    app.core.opt.Autostart = 0;
    LoadVideoSong(app, song, false);
    EXPECT_EQ(main.Label(VideoLabel::LabelTitle), "Stored Title");
    EXPECT_EQ(main.Label(VideoLabel::LabelCurrent), " - Stored Title");
    EXPECT_EQ(app.play.CurrentSong.File, "/db/other.mp4");
    EXPECT_TRUE(Contains(log, "CmdSaveVirtually on"));
}

// Compares the whole log, so a StopSong or a load that ran before the file check would fail the
// test. The song that was there keeps its kind.
TEST_F(VideoSongLoad, MissingFileChangesNothing) {
    app.media.SongKind = kKindMidi;
    const std::string missing = dir.filePath("gone.mp4").toStdString();
    LoadVideoSong(app, missing, false);
    EXPECT_EQ(log, (Log{"status File Not Found. -" + missing}));
    EXPECT_EQ(app.video.VideoStateFlags[0], 0);
    EXPECT_EQ(app.media.SongKind, kKindMidi);
}

TEST_F(VideoSongLoad, FileTheSoundCannotOpenIsNotSupportedAndStartsNothing) {
    // Makes the recording object refuse the file, after the load has already begun and raised its
    // flag.
    vo.loadResult = 2;
    int flagDuringLoad = 0;
    vo.onLoad = [&] { flagDuringLoad = app.video.VideoStateFlags[0]; };
    LoadVideoSong(app, song, false);
    EXPECT_EQ(flagDuringLoad, -1);
    // The first flag is back at rest, while -1 in the second marks the song to be loaded again
    // before it can play.
    EXPECT_EQ(app.video.VideoStateFlags, (std::array<int, 2>{0, -1}));
    EXPECT_TRUE(Contains(log, "status Not supported file"));
    EXPECT_FALSE(Contains(log, "Play 0"));
    EXPECT_FALSE(main.waitPointer);
    // The loading notice is shown in this label, so a failed load must hide it as well.
    EXPECT_FALSE(main.IsVisible(VideoControl::LabelSave));
    // The views the graphs had opened are closed again.
    EXPECT_FALSE(app.video.MainGraph.Open);
    EXPECT_FALSE(app.video.SecondGraph.Open);
    EXPECT_EQ(GetVideoGraphState(app), 0);
}

// With Autostart 0 the load ends with everything prepared and nothing running. The reload does not
// start by itself either; the start comes from the ShowVideoOutputs call after it.
TEST_F(VideoSongLoad, WithoutAutostartThePlayButtonReloadsKeepingSettingsAndStarts) {
    app.core.opt.Autostart = 0;
    LoadVideoSong(app, song, false);
    EXPECT_FALSE(Contains(log, "Play 0"));
    EXPECT_EQ(GetVideoGraphState(app), 0);

    // Without this, entries of the first load could satisfy the checks on the second round.
    log.clear();
    LoadVideoSong(app, song, true);  // what the Play button does for a song marked for reload
    ShowVideoOutputs(app, 0);
    EXPECT_TRUE(Contains(log, "Play 0"));
    EXPECT_EQ(GetVideoGraphState(app), 2);
}

TEST_F(VideoSongLoad, LyricStripsOfABackgroundVideoFollowVideoASSt) {
    struct Case {
        int setting;
        int mainStrip;     // -1 untouched, else shown
        int monitorStrip;
    };
    // Setting 0 shows both strips, 1 the monitor's alone, 2 the main window's alone and 3 neither.
    // Other values, here 4 and 255, leave both strips as they are, which is not the same as hiding
    // them.
    const Case cases[] = {{0, 1, 1}, {1, 0, 1}, {2, 1, 0}, {3, 0, 0}, {4, -1, -1}, {255, -1, -1}};
    app.shell.view.VideoBackgroundActive = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        app.core.opt.VideoASSt = c.setting;
        // Forgets the previous case, so that a strip this case does not touch reads as -1 and not
        // as the last result.
        main.visible.clear();
        monitor.strip = -1;
        ShowVideoOutputs(app, 1);  // shows without starting
        // Looks in the map itself, since a missing entry means the strip was not set at all, while
        // an entry of false means it was hidden.
        const auto it = main.visible.find(VideoControl::PictureLogVid);
        EXPECT_EQ(it == main.visible.end() ? -1 : static_cast<int>(it->second), c.mainStrip);
        EXPECT_EQ(monitor.strip, c.monitorStrip);
    }
    // Not a background video: the strips are not the video's to set, and the
    // lyrics are cleared.
    app.shell.view.VideoBackgroundActive = false;
    // Under a background video 3 would hide both strips, so the untouched values below show that
    // the setting is not applied here.
    app.core.opt.VideoASSt = 3;
    main.visible.clear();
    monitor.strip = -1;
    GiveLyrics();
    ShowVideoOutputs(app, 1);
    EXPECT_EQ(main.visible.count(VideoControl::PictureLogVid), 0u);
    EXPECT_EQ(monitor.strip, -1);
    EXPECT_TRUE(LyricsCleared());
}

TEST_F(VideoSongLoad, ShowOutputsWaitsForTickLockAndHonoursItsOptions) {
    // While the lock is held the call returns without doing anything; it does not wait and run
    // later.
    app.seq.TickLock = true;
    ShowVideoOutputs(app, 0);
    EXPECT_TRUE(log.empty());
    app.seq.TickLock = false;

    // The video object's path: antvideo fills the window, the picture the band.
    app.core.opt.VideoOnDirectX = false;
    app.core.opt.OnlyExtVideo = true;  // nothing on the main window
    app.core.opt.TabletPosMode = 2;
    app.core.opt.SiaeDoNotInsert = true;
    main.listLocked = true;
    app.media.LogoAlreadyHidden = true;
    main.inner = QSize(800, 450);
    SetStartLocator(65000);
    GiveLyrics();
    ShowVideoOutputs(app, 0);
    // The 800 x 450 of the main window's inner area, from its top left corner.
    EXPECT_EQ(antvideo.geometry, QRect(0, 0, 800, 450));
    // Nothing of the main window's video box is shown (OnlyExtVideo); the
    // locked list and the hidden logo stay as they are.
    for (VideoControl c : {VideoControl::antvideo, VideoControl::CommandTablet, VideoControl::FrameList,
                           VideoControl::ImageLogo, VideoControl::Logo2})
        EXPECT_EQ(main.visible.count(c), 0u) << test::VideoControlName(c);
    EXPECT_FALSE(main.IsVisible(VideoControl::ImageCDG));
    EXPECT_EQ(main.lyricStripWidth, 800);
    EXPECT_TRUE(Contains(log, "Play 0"));
    EXPECT_EQ(vo.position, 65000);  // the start locator, through SeekVideo
    EXPECT_TRUE(Contains(log, "SetWindowRect 0"));
    EXPECT_TRUE(LyricsCleared());
    EXPECT_FALSE(Contains(log, "LayoutChordBar"));
    // The start seeks to the locator, and SeekVideo has to leave the lock as it found it, here
    // released.
    EXPECT_FALSE(app.seq.TickLock.load());
}

TEST_F(VideoSongLoad, SetupAttachesTheBoxesOnlyForTheVideoObjectsPictures) {
    struct Case {
        bool directX, onlyExt, noSecond, safe;
        Log want;
    };
    const Case cases[] = {
        {true, false, false, false, {"SetRenderMode 5", "SetAudioDevice 2"}},
        {true, false, false, true, {"SetRenderMode 3", "SetAudioDevice 2"}},
        {false, false, false, false,
         {"AttachWindow 0", "AttachWindow 1", "SetRenderMode 5", "KeepAspect 1", "SetAudioDevice 2", "SetDelay -300"}},
        {false, true, false, true, {"AttachWindow 1", "SetRenderMode 3", "KeepAspect 1", "SetAudioDevice 2"}},
        {false, false, true, false, {"AttachWindow 0", "SetRenderMode 5", "KeepAspect 1", "SetAudioDevice 2", "SetDelay -300"}},
    };
    app.core.opt.AudioDevice = 2;
    app.core.opt.RatioVideo = true;
    app.core.opt.VideoDelayMs = -300;
    main.inner = QSize(1280, 700);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.directX << c.onlyExt << c.noSecond << c.safe);
        app.core.opt.VideoOnDirectX = c.directX;
        app.core.opt.OnlyExtVideo = c.onlyExt;
        app.core.opt.NoSecondVideo = c.noSecond;
        app.media.SafeMode = c.safe;
        log.clear();
        SetupVideoWindows(app);
        EXPECT_EQ(log, c.want);
        // The main box is sized in each case, also when the video object is not given a window.
        EXPECT_EQ(antvideo.geometry, QRect(0, 0, 1280, 700));
    }
}

// The background video on the audio engine's video object: slot 0 holds it,
// silenced, looping the whole file.
TEST_F(VideoSongLoad, BackgroundVideoOnTheVideoObjectLoopsSilently) {
    auto amp = std::make_shared<test::FakeAudioPlayer>();
    app.media.Amp3dj = amp;
    // Replaces the fixture's recording object with the real one, which drives the fake player, so
    // the calls to check are in amp and not in log.
    auto object = MakeAudioVideoObject(app);
    app.video.videoObject = object.get();
    app.core.opt.VideoOnDirectX = false;
    app.core.opt.AssLoopVid = true;
    app.shell.view.VideoBackgroundActive = true;
    GiveLyrics();
    LoadSongVideo(app, song);
    const auto calls = amp->Texts();
    // Gives the index of the first call that starts with the prefix, or calls.size() when there is
    // none. The open bracket in the prefix keeps "Play(0" from matching "PlayLoop(0".
    const auto at = [&](const std::string& prefix) {
        return std::find_if(calls.begin(), calls.end(), [&](const std::string& s) { return s.rfind(prefix, 0) == 0; }) -
               calls.begin();
    };
    // Presence is asserted before order, because a missing call has the index calls.size() and
    // would pass as coming last.
    ASSERT_LT(at("Load(0"), static_cast<long>(calls.size()));
    ASSERT_LT(at("SetVolume(0, 0"), static_cast<long>(calls.size()));
    ASSERT_LT(at("PlayLoop(0"), static_cast<long>(calls.size()));
    EXPECT_LT(at("Load(0"), at("SetVolume(0, 0"));
    // Silenced before it starts, or the video's own sound would be heard over the song.
    EXPECT_LT(at("SetVolume(0, 0"), at("PlayLoop(0"));
    EXPECT_EQ(at("Play(0"), static_cast<long>(calls.size()));  // looped, never a plain start
    EXPECT_EQ(log.front(), "LabelSave= Loading Video... ");
    EXPECT_EQ(log.back(), "monitor FormResize");
    EXPECT_TRUE(Contains(log, "monitor PictureVideo"));
    EXPECT_FALSE(LyricsCleared());  // the song's own lyrics stay
    EXPECT_EQ(main.Label(VideoLabel::LabelSave), "");
}

// On the graphs the background video has no sound to follow: its pictures
// run on the monotonic clock and loop through the end event.
TEST_F(VideoSongLoad, BackgroundVideoOnTheGraphsRunsOnItsOwnClockAndLoops) {
    app.core.opt.AssLoopVid = true;
    app.shell.view.VideoBackgroundActive = true;
    slot.state = 1;  // whatever plays on slot 0 is not this video's clock
    slot.position = 90000;
    LoadSongVideo(app, song);
    EXPECT_FALSE(Contains(log, "Load 0 " + song));
    EXPECT_FALSE(Contains(log, "Play 0"));
    EXPECT_EQ(GetVideoGraphState(app), 2);
    clock.Advance(1000);
    VideoTick(app);
    // The fake's pictures are 40 ms apart, so 1000 ms shows picture 25.
    EXPECT_EQ(antvideo.ShownIndex(), 1000 / 40);
    EXPECT_EQ(pictureVideo.ShownIndex(), 1000 / 40);
    clock.Advance(2000);
    sourceLog->FireEnd();
    // Lets the end event through the event queue; the pictures are back at the first one after
    // this.
    QCoreApplication::processEvents();
    EXPECT_EQ(antvideo.ShownIndex(), 0);
    clock.Advance(400);
    VideoTick(app);
    // The clock has moved 3400 ms in all, but the second round counts from its own start: picture
    // 10, not 85.
    EXPECT_EQ(antvideo.ShownIndex(), 400 / 40);

    // A missing background video is skipped without a word.
    log.clear();
    LoadSongVideo(app, dir.filePath("none.mp4").toStdString());
    EXPECT_TRUE(log.empty());
}

}  // namespace
}  // namespace zv
