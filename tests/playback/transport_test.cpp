// The transport buttons against a recording sequencer, player and video.

#include "core/app.h"
#include "playback/running_order.h"
#include "playback/transport.h"
#include "tests/playback/fake_playback_peers.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace zv {
namespace {

using test::FakePlaybackPeers;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

class Transport : public ::testing::Test {
protected:
    Transport() : p(std::make_shared<FakePlaybackPeers>(app)) {
        app.play.peers = p;
        p->logoVisible = false;
    }
    App app;
    std::shared_ptr<FakePlaybackPeers> p;
};

TEST_F(Transport, PlayOnAPausedMidiSongRestartsItWithoutResumingFirst) {
    app.play.SongKind = kKindMidi;
    app.play.IsPaused = true;
    p->secondAudio = true;
    vbkPlay_Click(app);
    // No clock start or player-17 resume ahead of the restart.
    EXPECT_THAT(p->log, ElementsAre("PlaySong", "FocusPicture1"));
    EXPECT_FALSE(app.play.IsPaused);
}

TEST_F(Transport, PlayWithTheEditorOpenOnAnAudioSong) {
    app.play.SongKind = kKindAudio;
    p->editorOpen = true;
    p->backtrack = true;
    p->playerState[0] = 2;
    vbkPlay_Click(app);
    EXPECT_THAT(p->log, ElementsAre("Edit.TEST_KAR", "SeekAudio 0", "PlayerPlay 0"));
}

TEST_F(Transport, PlayStopsABacktrackForEveryKind) {
    for (int kind = 0; kind <= 5; ++kind) {
        p->log.clear();
        app.play.SongKind = kind;
        p->backtrack = true;
        vbkPlay_Click(app);
        EXPECT_EQ(p->Calls("StopBacktrack").size(), 1u) << kind;
    }
}

TEST_F(Transport, VideoReloadsOnEveryPlayAfterTheFirst) {
    app.play.SongKind = kKindVideo;
    app.play.CurrentSong.File = "/m/v.mp4";
    vbkPlay_Click(app);
    EXPECT_THAT(p->Calls("LoadVideoSong"), IsEmpty());
    vbkPlay_Click(app);
    vbkPlay_Click(app);
    EXPECT_THAT(p->Calls("LoadVideoSong"), ElementsAre("LoadVideoSong /m/v.mp4 keep", "LoadVideoSong /m/v.mp4 keep"));
}

TEST_F(Transport, PauseOnAnIdleDeckChangesNothing) {
    for (int kind : {kKindAudio, kKindVideo}) {
        app.play.SongKind = kind;
        app.play.IsPaused = false;
        pause_resume(app);
        EXPECT_THAT(p->log, IsEmpty());
        EXPECT_FALSE(app.play.IsPaused);
    }
}

TEST_F(Transport, PauseAndResumeAnAudioSongWithItsSecondTracks) {
    app.play.SongKind = kKindAudio;
    app.play.CurrentDeck = 1;
    p->playerState[1] = 1;
    p->secondAudio = p->secondMidi = true;
    pause_resume(app);
    EXPECT_TRUE(app.play.IsPaused);
    pause_resume(app);
    EXPECT_FALSE(app.play.IsPaused);
    EXPECT_THAT(p->log, ElementsAre("PlayerPause 1", "PlayerPause 17", "StopClock", "SilenceAll", "PlayerPlay 1",
                                    "PlayerPlay 17", "StartClock"));
}

TEST_F(Transport, PauseOnAMidiSongTogglesTheBackgroundVideoToo) {
    app.play.SongKind = kKindMidi;
    p->clockRunning = true;
    p->backgroundVideo = true;
    p->playerState[0] = 1;
    pause_resume(app);
    EXPECT_THAT(p->log, ElementsAre("StopClock", "SilenceAll", "VideoPause 0"));
    EXPECT_TRUE(app.play.IsPaused);
}

TEST_F(Transport, NextStopsWhenNothingFollowsAndDoesNothingDuringAMix) {
    app.play.NextSong = SongEntry{"n", "/m/n.mid", "MID", 0};
    app.play.NextIsStop = true;
    vbkNext_Click(app);
    EXPECT_THAT(p->log, ElementsAre("StopSong"));

    p->log.clear();
    app.play.NextIsStop = false;
    app.play.IsMixing = true;
    vbkNext_Click(app);
    EXPECT_THAT(p->log, IsEmpty());

    app.play.IsMixing = false;
    vbkNext_Click(app);
    EXPECT_THAT(p->Calls("Load"), ElementsAre("LoadSong /m/n.mid"));
}

TEST_F(Transport, MidiWindMovesFourBeatsRoundedHalfEven) {
    app.play.SongKind = kKindMidi;
    const struct {
        bool forward, running;
        double pos, tpb;
        const char* call;
    } cases[] = {
        {true, false, 1000.0, 480.5, "FastForwardTo 2922"},   // 2922.0
        {true, false, 0.5, 0.0, "FastForwardTo 0"},           // 0.5 rounds to even
        {true, false, 1.5, 0.0, "FastForwardTo 2"},           // 1.5 rounds to even
        {false, false, 1000.0, 500.0, "RewindTo -1000"},      // the sequencer clamps to 0
        {true, true, 0.0, 500.0, "FastForwardTo 2000"},       // clock held still meanwhile
    };
    for (const auto& c : cases) {
        p->log.clear();
        p->songPos = c.pos;
        p->ticksPerBeat = c.tpb;
        p->clockRunning = c.running;
        c.forward ? vbkFF_Click(app) : vbkRw_Click(app);
        const auto winds = c.forward ? p->Calls("FastForwardTo") : p->Calls("RewindTo");
        EXPECT_THAT(winds, ElementsAre(c.call)) << c.pos;
        EXPECT_EQ(p->clockRunning, c.running);
    }
    EXPECT_EQ(p->songPos, 2000.0);
}

TEST_F(Transport, NothingWindsOrPausesWhileTheLogoShows) {
    p->logoVisible = true;
    p->clockRunning = true;
    app.play.SongKind = kKindMidi;
    vbkFF_Click(app);
    vbkRw_Click(app);
    pause_resume(app);
    EXPECT_THAT(p->log, IsEmpty());
}

TEST_F(Transport, IsAnythingPlayingOverItsThreeInputs) {
    const struct {
        int deck0, deck1;
        bool clock, playing;
    } cases[] = {{0, 0, false, false}, {1, 0, false, true}, {0, 1, false, true},
                 {2, 2, false, false}, {0, 0, true, true}};
    for (const auto& c : cases) {
        p->playerState[0] = c.deck0;
        p->playerState[1] = c.deck1;
        p->clockRunning = c.clock;
        EXPECT_EQ(IsAnythingPlaying(app), c.playing);
    }
}

TEST_F(Transport, PauseAllNeverResumes) {
    app.play.SongKind = kKindMidi;
    PauseAllPlayback(app);
    EXPECT_THAT(p->log, IsEmpty());
    EXPECT_FALSE(app.play.IsPaused);

    app.play.SongKind = kKindAudio;
    p->playerState[0] = 2;
    PauseAllPlayback(app);
    EXPECT_THAT(p->log, IsEmpty());
    p->playerState[0] = 1;
    PauseAllPlayback(app);
    EXPECT_THAT(p->log, ElementsAre("PlayerPause 0"));
    EXPECT_TRUE(app.play.IsPaused);
}

TEST_F(Transport, StopTellsTheDrummer) {
    p->drummer = true;
    vbkSTOP_Click(app);
    EXPECT_THAT(p->log, ElementsAre("StopSong", "METRO_COMMAND 99"));
}

}  // namespace
}  // namespace zv
