// The audio player's events as the main window handles them, fired by hand.

#include "core/app.h"
#include "core/core_state.h"
#include "media/media_state.h"
#include "playback/playback_state.h"
#include "playback/player_events.h"
#include "sequencer/sequencer_state.h"
#include "tests/playback/playback_fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace zv {
namespace {

using platform::AudioEvent;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Fires AudioEvent values by hand into OnPlayerEvent and checks what the handler leaves in the app
// state, the recording window and the status line. PlaybackRig supplies the App and the fakes, so
// a load shows up as a message about a missing file. The end of a song travels through the atomic
// flag SongEnded, which TakeEnd reads and clears in one step so that no check leaks into the next.
// The deck, mix and stop flags have to be set before the event, because the handler's answer
// depends on them.
class PlayerEvents : public ::testing::Test, public playback_test::PlaybackRig {
protected:
    PlayerEvents() { app.media.SongKind = kKindAudio; }
    void Fire(int code, int slot, int a = 0, int b = 0) { OnPlayerEvent(app, AudioEvent{code, slot, a, b, 0, 0}); }
    bool TakeEnd() { return app.seq.SongEnded.exchange(false); }

    // A reference, not a copy. The rig is a base class and so is built first, which means win
    // already exists when this binds.
    std::shared_ptr<test::RecordingPlaybackWindow>& p = win;
};

TEST_F(PlayerEvents, OnlyTheCurrentDeckEndsTheSong) {
    const struct {
        const char* name;
        int player, deck;
        bool mixing, ends;
    } cases[] = {
        {"current deck", 1, 1, false, true},
        {"other deck", 0, 1, false, false},
        {"pre-listen player", 2, 0, false, false},
        {"a pad", 5, 0, false, false},
        {"the backtrack player", 18, 0, false, false},
        {"during a mix", 0, 0, true, false},
    };
    for (const auto& c : cases) {
        app.media.CurrentDeck = c.deck;
        app.seq.peers.IsMixing = c.mixing;
        Fire(9, c.player);
        EXPECT_EQ(TakeEnd(), c.ends) << c.name;
    }
}

TEST_F(PlayerEvents, JustStoppedHidesOnlyTheEndOfAPlayBegunBeforeTheStop) {
    app.media.CurrentDeck = 0;
    Fire(10, 0);                     // a play starts
    app.seq.peers.JustStopped = true;     // then Stop
    Fire(9, 0);
    EXPECT_FALSE(TakeEnd());

    // The new start event makes the following end count again although JustStopped is still set.
    // Without it the end of a short song would be swallowed.
    Fire(10, 0);                     // a short song started 0.5 s after the Stop
    Fire(9, 0);                      // ends within the window
    EXPECT_TRUE(TakeEnd());

    app.seq.peers.JustStopped = false;
    Fire(10, 0);
    Fire(9, 0);
    EXPECT_TRUE(TakeEnd());
}

TEST_F(PlayerEvents, BackgroundVideoLeavesTheEndToPlayerOne) {
    p->backgroundVideo = true;
    app.media.CurrentDeck = 1;
    app.seq.peers.JustStopped = true;  // not looked at on this path
    Fire(9, 0);
    EXPECT_FALSE(TakeEnd());
    // Slot 1 ends the song even with JustStopped set, but a running mix still hides the end, as
    // the last check shows.
    Fire(9, 1);
    EXPECT_TRUE(TakeEnd());
    app.seq.peers.IsMixing = true;
    Fire(9, 1);
    EXPECT_FALSE(TakeEnd());
}

TEST_F(PlayerEvents, AudioGrooveGoesOnAtItsEnd) {
    app.media.IsAudioGroove = true;
    app.play.NextSong = SongEntry{"n", "/m/n.kar", "KAR", 0};
    app.play.NextIsStop = false;
    Fire(9, 0);
    EXPECT_THAT(Loaded(), ElementsAre("/m/n.kar"));
    EXPECT_FALSE(TakeEnd());

    // Set again so that the second event takes the groove path whatever the first one left in the
    // flag.
    app.media.IsAudioGroove = true;
    app.play.NextIsStop = true;
    app.seq.ClockRunning = true;
    p->tabletShown = true;
    Fire(9, 0);
    // The stop: clock ended, desks hidden, nothing loaded.
    EXPECT_FALSE(app.seq.ClockRunning.load());
    EXPECT_FALSE(p->tabletShown);
    // Still one entry, the load from the first half, since the messages were not cleared in
    // between.
    EXPECT_EQ(Loaded().size(), 1u);
}

TEST_F(PlayerEvents, OpenEventsClearTheLoadingStateAndTheWaitSigns) {
    app.media.AudioOpening = true;
    Fire(13, 1);
    EXPECT_FALSE(app.media.AudioOpening);
    EXPECT_FALSE(p->labelSaveShown);
    EXPECT_THAT(p->Calls("DefaultMousePointer"), ElementsAre("DefaultMousePointer"));

    // Both are put back so that event 29 has to clear them itself instead of profiting from event
    // 13.
    p->labelSaveShown = true;
    app.media.AudioOpening = true;
    Fire(29, 0);
    EXPECT_FALSE(app.media.AudioOpening);
    EXPECT_FALSE(p->labelSaveShown);
}

TEST_F(PlayerEvents, OpenEventFocusesPicture1OnlyWithNothingElseShown) {
    Fire(13, 0);
    EXPECT_THAT(p->Calls("FocusPicture1"), ElementsAre("FocusPicture1"));
    p->log.clear();
    Fire(13, 18);
    p->explorerVisible = true;
    Fire(13, 0);
    EXPECT_THAT(p->Calls("FocusPicture1"), IsEmpty());
}

TEST_F(PlayerEvents, FailedOpensOfTheQueuedDeckForgetTheQueue) {
    app.media.CurrentDeck = 0;
    app.play.NextSong.File = "/m/next.mp3";
    app.media.PreloadedNextAudio = true;
    app.media.AudioOpening = true;
    // The current deck is 0, so slot 1 holds the queued song, and the 5 marks the open as failed.
    Fire(29, 1, 5);
    EXPECT_FALSE(app.media.PreloadedNextAudio);
    EXPECT_FALSE(app.media.AudioOpening);
    EXPECT_THAT(status->messages, ElementsAre("error while reading - :/m/next.mp3"));

    // The loader reports its own failures: no second message.
    app.media.PreloadedNextAudio = true;
    Fire(13, 1, 5);
    EXPECT_FALSE(app.media.PreloadedNextAudio);
    EXPECT_EQ(status->messages.size(), 1u);

    // A failure on the current deck leaves the queue alone.
    app.media.PreloadedNextAudio = true;
    Fire(13, 0, 5);
    EXPECT_TRUE(app.media.PreloadedNextAudio);
}

TEST_F(PlayerEvents, LevelsOfTheCurrentDeck) {
    const struct {
        int player, left, right, level;
    } cases[] = {{0, 32767, 32767, 99}, {0, 0, 0, 0}, {0, 10000, 5000, 24}, {0, -5, 40000, 50}, {1, 32767, 32767, 50}};
    // The rows build on each other. The last event is for slot 1 and must be ignored, so the 50
    // from the row before still stands.
    for (const auto& c : cases) {
        Fire(16, c.player, c.left, c.right);
        EXPECT_EQ(app.media.AudioLevel, c.level) << c.left << "/" << c.right;
    }
}

TEST_F(PlayerEvents, DeckTempoAndWaveAnalysis) {
    OnPlayerEvent(app, AudioEvent{20, 1, 0, 0, 0, 128.5f});
    // Slot 2 must not disturb the tempo of deck 1. The value 128.5 is exact in both float and
    // double, so a plain comparison works.
    OnPlayerEvent(app, AudioEvent{20, 2, 0, 0, 0, 99.0f});
    EXPECT_EQ(app.play.DeckBpm[1], 128.5);
    Fire(43, 0, 40);
    EXPECT_EQ(app.play.DeckWaveformPercent[0], 40);
    Fire(42, 0);
    EXPECT_EQ(app.play.DeckWaveformPercent[0], 0);
}

TEST_F(PlayerEvents, RenderProgressAndBatchMode) {
    Fire(46, 14);
    Fire(47, 0, 56);
    // A value above 100 must not reach the window: the subtitle still reads 56 %.
    Fire(47, 0, 101);
    EXPECT_TRUE(p->waitShown);
    EXPECT_EQ(p->waitTitle, Ui(app.core.lang, 510));
    EXPECT_EQ(p->waitSubtitle, Ui(app.core.lang, 511) + " 56 %");

    p->ShowWaitWindow("", "", true);
    // In batch mode the progress goes to BatchRenderPercent, and the wait window must not be up
    // afterwards.
    app.play.BatchRenderBusy = true;
    Fire(46, 14);
    Fire(47, 0, 30);
    EXPECT_FALSE(p->waitShown);
    EXPECT_EQ(app.play.BatchRenderPercent, 30);
}

}  // namespace
}  // namespace zv
