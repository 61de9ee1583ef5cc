// The audio player's events as the main window handles them, fired by hand.

#include "core/app.h"
#include "playback/player_events.h"
#include "tests/playback/fake_playback_peers.h"
#include "tests/support/fake_services.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace zv {
namespace {

using platform::AudioEvent;
using test::FakePlaybackPeers;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

class PlayerEvents : public ::testing::Test {
protected:
    PlayerEvents() : p(std::make_shared<FakePlaybackPeers>(app)), status(std::make_shared<test::RecordingStatus>()) {
        app.play.peers = p;
        app.core.services.status = status;
        app.play.SongKind = kKindAudio;
    }
    void Fire(int code, int slot, int a = 0, int b = 0) { OnPlayerEvent(app, AudioEvent{code, slot, a, b, 0, 0}); }
    bool TakeEnd() { return app.play.SongEnded.exchange(false); }

    App app;
    std::shared_ptr<FakePlaybackPeers> p;
    std::shared_ptr<test::RecordingStatus> status;
};

TEST_F(PlayerEvents, OnlyTheCurrentDeckEndsTheSong) {
    const struct {
        const char* name;
        int player, deck;
        bool mixing, reverse, dj, ends;
    } cases[] = {
        {"current deck", 1, 1, false, false, false, true},
        {"other deck", 0, 1, false, false, false, false},
        {"pre-listen player", 2, 0, false, false, false, false},
        {"during a mix", 0, 0, true, false, false, false},
        {"reverse deck on the DJ panel", 0, 0, false, true, true, false},
        {"reverse deck, panel hidden", 0, 0, false, true, false, true},
    };
    for (const auto& c : cases) {
        app.play.CurrentDeck = c.deck;
        app.play.IsMixing = c.mixing;
        p->reverse = {c.reverse, c.reverse};
        p->djPanel = c.dj;
        Fire(9, c.player);
        EXPECT_EQ(TakeEnd(), c.ends) << c.name;
    }
    EXPECT_THAT(p->log, ElementsAre("PreListenEnded"));
}

TEST_F(PlayerEvents, JustStoppedHidesOnlyTheEndOfAPlayBegunBeforeTheStop) {
    app.play.CurrentDeck = 0;
    Fire(10, 0);                     // a play starts
    app.play.JustStopped = true;     // then Stop
    Fire(9, 0);
    EXPECT_FALSE(TakeEnd());

    Fire(10, 0);                     // a short song started 0.5 s after the Stop
    Fire(9, 0);                      // ends within the window
    EXPECT_TRUE(TakeEnd());

    app.play.JustStopped = false;
    Fire(10, 0);
    Fire(9, 0);
    EXPECT_TRUE(TakeEnd());
}

TEST_F(PlayerEvents, BackgroundVideoLeavesTheEndToPlayerOne) {
    p->backgroundVideo = true;
    app.play.CurrentDeck = 1;
    app.play.JustStopped = true;  // not looked at on this path
    Fire(9, 0);
    EXPECT_FALSE(TakeEnd());
    Fire(9, 1);
    EXPECT_TRUE(TakeEnd());
    app.play.IsMixing = true;
    Fire(9, 1);
    EXPECT_FALSE(TakeEnd());
}

TEST_F(PlayerEvents, AudioGrooveGoesOnAtItsEnd) {
    app.play.IsAudioGroove = true;
    app.play.NextSong = SongEntry{"n", "/m/n.kar", "KAR", 0};
    app.play.NextIsStop = false;
    Fire(9, 0);
    EXPECT_THAT(p->Calls("Load"), ElementsAre("LoadSong /m/n.kar"));
    EXPECT_FALSE(TakeEnd());

    p->log.clear();
    app.play.IsAudioGroove = true;
    app.play.NextIsStop = true;
    Fire(9, 0);
    EXPECT_THAT(p->log, ElementsAre("StopSong"));
}

TEST_F(PlayerEvents, PadsAndBacktracks) {
    Fire(9, 5);
    Fire(10, 3);
    Fire(12, 12);
    Fire(9, 18);
    p->backtrackPlaying = true;
    Fire(9, 18);
    Fire(9, 13);  // no pad, no deck
    EXPECT_THAT(p->log, ElementsAre("DeactiveCH 3", "ActiveCH 1", "DeactiveCH 10", "LOAD_BACKTRACK"));
    EXPECT_FALSE(TakeEnd());
}

TEST_F(PlayerEvents, OpenEventsClearTheLoadingStateInTheirOwnOrder) {
    p->djPanel = true;
    app.play.AudioOpening = true;
    Fire(13, 1);
    EXPECT_FALSE(app.play.AudioOpening);
    EXPECT_THAT(p->log, ElementsAre("HideLabelSave", "PlayerAnalyzeWave 1", "WaveView.Reset 0", "WaveView.Reset 1"));
    EXPECT_TRUE(app.play.DeckNeedsRefresh[1]);

    p->log.clear();
    app.play.AudioOpening = true;
    Fire(29, 0);
    EXPECT_FALSE(app.play.AudioOpening);
    EXPECT_THAT(p->log, ElementsAre("HideLabelSave", "WaveView.Reset 0", "PlayerAnalyzeWave 0"));
    EXPECT_TRUE(app.play.DeckNeedsRefresh[0]);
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
    app.play.CurrentDeck = 0;
    app.play.NextSong.File = "/m/next.mp3";
    app.play.PreloadedNextAudio = true;
    app.play.AudioOpening = true;
    Fire(29, 1, 5);
    EXPECT_FALSE(app.play.PreloadedNextAudio);
    EXPECT_FALSE(app.play.AudioOpening);
    EXPECT_THAT(status->messages, ElementsAre("error while reading - :/m/next.mp3"));

    // The loader reports its own failures: no second message.
    app.play.PreloadedNextAudio = true;
    Fire(13, 1, 5);
    EXPECT_FALSE(app.play.PreloadedNextAudio);
    EXPECT_EQ(status->messages.size(), 1u);

    // A failure on the current deck leaves the queue alone.
    app.play.PreloadedNextAudio = true;
    Fire(13, 0, 5);
    EXPECT_TRUE(app.play.PreloadedNextAudio);
}

TEST_F(PlayerEvents, LevelsOfTheCurrentDeck) {
    const struct {
        int player, left, right, level;
    } cases[] = {{0, 32767, 32767, 99}, {0, 0, 0, 0}, {0, 10000, 5000, 24}, {0, -5, 40000, 50}, {1, 32767, 32767, 50}};
    for (const auto& c : cases) {
        Fire(16, c.player, c.left, c.right);
        EXPECT_EQ(app.play.AudioLevel, c.level) << c.left << "/" << c.right;
    }
}

TEST_F(PlayerEvents, EditorPausesOnceNearTheEnd) {
    p->editorOpen = true;
    app.media.PlayLengthMs = 10000;
    app.media.AudioPosMs = 9600;
    p->playerState[0] = 1;
    for (int i = 0; i < 5; ++i) Fire(16, 0, 1000, 1000);
    EXPECT_THAT(p->Calls("PlayerPause"), ElementsAre("PlayerPause 0"));
    EXPECT_THAT(p->Calls("PlayerPlay"), IsEmpty());
    EXPECT_TRUE(app.play.IsPaused);

    app.play.IsMixing = true;
    p->playerState[0] = 1;
    Fire(16, 0, 1000, 1000);
    EXPECT_EQ(p->Calls("PlayerPause").size(), 1u);
}

TEST_F(PlayerEvents, DeckTempoAndWaveAnalysis) {
    OnPlayerEvent(app, AudioEvent{20, 1, 0, 0, 0, 128.5f});
    OnPlayerEvent(app, AudioEvent{20, 2, 0, 0, 0, 99.0f});
    EXPECT_EQ(app.play.DeckBpm[1], 128.5);
    Fire(43, 0, 40);
    EXPECT_EQ(app.play.DeckWaveformPercent[0], 40);
    Fire(42, 0);
    EXPECT_EQ(app.play.DeckWaveformPercent[0], 0);
    Fire(79, 1);
    EXPECT_THAT(p->log, ElementsAre("DJControl.Action 2", "Edit.WaveAnalysisDone"));
}

TEST_F(PlayerEvents, RenderProgressAndBatchMode) {
    Fire(46, 14);
    Fire(47, 0, 56);
    Fire(47, 0, 101);
    EXPECT_EQ(p->Calls("ShowWaitWindow").size(), 1u);
    EXPECT_THAT(p->Calls("SUBTITLE"), ElementsAre("SUBTITLE " + Ui(app.core.lang, 511) + " 56 %"));

    p->log.clear();
    app.play.BatchRenderBusy = true;
    Fire(46, 14);
    Fire(47, 0, 30);
    EXPECT_THAT(p->log, IsEmpty());
    EXPECT_EQ(app.play.BatchRenderPercent, 30);
}

}  // namespace
}  // namespace zv
