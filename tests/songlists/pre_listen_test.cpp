// Pre-listen of the booked song on slot 2: the recording audio player, a
// recording panel and timers on a manual clock; the cue's binding to its
// song through the real audio loader, and a crossfade settling a running
// pre-listen.

#include "core/app.h"
#include "media/audio_controls.h"
#include "media/audio_song.h"
#include "media/audio_startup.h"
#include "playback/crossfade.h"
#include "playback/mix_presets.h"
#include "playback/player_events.h"
#include "sequencer/sequencer.h"
#include "songlists/pre_listen.h"
#include "platform/audio/amp3dj.h"
#include "tests/media/audio_test_util.h"
#include "tests/media/fake_audio_player.h"
#include "tests/support/fake_services.h"
#include "tests/support/fake_time.h"
#include "tests/support/recording_mix_window.h"
#include "tests/support/recording_playback_window.h"
#include "tests/support/recording_pre_listen_view.h"
#include "core/core_state.h"
#include "media/media_state.h"
#include "playback/mix_state.h"
#include "playback/playback_state.h"
#include "sequencer/sequencer_state.h"
#include "shell/shell_state.h"
#include "songlists/songlists_state.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace zv::test {
namespace prelisten {

using Calls = std::vector<std::string>;

struct Rig {
    Rig() {
        app.media.Amp3dj = amp;
        app.core.services.clock = clock;
        app.core.services.timers = timers;
        app.core.services.status = status;
        app.lists.preListen.view = view;
        app.core.lang.UiText.resize(800);
        app.core.lang.UiText[790] = "Not supported file";
        app.core.opt.SecondAudioDevice = 0;
    }
    void Book(const std::string& file, const std::string& type) {
        app.play.NextSong = SongEntry{"Next", file, type, 0};
        app.play.NextIsStop = false;
        app.play.NextSongKind = KindOfTypeCode(type, kKindNone);
    }
    Calls Slot2() const {
        Calls out;
        for (const std::string& c : amp->Texts())
            if (c.find("(2") != std::string::npos && c.rfind("DeviceKind", 0) != 0) out.push_back(c);
        return out;
    }
    bool TimerRunning() const {
        const auto id = app.lists.preListen.Timer;
        return id != 0 && timers->IsActive(id);
    }

    App app;
    std::shared_ptr<FakeAudioPlayer> amp = std::make_shared<FakeAudioPlayer>();
    std::shared_ptr<FakeMonotonicClock> clock = std::make_shared<FakeMonotonicClock>();
    std::shared_ptr<ManualTimerService> timers = std::make_shared<ManualTimerService>(*clock);
    std::shared_ptr<RecordingStatus> status = std::make_shared<RecordingStatus>();
    std::shared_ptr<RecordingPreListenView> view = std::make_shared<RecordingPreListenView>();
};

// ---- the arithmetic --------------------------------------------------------------------

TEST(PreListenArithmetic, CueStepsStayInsideTheSong) {
    struct Case {
        std::int64_t cue, length, earlier, later;
    } cases[] = {
        {50, 10000, 50, 100},        // REW only above 50
        {51, 10000, 1, 101},
        {9949, 10000, 9899, 9999},   // FW reaches the length less 1 at most
        {9950, 10000, 9900, 9950},
        {0, 0, 0, 0},                // nothing loaded: FW cannot move
        {0, 40, 0, 0},               // a song shorter than a step
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CueEarlier(c.cue), c.earlier) << c.cue;
        EXPECT_EQ(CueLater(c.cue, c.length), c.later) << c.cue << " of " << c.length;
    }
}

