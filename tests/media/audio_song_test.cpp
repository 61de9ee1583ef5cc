// Loading and starting audio songs against the recording component and
// recording neighbours.

#include "zv_paths.h"
#include "core/app.h"
#include "media/audio_controls.h"
#include "media/audio_event_pump.h"
#include "media/audio_media_length.h"
#include "media/audio_song.h"
#include "media/cdg/cdg.h"
#include "karaoke/display_tick.h"
#include "media/metronome_samples.h"
#include "platform/atomic_file.h"
#include "platform/audio/amp3dj.h"
#include "tests/media/audio_test_util.h"
#include "tests/media/fake_audio_player.h"
#include "tests/support/fake_services.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <algorithm>

namespace zv::test {
namespace {

struct SongPeers : IMediaPeers {
    std::vector<std::string> calls;
    bool videoBackground = false, escape = false;
    int64_t locator = 0, now = 0;
    SongInfo song;
    std::vector<int64_t> waits;
    void StopSong() override { calls.push_back("StopSong"); }
    bool VideoBackgroundActive() override { return videoBackground; }
    SongInfo CurrentSong() override { return song; }
    void ResetSequencerForAudioLocked(bool clear) override {
        calls.push_back(std::string("ResetSequencer(") + (clear ? "clear" : "keep") + ")");
    }
    bool LoadMidiSecondTrack(const std::string& p) override {
        calls.push_back("LoadMidiSecondTrack(" + p + ")");
        return true;
    }
    void SeekToTickLocked(int32_t t, bool) override { calls.push_back("SeekToTickLocked(" + std::to_string(t) + ")"); }
    void StartClock() override { calls.push_back("StartClock"); }
    int64_t StartLocatorMs() override { return locator; }
    bool WaitStartDelay(int64_t ms) override {
        waits.push_back(ms);
        return !escape;
    }
    int64_t NowMs() override { return now; }
    void OpenCdg(const std::string& p) override { calls.push_back("OpenCdg(" + fs::path(p).filename().string() + ")"); }
    void LoadAudioLyrics(const std::string&) override { calls.push_back("LoadAudioLyrics"); }
    void MarkSongPlayed() override { calls.push_back("MarkSongPlayed"); }
    void AppendSiaeLogEntry() override { calls.push_back("AppendSiaeLogEntry"); }
    bool Has(const std::string& c) const { return std::find(calls.begin(), calls.end(), c) != calls.end(); }
};

struct SongFixture {
    App app;
    TempDir dir;
    std::shared_ptr<FakeAudioPlayer> amp = std::make_shared<FakeAudioPlayer>();
    std::shared_ptr<SongPeers> peers = std::make_shared<SongPeers>();
    std::shared_ptr<RecordingStatus> status = std::make_shared<RecordingStatus>();
    SongFixture() {
        app.media.Amp3dj = amp;
        app.media.peers = peers;
        app.core.services.status = status;
        app.core.opt.Autostart = 0;
        app.core.opt.AudioFastLoad = false;
        app.core.opt.AudioSilenceSkip = true;
        app.core.opt.StartDelayMs = 0;
        app.core.opt.SiaeDoNotInsert = false;
    }
    std::string Song(const std::string& name, double seconds = 0.2) {
        return WriteSine(dir / name, 440, seconds, -6, 48000, 2);
    }
    std::vector<std::string> Calls(const std::string& prefix) const { return amp->Texts(prefix); }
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
        f.peers->calls.clear();
        f.status->messages.clear();
        LoadAudio(f.app, c.path);
        EXPECT_EQ(f.status->messages, std::vector<std::string>{c.message});
        EXPECT_TRUE(f.amp->Texts().empty()) << c.path;
        EXPECT_FALSE(f.peers->Has("StopSong"));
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
    LoadAudio(f.app, "hTTp://127.0.0.1:8000/live.mp3");
    EXPECT_EQ(f.Calls("LoadStream"), std::vector<std::string>{"LoadStream(1, hTTp://127.0.0.1:8000/live.mp3)"});
    EXPECT_TRUE(f.app.media.IsHttpStream);
    EXPECT_EQ(f.app.media.LabelTempo, "105%");
    PlayAudio(f.app);
    EXPECT_FALSE(f.peers->Has("LoadAudioLyrics"));  // no lyrics for a stream

    EXPECT_EQ(TempoLabel(1.0), "-");
    EXPECT_EQ(TempoLabel(0.8), "80%");

