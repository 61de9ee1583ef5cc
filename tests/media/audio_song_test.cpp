// Loading and starting audio songs against the recording component, with
// the real sequencer, song model and CD+G beside them.

#include "zv_paths.h"
#include "core/app.h"
#include "media/audio_controls.h"
#include "media/audio_event_pump.h"
#include "media/audio_media_length.h"
#include "media/audio_song.h"
#include "media/cdg/cdg.h"
#include "media/cdg/cdg_state.h"
#include "karaoke/display_tick.h"
#include "media/metronome_samples.h"
#include "platform/atomic_file.h"
#include "platform/audio/amp3dj.h"
#include "tests/media/audio_test_util.h"
#include "tests/media/fake_audio_player.h"
#include "sequencer/sequencer.h"
#include "tests/support/fake_services.h"
#include "tests/support/fake_time.h"
#include "tests/support/recording_media_window.h"
#include "tests/support/recording_sequencer_hooks.h"
#include "core/core_state.h"
#include "media/media_state.h"
#include "media/video/video_state.h"
#include "playback/playback_state.h"
#include "sequencer/sequencer_state.h"
#include "shell/shell_state.h"
#include "song/song_model.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <algorithm>

namespace zv::test {
namespace {

struct SongFixture {
    App app;
    TempDir dir;
    std::shared_ptr<FakeAudioPlayer> amp = std::make_shared<FakeAudioPlayer>();
    std::shared_ptr<RecordingStatus> status = std::make_shared<RecordingStatus>();
    std::shared_ptr<FakeMonotonicClock> clock = std::make_shared<FakeMonotonicClock>();
    std::shared_ptr<RecordingBlockingWait> wait = std::make_shared<RecordingBlockingWait>();
    SongFixture() {
        app.media.Amp3dj = amp;
        // The running order's current song, as the wiring hands it over.
        app.media.hooks.CurrentSong = [this]() -> SongEntry& { return app.play.CurrentSong; };
        app.core.services.status = status;
        app.core.services.clock = clock;
        app.core.services.wait = wait;
        wait->clock = clock.get();
        app.core.paths.ProgramFolder = dir.path();
        fs::create_directories(dir / "STORE");
        app.core.opt.Autostart = 0;
        app.core.opt.AudioFastLoad = false;
        app.core.opt.AudioSilenceSkip = true;
        app.core.opt.StartDelayMs = 0;
    }
    std::string Song(const std::string& name, double seconds = 0.2) {
        return WriteSine(dir / name, 440, seconds, -6, 48000, 2);
    }
    std::vector<std::string> Calls(const std::string& prefix) const { return amp->Texts(prefix); }
    // A lyric side file for the song file `name`: a start that loads lyrics
    // has its syllable.
    void SideLyrics(const std::string& name) {
        EXPECT_TRUE(platform::WriteFileAtomic(dir / "STORE" / (name + ".ztx"), "<ZV5SYNCT>0||1000|Sung|/<ZV5SYNCT>"));
    }
    bool LyricsLoaded() const { return app.song.lyric.SyncCount > 0; }
};

TEST(AudioSongLoad, DecksAlternateAndRefusedFilesChangeNothing) {
    SongFixture f;
    std::string a = f.Song("a.wav");
    LoadAudio(f.app, a);
    EXPECT_EQ(f.app.media.CurrentDeck, 1);
    LoadAudio(f.app, a);
    EXPECT_EQ(f.app.media.CurrentDeck, 0);
    EXPECT_EQ(f.Calls("Load("), (std::vector<std::string>{"Load(1, " + a + ")", "Load(0, " + a + ")"}));
    EXPECT_EQ(f.app.media.LabelTitle, "a");
    EXPECT_TRUE(f.app.media.IsWavSong);

    // Missing and undecodable files: one message, no component call, the
    // playing song plays on (no StopSong).
    std::string text = (f.dir / "bad.mp3").string();
    platform::WriteFileAtomic(text, "not audio");
    struct Case {
        std::string path, message;
    } cases[] = {
        {(f.dir / "none.mp3").string(), "File Not Found. -" + (f.dir / "none.mp3").string()},
        {text, "Not supported file -" + text},
        {"HTTPfoo", "Not supported file -HTTPfoo"},
        {"http://", "Not supported file -http://"},
    };
    for (const auto& c : cases) {
        f.amp->Clear();
        f.app.seq.peers.JustStopped = false;
        f.status->messages.clear();
        LoadAudio(f.app, c.path);
        EXPECT_EQ(f.status->messages, std::vector<std::string>{c.message});
        EXPECT_TRUE(f.amp->Texts().empty()) << c.path;
        EXPECT_FALSE(f.app.seq.peers.JustStopped.load()) << c.path;
        EXPECT_EQ(f.app.media.CurrentDeck, 0);
        EXPECT_EQ(f.app.media.AudioFilePath, a);
    }
}

TEST(AudioSongLoad, NotSupportedTextFollowsTheLanguage) {
    SongFixture f;
    f.app.core.lang.UiText.resize(791);
    f.app.core.lang.UiText[790] = "File non supportato";
    std::string text = (f.dir / "bad.mp3").string();
    platform::WriteFileAtomic(text, "not audio");
    LoadAudio(f.app, text);
    EXPECT_EQ(f.status->messages, std::vector<std::string>{"File non supportato -" + text});
}

TEST(AudioSongLoad, StreamsVideoBackgroundAndTempoLabel) {
    SongFixture f;
    f.app.media.AudioTempoFactor = 1.05;
    f.SideLyrics("live.mp3");
    LoadAudio(f.app, "hTTp://127.0.0.1:8000/live.mp3");
    EXPECT_EQ(f.Calls("LoadStream"), std::vector<std::string>{"LoadStream(1, hTTp://127.0.0.1:8000/live.mp3)"});
    EXPECT_TRUE(f.app.media.IsHttpStream);
    EXPECT_EQ(f.app.media.LabelTempo, "105%");
    PlayAudio(f.app);
    EXPECT_FALSE(f.LyricsLoaded());  // no lyrics for a stream

    EXPECT_EQ(TempoLabel(1.0), "-");
    EXPECT_EQ(TempoLabel(0.8), "80%");

    SongFixture g;
    g.app.shell.view.VideoBackgroundActive = true;
    g.app.media.CurrentDeck = 1;
    LoadAudio(g.app, g.Song("v.wav"));
    EXPECT_EQ(g.app.media.CurrentDeck, 1);
    EXPECT_EQ(g.Calls("SetPitchSemitones"), std::vector<std::string>{"SetPitchSemitones(1, 0)"});
}

TEST(AudioSongLoad, PreloadIsReusedOnlyWhenItSucceededForThatPath) {
    SongFixture f;
    std::string a = f.Song("a.wav"), b = f.Song("b.wav");
    QueueSong(f.app, a);
    EXPECT_TRUE(f.app.media.PreloadedNextAudio);
    LoadAudio(f.app, a);
    EXPECT_EQ(f.Calls("Load("), std::vector<std::string>{"Load(1, " + a + ")"});  // no second load
    EXPECT_FALSE(f.app.media.PreloadedNextAudio);

    // Another path, or a failed preload: loaded again.
    SongFixture g;
    a = g.Song("a.wav");
    b = g.Song("b.wav");
    QueueSong(g.app, a);
    LoadAudio(g.app, b);
    EXPECT_EQ(g.Calls("Load(").size(), 2u);
    SongFixture h;
    a = h.Song("a.wav");
    h.amp->loadResults[a] = platform::kLoadUnsupported;
    QueueSong(h.app, a);
    EXPECT_FALSE(h.app.media.PreloadedNextAudio);
    h.amp->loadResults.clear();
    LoadAudio(h.app, a);
    EXPECT_EQ(h.Calls("Load(").size(), 2u);
}

TEST(AudioSongLoad, SecondTracks) {
    // A missing audio second track: the song loads, the flag is cleared and
    // the message waits for the load's event to have been handled.
    SongFixture f;
    f.app.seq.peers.SecondTrackIsAudio = true;
    f.app.media.SecondTrackPath = (f.dir / "missing-2nd.mp3").string();
    LoadAudio(f.app, f.Song("a.wav"));
    EXPECT_FALSE(f.app.seq.peers.SecondTrackIsAudio);
    EXPECT_EQ(f.Calls("Load(").size(), 1u);
    EXPECT_TRUE(f.status->messages.empty());
    ShowPendingAudioNotices(f.app);
    EXPECT_EQ(f.status->messages, std::vector<std::string>{"File Not Found. -" + f.app.media.SecondTrackPath});

    // Volume 1 is silent; keyed with transpose + tuning.
    SongFixture g;
    g.app.seq.peers.SecondTrackIsAudio = true;
    g.app.media.SecondTrackPath = g.Song("second.wav");
    g.app.media.SecondAudioVolume = 1;
    g.app.media.AudioTranspose = 2;
    g.app.core.opt.AudioTuning = 30;
    LoadAudio(g.app, g.Song("a.wav"));
    EXPECT_EQ(g.Calls("SetVolume(17"), std::vector<std::string>{"SetVolume(17, 0, 0)"});
    EXPECT_EQ(g.Calls("SetPitch(17"), std::vector<std::string>{"SetPitch(17, 2.3)"});
    PlayAudio(g.app);
    EXPECT_EQ(g.Calls("Play(17)").size(), 1u);

    // A MIDI second track while mixing: no StopSong, no deck volume, no
    // sequencer reset (the outgoing song's event table stays); it waits
    // until the crossfade loads it.
    SongFixture h;
    RegisterSequencerHooks(h.app);  // the song model's seek reaches the sequencer
    h.app.seq.peers.IsMixing = true;
    h.app.seq.peers.SecondTrackIsMidi = true;
    h.app.seq.TickFactor = 1.5;
    h.app.song.EvCount = 3;
    h.app.media.SecondTrackPath = std::string(ZV_TESTDATA_DIR) + "/midi/twinkle.kar";
    LoadAudio(h.app, h.Song("a.wav"));
    EXPECT_TRUE(h.app.media.SecondTrackPending);
    EXPECT_FALSE(h.app.seq.peers.JustStopped.load());
    EXPECT_EQ(h.app.song.EvCount, 3);
    EXPECT_DOUBLE_EQ(h.app.seq.TickFactor.load(), 1.5);
    EXPECT_TRUE(h.Calls("SetVolume(1").empty());
    PlayAudio(h.app);
    EXPECT_FALSE(ClockRunning(h.app.seq));
    h.app.seq.peers.IsMixing = false;
    h.amp->slots[1].position = 4200;
    LoadPendingSecondTrackMidi(h.app);
    EXPECT_GT(h.app.song.EvCount, 3);  // the second track's table
    EXPECT_NEAR(h.app.seq.SongPos.load(), 4200.0, 1.0);
    EXPECT_FALSE(h.app.seq.TickLock.load());
    EXPECT_TRUE(ClockRunning(h.app.seq));  // the deck plays
    StopClock(h.app.seq);
}

TEST(AudioSongPlay, LyricsWaitForTheCrossfadeOnlyWithFrameSkipping) {
    struct Case {
        bool mixing, frameskip, loaded;
    } cases[] = {{false, true, true}, {true, false, true}, {true, true, false}};
    for (const auto& c : cases) {
        SongFixture f;
        f.app.core.opt.Frameskip = c.frameskip;
        f.SideLyrics("a.wav");
        LoadAudio(f.app, f.Song("a.wav"));
        f.app.seq.peers.IsMixing = c.mixing;
        PlayAudio(f.app);
        EXPECT_EQ(f.LyricsLoaded(), c.loaded) << c.mixing << c.frameskip;
    }
}

TEST(AudioSongPlay, StartPositionRules) {
    struct Case {
        const char* name;
        int64_t cue, locator, silence;
        std::string type;
        bool skipOption;
        int64_t start;
        bool skipCalled, loop;
    } cases[] = {
        {"cue wins", 12000, 5000, 900, "MP3", true, 12000, false, false},
        {"locator", 0, 5000, 900, "MP3", true, 5000, false, false},
        {"silence skip", 0, 0, 900, "MP3", true, 900, true, false},
        {"option off", 0, 0, 900, "MP3", false, 0, false, false},
        {"groove loops, no skip", 0, 0, 900, "AGV", true, 0, false, true},
    };
    auto setStartLocator = [](App& app, int64_t ms) {
        app.song.StartLocator = ms != 0 ? 3 : 0;
        app.song.SongLocators[3].Position = static_cast<int32_t>(ms);
    };
    for (const auto& c : cases) {
        SongFixture f;
        f.app.play.CurrentSong.Type = c.type;
        f.app.core.opt.AudioSilenceSkip = c.skipOption;
        const std::string song = f.Song("s.wav");
        LoadAudio(f.app, song);
        f.app.media.PreListenCueMs = c.cue;
        f.app.media.PreListenCueFile = song;
        setStartLocator(f.app, c.locator);
        f.amp->silenceStart = c.silence;
        PlayAudio(f.app);
        EXPECT_EQ(f.app.media.AudioStartMs, c.start) << c.name;
        EXPECT_EQ(f.Calls("Seek(1")[0], "Seek(1, " + std::to_string(c.start) + ")") << c.name;
        EXPECT_EQ(!f.Calls("SkipSilence").empty(), c.skipCalled) << c.name;
        EXPECT_EQ(f.Calls(c.loop ? "PlayLoop(1)" : "Play(1)").size(), 1u) << c.name;
    }
    // A second Play without a load starts where the first did; with the deck
    // playing it is only moved back.
    SongFixture f;
    const std::string song = f.Song("s.wav");
    LoadAudio(f.app, song);
    f.app.media.PreListenCueMs = 12000;
    f.app.media.PreListenCueFile = song;
    setStartLocator(f.app, 3000);
    PlayAudio(f.app);
    f.amp->Clear();
    PlayAudio(f.app);
    EXPECT_EQ(f.Calls("Seek(1"), std::vector<std::string>{"Seek(1, 3000)"});
    EXPECT_TRUE(f.Calls("Play(").empty());
}

// The flag the load sets is the one the display tick decodes by: a ".cdg"
// beside an audio song is followed on screen.
TEST(AudioSongPlay, ACdgBesideIsDecodedByTheDisplayTickWithTheSong) {
    SongFixture f;
    std::string song = f.Song("song.wav");
    platform::WriteFileAtomic(f.dir / "song.cdg", std::string(24 * 300, '\0'));
    LoadAudio(f.app, song);
    OpenCdg(f.app, (f.dir / "song.cdg").string());
    f.app.media.SongKind = kKindAudio;
    f.app.media.CurrentDeck = f.app.media.CurrentDeck;
    f.amp->slots[f.app.media.CurrentDeck].position = 500;
    DisplayTick(f.app);
    EXPECT_EQ(f.app.video.cdg.CdgClockMs, 500);
}

TEST(AudioSongPlay, StartDelayCdgAndPlayedMark) {
    SongFixture f;
    f.app.core.opt.StartDelayMs = 3000;
    f.app.play.CurrentSong.ID = 9;
    f.clock->now = 1000;
    std::string song = f.Song("song.wav");
    platform::WriteFileAtomic(f.dir / "SONG.CDG", std::string(24 * 10, '\0'));
    LoadAudio(f.app, song);
    EXPECT_TRUE(f.app.seq.peers.CdgPresent);
    f.clock->now = 2000;
    PlayAudio(f.app);
    EXPECT_EQ(f.clock->now, 4000);  // the rest of the delay, counted from the load
    EXPECT_EQ(f.Calls("Play(1)").size(), 1u);
    EXPECT_NE(f.app.video.cdg.file, nullptr);  // the ".CDG" beside it, found whatever its case
    EXPECT_EQ(f.app.media.CdgShown, -1);
    EXPECT_EQ(f.app.seq.SongPlayed.count(9), 1u);
    // The delay is counted once: a later Play does not wait again.
    const std::size_t waits = f.wait->asked.size();
    PlayAudio(f.app);
    EXPECT_EQ(f.wait->asked.size(), waits);
}

// ---- the real neighbours: the program's wait and clock, the sequencer, the
// main window's steps -----------------------------------------------------------

TEST(AudioSongNeighbours, StartDelayCountsDownOnTheProgramsWaitAndEscStops) {
    SongFixture f;
    f.app.core.lang.UiText.resize(9);
    f.app.core.lang.UiText[8] = "Milliseconds to wait before the start";
    const std::string label = "Milliseconds to wait before the start  - ";
    std::string song = f.Song("a.wav");
    // Started at once after the load: the whole 120 ms in 50 ms waits, then it plays.
    f.app.core.opt.StartDelayMs = 120;
    f.clock->now = 1000;
    LoadAudio(f.app, song);
    f.status->messages.clear();
    PlayAudio(f.app);
    EXPECT_EQ(f.status->messages, (std::vector<std::string>{label + "120", label + "70", label + "20"}));
    ASSERT_EQ(f.wait->asked.size(), 3u);
    for (const auto& a : f.wait->asked) EXPECT_TRUE(a.escAborts);  // Esc from the key tracker ends it
    EXPECT_EQ(f.wait->asked.back().ms, 20);
    EXPECT_EQ(f.amp->Texts("Play(").size(), 1u);
    EXPECT_EQ(f.app.seq.peers.SongLoadTick.load(), 0);
    f.amp->Clear();

    // A song loaded 1 s ago with a 3 s delay waits 2 s; Esc stops it.
    f.app.core.opt.StartDelayMs = 3000;
    f.clock->now = 5000;
    LoadAudio(f.app, song);
    f.clock->now = 6000;
    f.status->messages.clear();
    f.wait->escAnswers = {false, true};
    PlayAudio(f.app);
    ASSERT_GE(f.status->messages.size(), 1u);
    EXPECT_EQ(f.status->messages.front(), label + "2000");
    EXPECT_TRUE(f.amp->Texts("Play(").empty());
    EXPECT_TRUE(f.app.seq.peers.JustStopped.load());  // the sequencer's StopSong ran

    // No wait service (tests, early start-up): no countdown at all.
    SongFixture g;
    g.app.core.services.wait.reset();
    g.app.core.opt.StartDelayMs = 5000;
    LoadAudio(g.app, g.Song("a.wav"));
    g.status->messages.clear();
    PlayAudio(g.app);
    EXPECT_TRUE(g.status->messages.empty());
    EXPECT_EQ(g.amp->Texts("Play(").size(), 1u);
}

TEST(AudioSongNeighbours, LoadResetsTheSequencerAndPlayMarksTheSong) {
    SongFixture f;
    f.app.seq.TickFactor = 1.5;
    f.app.seq.BarCounter = 7;
    f.app.song.EvCount = 10;
    f.app.play.CurrentSong.ID = 42;
    LoadAudio(f.app, f.Song("b.wav"));
    EXPECT_EQ(f.app.seq.TickFactor.load(), 1.0);
    EXPECT_EQ(f.app.seq.BarCounter.load(), 0);
    EXPECT_EQ(f.app.song.EvCount, 0);  // no MIDI second track: the event table is erased
    EXPECT_FALSE(f.app.seq.TickLock.load());
    PlayAudio(f.app);
    EXPECT_EQ(f.amp->Texts("Play(").size(), 1u);
    EXPECT_EQ(f.app.seq.SongPlayed.count(42), 1u);
}

TEST(AudioSongNeighbours, AStartClearsTheWayOnTheMainWindowLikeAMidiSongs) {
    SongFixture f;
    auto hooks = seq_hooks_fake::RecordingSequencerNeighbours::InstallInto(f.app.seq);  // records the window steps
    LoadAudio(f.app, f.Song("c.wav"));
    hooks->clearCalls();
    f.app.song.lyric.KarRowDirty = {false, false, false, false};
    PlayAudio(f.app);
    EXPECT_EQ(hooks->names(), (std::vector<std::string>{"HideLogo", "ShowBackgroundPicture", "HideSongListFrame"}));
    for (bool dirty : f.app.song.lyric.KarRowDirty) EXPECT_TRUE(dirty);

    // With a ".CDG" beside it (any case) the picture shows and the graphics
    // open from their first packet.
    std::string cdgSong = f.Song("d.wav");
    ASSERT_TRUE(platform::WriteFileAtomic(f.dir / "D.CDG", std::string(kCdgPacketSize * 4, '\0')));
    LoadAudio(f.app, cdgSong);
    EXPECT_TRUE(f.app.seq.peers.CdgPresent.load());
    f.app.video.cdg.atEnd = true;
    hooks->clearCalls();
    PlayAudio(f.app);
    EXPECT_EQ(hooks->names(),
              (std::vector<std::string>{"HideLogo", "ShowCdgPicture", "ShowBackgroundPicture", "HideSongListFrame"}));
    EXPECT_FALSE(f.app.video.cdg.atEnd);
    EXPECT_EQ(f.app.media.CdgShown, -1);
}

// The loaded song's labels reach the main window once they are all set; the
// title is the file name for a song outside the database, which becomes the
// current song's file.
TEST(AudioSongNeighbours, TheLoadShowsItsLabelsOnTheWindow) {
    SongFixture f;
    auto window = std::make_shared<RecordingMediaWindow>(f.app);
    f.app.media.window = window;
    f.app.media.AudioTempoFactor = 1.05;
    const std::string path = f.Song("Blue Moon.wav");
    LoadAudio(f.app, path);
    ASSERT_EQ(window->labels.size(), 1u);
    EXPECT_EQ(window->labels[0], f.app.media.LabelTotal + "|105%|Blue Moon");
    EXPECT_FALSE(f.app.media.LabelTotal.empty());
    EXPECT_EQ(f.app.play.CurrentSong.File, path);

    // A database song keeps its file and shows its stored title.
    f.app.play.CurrentSong = SongEntry{"Stored Title", "/db/x.wav", "WAV", 7};
    LoadAudio(f.app, path);
    ASSERT_EQ(window->labels.size(), 2u);
    EXPECT_EQ(window->labels[1], f.app.media.LabelTotal + "|105%|Stored Title");
    EXPECT_EQ(f.app.play.CurrentSong.File, "/db/x.wav");
}

TEST(AudioSongNeighbours, MidiSecondTrackLoadsAndFollowsTheDecksSeek) {
    SongFixture f;
    RegisterSequencerHooks(f.app);  // as main() does: the song model's seek reaches the sequencer
    f.app.seq.peers.SecondTrackIsMidi = true;
    f.app.media.SecondTrackPath = std::string(ZV_TESTDATA_DIR) + "/midi/twinkle.kar";
    LoadAudio(f.app, f.Song("c.wav"));
    EXPECT_TRUE(f.app.seq.peers.SecondTrackIsMidi.load());
    ASSERT_GT(f.app.song.EvCount, 0);  // kept: the table is the second track's
    EXPECT_TRUE(f.status->messages.empty());
    // The seek runs under the playback mutex (no deadlock with the song
    // model's own lock) and leaves TickLock as it found it.
    SeekAudio(f.app, 3000, 0);
    EXPECT_NEAR(f.app.seq.SongPos.load(), 3000.0, 1.0);
    EXPECT_FALSE(f.app.seq.TickLock.load());
    EXPECT_TRUE(f.app.seq.playbackMutex.try_lock());
    f.app.seq.playbackMutex.unlock();
}

TEST(AudioGlue, EventPumpDeliversOnTheUiThreadOnce) {
    int argc = 1;
    char arg0[] = "zv_tests";
    char* argv[] = {arg0};
    std::unique_ptr<QCoreApplication> owned;
    if (!QCoreApplication::instance()) owned = std::make_unique<QCoreApplication>(argc, argv);
    QObject context;
    int runs = 0;
    std::thread::id where;
    AudioEventPump pump(&context, [&] {
        ++runs;
        where = std::this_thread::get_id();
    });
    std::thread t([&] {
        pump.Wake();
        pump.Wake();  // coalesced with the first
    });
    t.join();
    EXPECT_EQ(runs, 0);  // never inside the waking call
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(where, std::this_thread::get_id());
}

TEST(AudioGlue, ShippedClickFilesAreTheGeneratedOnes) {
    // res/mstk1.rsc and res/mstk2.rsc were written from MakeMetronomeClick;
    // a change to either must regenerate them.
    for (bool first : {false, true}) {
        const std::string path = std::string(ZV_SOURCE_DIR) + (first ? "/res/mstk2.rsc" : "/res/mstk1.rsc");
        auto shipped = platform::ReadFileBytes(path);
        ASSERT_TRUE(shipped) << path;
        const std::string made = MakeMetronomeClick(first);
        ASSERT_EQ(shipped->size(), made.size()) << path;
        EXPECT_EQ(shipped->substr(0, 44), made.substr(0, 44)) << path;
        // The maths library may round a sample the other way.
        for (size_t i = 44; i + 1 < made.size(); i += 2) {
            auto sample = [i](const std::string& b) {
                return static_cast<int16_t>(static_cast<uint8_t>(b[i]) | (static_cast<uint8_t>(b[i + 1]) << 8));
            };
            ASSERT_LE(std::abs(sample(*shipped) - sample(made)), 1) << path << " at " << i;
        }
    }
    // The engine takes them by content, through the start-up's loader.
    App app;
    auto status = std::make_shared<RecordingStatus>();
    app.core.services.status = status;
    app.core.paths.ResFolder = std::string(ZV_SOURCE_DIR) + "/res";
    auto amp = std::make_shared<platform::Amp3dj>(platform::AudioEngineConfig{true, nullptr, nullptr, nullptr});
    app.media.Amp3dj = amp;
    LoadMetronomeSamples(app);
    EXPECT_TRUE(status->messages.empty());
    EXPECT_EQ(amp->GetLength(platform::kSlotClick), 30);
    EXPECT_EQ(amp->GetLength(platform::kSlotClickFirst), 30);
}

TEST(AudioGlue, ClickSamplesAndHeaderLength) {
    TempDir dir;
    platform::Amp3dj amp(platform::AudioEngineConfig{true, nullptr, nullptr, nullptr});
    for (bool first : {false, true}) {
        std::string p = (dir / (first ? "mstk2.rsc" : "mstk1.rsc")).string();
        platform::WriteFileAtomic(p, MakeMetronomeClick(first));
        // Recognised by content despite the extension.
        ASSERT_EQ(amp.Load(15, p), platform::kLoadOk);
        EXPECT_EQ(amp.GetLength(15), 30);
        EXPECT_EQ(amp.GetRate(15), 48000);
    }
    AudioMediaLength probe;
    EXPECT_EQ(probe.MediaLengthMs(WriteSine(dir / "len.wav", 440, 1.25)), 1250);
    EXPECT_EQ(probe.MediaLengthMs((dir / "none.wav").string()), 0);
}

}  // namespace
}  // namespace zv::test