TEST(PreListenArithmetic, PercentAndSliderSeekRoundHalfToEvenIn64Bits) {
    struct Percent {
        std::int64_t pos, len;
        int percent;
    } percents[] = {
        {61000, 122000, 50}, {0, 0, 0},         {500, 0, 0},   {1, 200, 0},  // 0.5 to 0
        {3, 200, 2},         {5, 200, 2},       {7, 200, 4},   // 1.5, 2.5, 3.5
        {130000, 122000, 100}, {-5, 1000, 0},
        {21599999, 21600000, 100},               // past 32 bits on the way
    };
    for (const auto& c : percents) EXPECT_EQ(PositionPercent(c.pos, c.len), c.percent) << c.pos << "/" << c.len;

    struct Seek {
        std::int64_t len;
        int v;
        std::int64_t ms;
    } seeks[] = {
        {21600000, 99, 21384000},  // a 6-hour file
        {3333, 50, 1666},          // 1666.5 to even
        {3331, 50, 1666},          // 1665.5 to even
        {3335, 50, 1668},          // 1667.5 to even
        {1000, 0, 0},   {1000, 100, 1000}, {1000, 150, 1000}, {1000, -3, 0}, {0, 50, 0},
    };
    for (const auto& c : seeks) EXPECT_EQ(SliderSeekMs(c.len, c.v), c.ms) << c.len << " x " << c.v;
}

TEST(PreListenArithmetic, TimeTextIsMinutesSecondsMilliseconds) {
    const std::pair<std::int64_t, const char*> cases[] = {
        {0, "0:00:000"}, {50, "0:00:050"}, {61000, "1:01:000"}, {83456, "1:23:456"}, {-20, "0:00:000"},
    };
    for (const auto& [ms, text] : cases) EXPECT_EQ(PreListenTimeText(ms), text) << ms;
}

// ---- showing, PLAY, the buttons ---------------------------------------------------------

// The type alone decides: anything but MP3, CDG or WAV closes at once and
// never touches slot 2, and the cue it had is gone.
TEST(PreListenPanel, ANonAudioNextSongDiscardsWithoutTouchingSlot2) {
    for (const char* type : {"MID", "kar", "MP4", "", "MP"}) {
        Rig r;
        r.Book("/m/next." + std::string(type), type);
        r.app.media.PreListenCueMs = 700;
        r.app.media.PreListenCueFile = r.app.play.NextSong.File;
        PreListenButton(r.app, false);
        PreListenPLAY(r.app);
        EXPECT_TRUE(r.Slot2().empty()) << type;
        EXPECT_EQ(r.app.media.PreListenCueMs, 0) << type;
        EXPECT_FALSE(r.view->visible) << type;
        EXPECT_FALSE(r.app.shell.view.PreListenActive) << type;
        EXPECT_FALSE(r.TimerRunning()) << type;
        EXPECT_GE(r.view->focusCount, 1) << type;
    }
}

TEST(PreListenPanel, PlayLoadsTheBookedSongOnceAndFollowsABookingChange) {
    Rig r;
    r.Book("/m/a.mp3", "mp3");
    // An audio type shows the panel whatever kind its booking gave it.
    r.app.play.NextSongKind = kKindMidi;
    ShowPreListen(r.app);
    EXPECT_TRUE(r.view->visible);
    EXPECT_TRUE(r.app.shell.view.PreListenActive);
    EXPECT_EQ(r.app.play.NextSong.Type, "MP3");  // stored back upper-cased
    EXPECT_EQ(r.timers->IntervalOf(r.app.lists.preListen.Timer), 200);

    PreListenPLAY(r.app);
    EXPECT_EQ(r.Slot2(), (Calls{"Load(2, /m/a.mp3)", "SetStepMs(2, 5000)", "Seek(2, 0)", "Play(2)"}));

    // A cue set at the playing position; PLAY again, while playing, goes back
    // to it without a load and without starting over.
    r.amp->slots[2].position = 1234;
    PreListenSETLOC(r.app);
    EXPECT_EQ(r.view->cueText, "0:01:234");
    r.amp->Clear();
    PreListenPLAY(r.app);
    EXPECT_EQ(r.Slot2(), (Calls{"Seek(2, 1234)"}));

    // Paused, the booking changes: PLAY plays the new song, from its top,
    // since the cue belongs to the old one.
    PreListenPAUSEPLAY(r.app);
    r.Book("/m/b.wav", "WAV");
    r.amp->Clear();
    PreListenPLAY(r.app);
    EXPECT_EQ(r.Slot2(), (Calls{"Load(2, /m/b.wav)", "SetStepMs(2, 5000)", "Seek(2, 0)", "Play(2)"}));
    // A paused slot of the same song is resumed at the cue, not reloaded.
    PreListenPAUSEPLAY(r.app);
    r.amp->Clear();
    PreListenPLAY(r.app);
    EXPECT_EQ(r.Slot2(), (Calls{"Seek(2, 0)", "Play(2)"}));
}

