// The sequencer's steps that belong to the audio players and the idle
// display, as the running program fills them: Stop stops what sounds (not a
// deck still opening), the metronome and the second track start through the
// engine, and the display returns to idle by the options.

#include "core/app.h"
#include "core/core_state.h"
#include "karaoke/karaoke_state.h"
#include "karaoke/playback_display.h"
#include "media/media_state.h"
#include "playback/app_sequencer_hooks.h"
#include "playback/playback_state.h"
#include "sequencer/sequencer.h"
#include "sequencer/sequencer_state.h"
#include "song/song_model.h"
#include "tests/media/fake_audio_player.h"
#include "tests/support/recording_playback_display.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace zv {
namespace seq_hooks_test {

using RecordingDisplay = test::RecordingPlaybackDisplay;

struct SequencerHooksTest : ::testing::Test {
    App app;
    std::shared_ptr<test::FakeAudioPlayer> amp = std::make_shared<test::FakeAudioPlayer>();
    std::shared_ptr<RecordingDisplay> display = std::make_shared<RecordingDisplay>();
    void SetUp() override {
        app.media.Amp3dj = amp;
        app.kar.idleDisplay = display;
        InstallSequencerHooks(app);
    }
};

TEST_F(SequencerHooksTest, StopStopsTheSoundingDeckAndSecondTrackButNotAnOpeningOne) {
    struct Case {
        const char* name;
        int deckState, trackState;
        std::vector<std::string> stops;
    } cases[] = {
        {"playing", 1, 1, {"Stop(1)", "Stop(17)"}},
        {"paused deck, idle track", 2, 0, {"Stop(1)", "Stop(17)"}},
        {"deck opening", 3, 1, {"Stop(17)"}},
        {"track opening", 1, 3, {"Stop(1)"}},
    };
    for (const auto& c : cases) {
        app.media.CurrentDeck = 1;
        amp->slots[1].state = c.deckState;
        amp->slots[17].state = c.trackState;
        amp->Clear();
        StopSong(app);
        EXPECT_EQ(amp->Texts("Stop("), c.stops) << c.name;
    }
    // During a crossfade the players are the crossfade's.
    app.seq.peers.IsMixing = true;
    amp->slots[1].state = 1;
    amp->Clear();
    StopSong(app);
    EXPECT_TRUE(amp->Texts("Stop(").empty());
}

TEST_F(SequencerHooksTest, ClicksAndTheSecondTrackStartThroughTheEngine) {
    auto& hooks = app.seq.hooks;
    hooks.PlayClickSample(16);
    hooks.PlayClickSample(15);
    EXPECT_EQ(amp->Texts("Play("), (std::vector<std::string>{"Play(16)", "Play(15)"}));
    amp->Clear();
    amp->slots[17].state = 1;
    hooks.StartSecondTrack();  // already playing: left alone
    amp->slots[17].state = 2;
    // The MIDI outputs sound their schedule latency after each event's time:
    // the recorded track starts that much later.
    app.seq.outs.setScheduleLatency(ScheduleLatencyNs(10));
    hooks.StartSecondTrack();
    EXPECT_EQ(amp->Texts("Play("), std::vector<std::string>{"Play(17)"});
    EXPECT_EQ(amp->lastPlayDelayMs, 12);
}

// A seek moves the recorded track to where it must be heard when the MIDI
// outputs, one fixed latency behind, sound the target: while it plays, that
// is the latency earlier; near the start it waits out the rest instead.
TEST_F(SequencerHooksTest, ASeekKeepsTheRecordedTrackTheOutputsLatencyBehind) {
    app.seq.outs.setScheduleLatency(ScheduleLatencyNs(10));  // 12 ms
    struct Case {
        const char* name;
        int state, target;
        std::vector<std::string> calls;
        int delay;
    } cases[] = {
        {"playing", 1, 5000, {"Seek(17, 4988)"}, -1},
        {"playing, at the latency", 1, 12, {"Seek(17, 0)"}, -1},
        {"playing, before the latency", 1, 5, {"Pause(17)", "Seek(17, 0)", "Play(17)"}, 7},
        {"playing, at the start", 1, 0, {"Pause(17)", "Seek(17, 0)", "Play(17)"}, 12},
        {"paused: the resume starts it late", 2, 5000, {"Seek(17, 5000)"}, -1},
        {"stopped", 0, 5000, {"Seek(17, 5000)"}, -1},
    };
    for (const auto& c : cases) {
        amp->slots[17].state = c.state;
        amp->Clear();
        amp->lastPlayDelayMs = -1;
        app.seq.hooks.SetAudioPosition(c.target);
        EXPECT_EQ(amp->Texts(), c.calls) << c.name;
        EXPECT_EQ(amp->lastPlayDelayMs, c.delay) << c.name;
    }
}

TEST_F(SequencerHooksTest, IdleDisplayFollowsTheOptions) {
    struct Case {
        const char* name;
        bool locked, keepList, logoHidden, monitor, fixedMonitor, cdg, ball;
        std::vector<std::string> present, absent;
    } cases[] = {
        {"plain", false, false, false, false, false, false, false,
         {"HideSongList", "ShowIdleLogo", "ClearMainPicture", "HideCdgPicture", "DisableRecord"},
         {"ClearCdgPicture", "HideBall", "ShowMonitorIdleLogo"}},
        {"list locked", true, false, false, false, false, false, false, {"ShowIdleLogo"}, {"HideSongList"}},
        {"list kept by option", false, true, false, false, false, false, false, {}, {"HideSongList"}},
        {"logo already hidden", false, false, true, true, false, false, false, {"HideCdgPicture"},
         {"ShowIdleLogo", "ClearMainPicture", "ShowMonitorIdleLogo"}},
        {"monitor", false, false, false, true, false, true, true,
         {"HideMonitorVideo", "ShowMonitorIdleLogo", "ClearMonitorPicture", "ClearCdgPicture", "ClearMonitorCdg",
          "HideBall", "HideMonitorBall"},
         {}},
        {"fixed monitor", false, false, false, true, true, false, false, {"HideMonitorVideo"},
         {"ShowMonitorIdleLogo", "ClearMonitorPicture"}},
    };
    for (const auto& c : cases) {
        display->calls.clear();
        display->locked = c.locked;
        display->monitor = c.monitor;
        app.core.opt.KeepSongListVisible = c.keepList;
        app.core.opt.FixedKarMonitor = c.fixedMonitor;
        app.core.opt.BallBnc = c.ball;
        app.media.LogoAlreadyHidden = c.logoHidden;
        app.seq.peers.CdgPresent = c.cdg;
        app.song.IsLoadingSong = 1;
        app.seq.hooks.ClearPlaybackDisplay();
        for (const auto& p : c.present) EXPECT_TRUE(display->Has(p)) << c.name << ": " << p;
        for (const auto& a : c.absent) EXPECT_FALSE(display->Has(a)) << c.name << ": " << a;
        EXPECT_EQ(app.song.IsLoadingSong, 0) << c.name;
    }
}

}  // namespace seq_hooks_test
}  // namespace zv