    SongFixture g;
    g.peers->videoBackground = true;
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
    // sequencer reset; it waits until the crossfade loads it.
    SongFixture h;
    h.app.seq.peers.IsMixing = true;
    h.app.seq.peers.SecondTrackIsMidi = true;
    h.app.media.SecondTrackPath = h.Song("track.mid");
    LoadAudio(h.app, h.Song("a.wav"));
    EXPECT_TRUE(h.app.media.SecondTrackPending);
    EXPECT_FALSE(h.peers->Has("StopSong"));
    EXPECT_FALSE(h.peers->Has("LoadMidiSecondTrack(" + h.app.media.SecondTrackPath + ")"));
    EXPECT_TRUE(h.Calls("SetVolume(1").empty());
    PlayAudio(h.app);
    EXPECT_FALSE(h.peers->Has("StartClock"));
    h.app.seq.peers.IsMixing = false;
    h.amp->slots[1].position = 4200;
    LoadPendingSecondTrackMidi(h.app);
    EXPECT_TRUE(h.peers->Has("LoadMidiSecondTrack(" + h.app.media.SecondTrackPath + ")"));
    EXPECT_TRUE(h.peers->Has("SeekToTickLocked(4200)"));
    EXPECT_TRUE(h.peers->Has("StartClock"));  // the deck plays
}

TEST(AudioSongPlay, LyricsWaitForTheCrossfadeOnlyWithFrameSkipping) {
    struct Case {
        bool mixing, frameskip, loaded;
    } cases[] = {{false, true, true}, {true, false, true}, {true, true, false}};
    for (const auto& c : cases) {
        SongFixture f;
        f.app.core.opt.Frameskip = c.frameskip;
        LoadAudio(f.app, f.Song("a.wav"));
        f.app.seq.peers.IsMixing = c.mixing;
        PlayAudio(f.app);
        EXPECT_EQ(f.peers->Has("LoadAudioLyrics"), c.loaded) << c.mixing << c.frameskip;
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
    for (const auto& c : cases) {
        SongFixture f;
        f.peers->song.type = c.type;
        f.app.core.opt.AudioSilenceSkip = c.skipOption;
        LoadAudio(f.app, f.Song("s.wav"));
        f.app.play.PreListenCueMs = c.cue;
        f.peers->locator = c.locator;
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
    LoadAudio(f.app, f.Song("s.wav"));
    f.app.play.PreListenCueMs = 12000;
    f.peers->locator = 3000;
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
    f.app.play.SongKind = kKindAudio;
    f.app.play.CurrentDeck = f.app.media.CurrentDeck;
    f.amp->slots[f.app.media.CurrentDeck].position = 500;
    DisplayTick(f.app);
    EXPECT_EQ(f.app.video.cdg.CdgClockMs, 500);
}

TEST(AudioSongPlay, StartDelayCdgAndLogs) {
    SongFixture f;
    f.app.core.opt.StartDelayMs = 3000;
    f.peers->now = 1000;
    std::string song = f.Song("song.wav");
    platform::WriteFileAtomic(f.dir / "SONG.CDG", std::string(24 * 10, '\0'));
    LoadAudio(f.app, song);
    EXPECT_TRUE(f.app.seq.peers.CdgPresent);
    f.peers->now = 2000;
    PlayAudio(f.app);
    EXPECT_EQ(f.peers->waits, std::vector<int64_t>{2000});
    EXPECT_TRUE(f.peers->Has("OpenCdg(SONG.CDG)"));
    EXPECT_EQ(f.app.media.CdgShown, -1);
    EXPECT_TRUE(f.peers->Has("MarkSongPlayed"));
    EXPECT_TRUE(f.peers->Has("AppendSiaeLogEntry"));
    // The delay is counted once: a later Play does not wait again.
    PlayAudio(f.app);
    EXPECT_EQ(f.peers->waits.size(), 1u);

    // Esc during the delay stops the song and nothing plays.
    SongFixture g;
    g.app.core.opt.StartDelayMs = 3000;
    g.app.core.opt.SiaeDoNotInsert = true;
    g.peers->escape = true;
    g.peers->now = 500;
    LoadAudio(g.app, g.Song("e.wav"));
    g.peers->calls.clear();
    PlayAudio(g.app);
    EXPECT_EQ(g.peers->calls.back(), "StopSong");
    EXPECT_TRUE(g.Calls("Play(").empty());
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