TEST(PreListenPanel, ACdgNextSongPlaysTheMp3BesideItWhateverItsCase) {
    TempDir dir;
    std::ofstream((dir / "x.MP3").string()) << "x";
    Rig r;
    r.Book((dir / "X.cdg").string(), "cdg");
    ShowPreListen(r.app);
    PreListenPLAY(r.app);
    ASSERT_FALSE(r.Slot2().empty());
    EXPECT_EQ(r.Slot2().front(), "Load(2, " + (dir / "x.MP3").string() + ")");
}

TEST(PreListenPanel, CueMovesShowTheirTextAndDiscardKeepsIt) {
    Rig r;
    r.amp->lengths["/m/a.mp3"] = 10000;
    r.Book("/m/a.mp3", "MP3");
    EXPECT_EQ(r.app.lists.preListen.CueText, "NO CUE");
    ShowPreListen(r.app);
    PreListenPLAY(r.app);
    PreListenFW(r.app);
    EXPECT_EQ(r.app.media.PreListenCueMs, 50);
    EXPECT_EQ(r.app.media.PreListenCueFile, "/m/a.mp3");
    EXPECT_EQ(r.view->cueText, "0:00:050");
    PreListenREW(r.app);  // at 50: stays
    EXPECT_EQ(r.app.media.PreListenCueMs, 50);
    r.app.media.PreListenCueMs = 51;
    PreListenREW(r.app);
    EXPECT_EQ(r.app.media.PreListenCueMs, 1);
    r.app.media.PreListenCueMs = 9949;
    PreListenFW(r.app);
    EXPECT_EQ(r.app.media.PreListenCueMs, 9999);
    r.app.media.PreListenCueMs = 9950;
    PreListenFW(r.app);
    EXPECT_EQ(r.app.media.PreListenCueMs, 9950);
    r.amp->slots[2].position = 83456;
    PreListenSETLOC(r.app);
    EXPECT_EQ(r.view->cueText, "1:23:456");

    r.amp->Clear();
    PreListenDiscard(r.app);
    EXPECT_EQ(r.Slot2(), (Calls{"Stop(2)", "Close(2)"}));
    EXPECT_EQ(r.app.media.PreListenCueMs, 0);
    EXPECT_EQ(r.app.media.PreListenCueFile, "");
    EXPECT_EQ(r.view->cueText, "1:23:456");  // the last text stays
    EXPECT_FALSE(r.view->visible);
    EXPECT_FALSE(r.app.shell.view.PreListenActive);
}

TEST(PreListenPanel, PausePlayFollowsTheSlotAndStopPlayStartsAgain) {
    struct Case {
        int state;
        Calls calls;
    } cases[] = {
        {0, {}}, {3, {}}, {1, {"Pause(2)"}}, {2, {"Play(2)"}},
    };
    for (const auto& c : cases) {
        Rig r;
        r.amp->slots[2].state = c.state;
        PreListenPAUSEPLAY(r.app);
        EXPECT_EQ(r.Slot2(), c.calls) << c.state;
    }
    Rig r;
    PreListenSTOPPLAY(r.app);
    PreListenFREW(r.app);
    PreListenFFW(r.app);
    EXPECT_EQ(r.Slot2(), (Calls{"Stop(2)", "Play(2)", "StepBack(2)", "StepForward(2)"}));
}

TEST(PreListenPanel, UpkeepEvery200MsShowsThePositionOrADash) {
    Rig r;
    r.amp->lengths["/m/a.mp3"] = 122000;
    r.Book("/m/a.mp3", "MP3");
    ShowPreListen(r.app);
    r.timers->Advance(200);
    EXPECT_EQ(r.view->timeText, "-");
    EXPECT_EQ(r.view->percent, 0);
    PreListenPLAY(r.app);
    r.amp->slots[2].position = 61000;
    r.timers->Advance(199);
    EXPECT_EQ(r.view->timeText, "-");
    r.timers->Advance(1);
    EXPECT_EQ(r.view->timeText, "1:01:000");
    EXPECT_EQ(r.view->percent, 50);
    // Opening counts as idle.
    r.amp->slots[2].state = 3;
    r.timers->Advance(200);
    EXPECT_EQ(r.view->timeText, "-");
    // Player 2's end shows it at once, and ends no song on stage.
    r.amp->slots[2].state = 1;
    r.timers->Advance(200);
    r.amp->slots[2].state = 0;
    const int shows = r.view->positionShows;
    OnPlayerEvent(r.app, platform::AudioEvent{platform::kEvEndOfSound, 2});
    EXPECT_EQ(r.view->positionShows, shows + 1);
    EXPECT_EQ(r.view->timeText, "-");
    EXPECT_FALSE(r.app.seq.SongEnded.load());
    // Hidden, nothing ticks any more.
    PreListenFINISHED(r.app);
    EXPECT_FALSE(r.TimerRunning());
    const int before = r.view->positionShows;
    r.timers->Advance(1000);
    EXPECT_EQ(r.view->positionShows, before);
}

// Any hide, whoever hid the panel, closes slot 2, stops the timer, clears
// the flag and gives the keys back; FINISHED keeps the cue.
TEST(PreListenPanel, EveryHideClosesSlot2AndFinishedKeepsTheCue) {
    for (bool byFinished : {true, false}) {
        Rig r;
        r.amp->lengths["/m/a.mp3"] = 10000;
        r.Book("/m/a.mp3", "MP3");
        ShowPreListen(r.app);
        PreListenPLAY(r.app);
        PreListenFW(r.app);
        r.amp->Clear();
        if (byFinished) {
            PreListenFINISHED(r.app);
        } else {
            r.view->visible = false;  // the stop's idle display hid its place
            OnPreListenHidden(r.app);
        }
        EXPECT_EQ(r.Slot2(), (Calls{"Close(2)"})) << byFinished;
        EXPECT_FALSE(r.app.shell.view.PreListenActive);
        EXPECT_FALSE(r.TimerRunning());
        EXPECT_EQ(r.view->focusCount, 1);
        EXPECT_EQ(r.app.media.PreListenCueMs, 50);
        // A second hide event runs nothing again.
        OnPreListenHidden(r.app);
        EXPECT_EQ(r.Slot2().size(), 1u);
        EXPECT_EQ(r.view->focusCount, 1);
    }
}

TEST(PreListenPanel, SlidersSeekAndSetTheGain) {
    Rig r;
    r.amp->lengths["/m/long.mp3"] = 21600000;
    r.amp->lengths["/m/short.wav"] = 3333;
    r.Book("/m/long.mp3", "MP3");
    PreListenPLAY(r.app);
    r.amp->Clear();
    PreListenSliderMoved(r.app, 99);
    r.Book("/m/short.wav", "WAV");
    PreListenPLAY(r.app);
    r.amp->Clear();
    PreListenSliderMoved(r.app, 50);
    PreListenGain(r.app, 150);
    PreListenGain(r.app, 100);
    EXPECT_EQ(r.Slot2(), (Calls{"Seek(2, 1666)", "SetGain(2, 150, 0)", "SetGain(2, 100, 0)"}));
}

TEST(PreListenPanel, AFileTheEngineCannotPlayShowsItsMessageAndADash) {
    Rig r;
    r.amp->loadResults["/m/bad.mp3"] = platform::kLoadUnsupported;
    r.Book("/m/bad.mp3", "MP3");
    ShowPreListen(r.app);
    PreListenPLAY(r.app);
    EXPECT_EQ(r.Slot2(), (Calls{"Load(2, /m/bad.mp3)"}));
    ASSERT_FALSE(r.status->messages.empty());
    EXPECT_EQ(r.status->messages.back(), "Not supported file -/m/bad.mp3");
    EXPECT_EQ(r.view->timeText, "-");
    // Nothing is held: the hide has nothing to close.
    r.amp->Clear();
    PreListenFINISHED(r.app);
    EXPECT_TRUE(r.Slot2().empty());
}

// The gain is linear: 150 is +3.5 dB on what slot 2 plays, and the reset
// brings it back to the file's own level.
TEST(PreListenPanel, TheGainSliderScalesWhatSlot2PlaysLinearly) {
    TempDir dir;
    const std::string tone = WriteSine(dir / "tone.wav", 1000, 2.0, -20);
    auto levelDb = [&](int gain) {
        App app;
        auto amp = std::make_shared<platform::Amp3dj>(platform::AudioEngineConfig{true, nullptr, nullptr, nullptr});
        app.media.Amp3dj = amp;
        amp->EnableGain(kPreListenSlot, 1);  // as the audio start-up does
        app.play.NextSong = SongEntry{"Tone", tone, "WAV", 0};
        PreListenGain(app, gain);
        PreListenPLAY(app);
        const auto out = RenderUntil(*amp, 24000);
        return AmpToDb(ToneAmplitude(Channel(out, 0, 4800, 24000), 1000));
    };
    const double neutral = levelDb(100);
    EXPECT_NEAR(levelDb(150) - neutral, 3.52, 0.1);
    EXPECT_NEAR(levelDb(200) - neutral, 6.02, 0.1);
    EXPECT_NEAR(levelDb(50) - neutral, -6.02, 0.1);
}

// ---- the button and the second device -----------------------------------------------------

TEST(PreListenButton, NeedsASecondDeviceTheSystemOffersAndAHiddenListFrame) {
    struct Case {
        int option;
        bool listFrame;
        int device;  // after the audio start-up
        bool plays;
    } cases[] = {
        {-1, false, -1, false}, {0, true, 0, false}, {0, false, 0, true},
        {1, false, 1, true},    {2, false, -1, false}, {255, false, -1, false}, {-7, false, -1, false},
    };
    for (const auto& c : cases) {
        Rig r;
        r.amp->deviceCount = 2;
        r.app.core.opt.SecondAudioDevice = c.option;
        InitAudioPlayers(r.app);
        EXPECT_EQ(r.app.core.opt.SecondAudioDevice, c.device) << c.option;
        EXPECT_EQ(r.amp->Texts("Init(").front(), "Init(19, 0, 0, " + std::to_string(c.device) + ", 0)") << c.option;
        r.Book("/m/a.mp3", "MP3");
        r.amp->Clear();
        PreListenButton(r.app, c.listFrame);
        EXPECT_EQ(r.view->visible, c.plays) << c.option << c.listFrame;
        EXPECT_EQ(r.app.shell.view.PreListenActive, c.plays);
        EXPECT_EQ(r.amp->Texts("Play(2)").size(), c.plays ? 1u : 0u);
    }
}

// ---- the cue and the next start ------------------------------------------------------------

// The cue starts only the song it was chosen for, once; whatever starts,
// it is used up.
TEST(PreListenCue, StartsOnlyItsOwnSongAndOnce) {
    struct Case {
        const char* name;
        bool sameSong;
        bool windowsSlashes;
        std::int64_t start;
    } cases[] = {
        {"the booked song", true, false, 4321},
        {"the booked song, written with backslashes", true, true, 4321},
        {"another file instead", false, false, 0},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const std::string booked = WriteSine(dir / "booked.wav", 440, 0.2);
        const std::string other = WriteSine(dir / "other.wav", 440, 0.2);
        Rig r;
        r.app.core.opt.Autostart = 0;
        r.app.core.opt.AudioSilenceSkip = false;
        r.app.core.opt.StartDelayMs = 0;
        r.amp->lengths[booked] = 10000;
        r.Book(booked, "WAV");
        ShowPreListen(r.app);
        PreListenPLAY(r.app);
        r.amp->slots[2].position = 4321;
        PreListenSETLOC(r.app);
        if (c.windowsSlashes) std::replace(r.app.media.PreListenCueFile.begin(), r.app.media.PreListenCueFile.end(), '/', '\\');
        PreListenFINISHED(r.app);
        r.amp->Clear();
        LoadAudio(r.app, c.sameSong ? booked : other);
        PlayAudio(r.app);
        const std::string deck = std::to_string(r.app.media.CurrentDeck);
        EXPECT_EQ(r.amp->Texts("Seek(" + deck), (Calls{"Seek(" + deck + ", " + std::to_string(c.start) + ")"})) << c.name;
        EXPECT_EQ(r.app.media.PreListenCueMs, 0) << c.name;
        EXPECT_EQ(r.app.media.PreListenCueFile, "") << c.name;
        // The next start of the same song is a plain one.
        r.amp->Clear();
        LoadAudio(r.app, booked);
        PlayAudio(r.app);
        const std::string deck2 = std::to_string(r.app.media.CurrentDeck);
        EXPECT_EQ(r.amp->Texts("Seek(" + deck2), (Calls{"Seek(" + deck2 + ", 0)"})) << c.name;
    }
}

// A crossfade into the booked song while the panel is up: PLAY, PAUSEPLAY
// and FINISHED in this order, the panel closes, and the incoming deck starts
// at the cue.
TEST(PreListenCue, AMixSettlesThePreListenAndTheIncomingDeckStartsAtTheCue) {
    TempDir dir;
    const std::string booked = WriteSine(dir / "b.wav", 440, 0.2);
    Rig r;
    auto play = std::make_shared<RecordingPlaybackWindow>();
    auto mix = std::make_shared<RecordingMixWindow>();
    r.app.play.window = play;
    r.app.mix.window = mix;
    r.app.core.opt.Autostart = 1;
    r.app.core.opt.AudioSilenceSkip = false;
    r.app.core.opt.StartDelayMs = 0;
    r.app.core.opt.AudioVol = 100;
    DefaultMixPresets(r.app.mix);
    SelectMixPreset(r.app, 0);
    r.app.media.SongKind = kKindAudio;
    r.app.media.CurrentDeck = 0;
    r.amp->lengths[booked] = 10000;
    r.Book(booked, "WAV");
    ShowPreListen(r.app);
    PreListenPLAY(r.app);
    r.amp->slots[2].position = 2500;
    PreListenSETLOC(r.app);
    r.amp->Clear();

    Mix_now(r.app, false);
    const Calls slot2 = r.Slot2();
    // PLAY (seek to the cue; playing, it is not started over), PAUSEPLAY,
    // then FINISHED's close.
    EXPECT_EQ(slot2, (Calls{"Seek(2, 2500)", "Pause(2)", "Close(2)"}));
    EXPECT_FALSE(r.view->visible);
    EXPECT_FALSE(r.app.shell.view.PreListenActive);
    EXPECT_TRUE(r.app.seq.peers.IsMixing);
    EXPECT_EQ(r.app.media.CurrentDeck, 1);
    EXPECT_EQ(r.amp->Texts("Seek(1"), (Calls{"Seek(1, 2500)"}));
    EXPECT_EQ(r.app.media.PreListenCueMs, 0);
}

}  // namespace prelisten
}  // namespace zv::test
