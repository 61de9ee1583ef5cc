// The transport buttons against the real sequencer state, a recording audio
// player and a recording main window: what each button leaves playing.

#include "core/app.h"
#include "media/media_state.h"
#include "playback/playback_state.h"
#include "playback/running_order.h"
#include "playback/transport.h"
#include "sequencer/sequencer.h"
#include "sequencer/sequencer_state.h"
#include "song/song_model.h"
#include "tests/playback/playback_fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace zv {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Each test sets song kind, slot states and clock by hand, calls a button handler directly, then
// reads what it left: slot states and call texts in the player, clock and position in the
// sequencer, IsPaused in the peers. A slot state of 1 means playing and 2 paused. The handlers
// branch on these values, so a test that leaves one out relies on the fixture's starting value.
constexpr int kPlaying = 1, kPaused = 2;

class Transport : public ::testing::Test, public playback_test::PlaybackRig {
protected:
    // The logo has to be down first: while it shows, pausing and winding return without acting,
    // and most tests here would check nothing.
    Transport() {
        win->logoVisible = false;
        for (auto& slot : amp->slots) slot.path = "/m/open.mp3";  // every slot holds a sound
    }
    int Deck(int slot) const { return amp->slots[slot].state; }
};

TEST_F(Transport, PauseOnAnIdleDeckChangesNothing) {
    for (int kind : {kKindAudio, kKindVideo}) {
        app.media.SongKind = kind;
        app.seq.peers.IsPaused = false;
        amp->Clear();
        pause_resume(app);
        EXPECT_THAT(amp->Texts("Pause"), IsEmpty());
        EXPECT_THAT(amp->Texts("Play"), IsEmpty());
        EXPECT_FALSE(app.seq.peers.IsPaused);
    }
}

// Slot 17 carries the second audio track beside the song's own deck. One call has to stop three
// things together: deck 1, slot 17 and the clock of the second MIDI track.
TEST_F(Transport, PauseAndResumeAnAudioSongWithItsSecondTracks) {
    app.media.SongKind = kKindAudio;
    app.media.CurrentDeck = 1;
    amp->slots[1].state = kPlaying;
    amp->slots[17].state = kPlaying;
    app.seq.peers.SecondTrackIsAudio = true;
    app.seq.peers.SecondTrackIsMidi = true;
    app.seq.ClockRunning = true;

    pause_resume(app);
    EXPECT_TRUE(app.seq.peers.IsPaused);
    EXPECT_EQ(Deck(1), kPaused);
    EXPECT_EQ(Deck(17), kPaused);
    EXPECT_FALSE(ClockRunning(app.seq));

    // The same call now finds deck 1 at 2 instead of 1 and so takes the resuming way.
    pause_resume(app);
    EXPECT_FALSE(app.seq.peers.IsPaused);
    EXPECT_EQ(Deck(1), kPlaying);
    EXPECT_EQ(Deck(17), kPlaying);
}

TEST_F(Transport, APausedDeckResumesWhereItStood) {
    app.media.SongKind = kKindAudio;
    amp->slots[0].state = kPaused;
    amp->Clear();
    pause_resume(app);
    EXPECT_THAT(amp->Texts("Resume"), ElementsAre("Resume(0)"));
    EXPECT_THAT(amp->Texts("Play("), IsEmpty());
}

// A MIDI song is held by the clock and not by a deck, so the clock has to stop while slot 17 is
// paused like any sound.
TEST_F(Transport, PauseOnAMidiSongStopsTheClockAndTheSecondAudioTrack) {
    app.media.SongKind = kKindMidi;
    app.seq.ClockRunning = true;
    app.seq.peers.SecondTrackIsAudio = true;
    amp->slots[17].state = kPlaying;
    pause_resume(app);
    EXPECT_FALSE(ClockRunning(app.seq));
    EXPECT_EQ(Deck(17), kPaused);
    EXPECT_TRUE(app.seq.peers.IsPaused);
}

// The entry in NextSong is loadable from the start, so only NextIsStop and then IsMixing keep it
// back. The last press, with both off, loads it.
TEST_F(Transport, NextStopsWhenNothingFollowsAndDoesNothingDuringAMix) {
    app.play.NextSong = SongEntry{"n", "/m/n.mid", "MID", 0};
    app.play.NextIsStop = true;
    app.seq.ClockRunning = true;
    vbkNext_Click(app);
    EXPECT_FALSE(ClockRunning(app.seq));
    EXPECT_THAT(Loaded(), IsEmpty());

    app.play.NextIsStop = false;
    app.seq.peers.IsMixing = true;
    vbkNext_Click(app);
    EXPECT_THAT(Loaded(), IsEmpty());

    app.seq.peers.IsMixing = false;
    vbkNext_Click(app);
    EXPECT_THAT(Loaded(), ElementsAre("/m/n.mid"));
}

// The step is four times TicksPerBeat: 4 x 480.5 = 1922, and 1000 + 1922 = 2922. Rounding 480.5 to
// 480 before multiplying would end at 2920. The rewind asks for 1000 - 2000 = -1000 and gets 0.
TEST_F(Transport, MidiWindMovesFourBeatsRoundedHalfEven) {
    app.media.SongKind = kKindMidi;
    app.song.EvTime[0] = 1000000;  // the song's end lies far ahead
    const struct {
        bool forward;
        double pos, tpb, want;
    } cases[] = {
        {true, 1000.0, 480.5, 2922.0},
        {true, 0.0, 500.0, 2000.0},
        {false, 1000.0, 500.0, 0.0},  // the sequencer clamps to the start
    };
    for (const auto& c : cases) {
        app.seq.SongPos = c.pos;
        app.seq.TicksPerBeat = c.tpb;
        c.forward ? vbkFF_Click(app) : vbkRw_Click(app);
        EXPECT_EQ(app.seq.SongPos.load(), c.want) << c.pos;
        EXPECT_FALSE(ClockRunning(app.seq));
    }
}

// Clock and position start at values that any of the three calls would disturb if it got past the
// logo.
TEST_F(Transport, NothingWindsOrPausesWhileTheLogoShows) {
    win->logoVisible = true;
    app.seq.ClockRunning = true;
    app.seq.SongPos = 100.0;
    app.media.SongKind = kKindMidi;
    vbkFF_Click(app);
    vbkRw_Click(app);
    pause_resume(app);
    EXPECT_TRUE(ClockRunning(app.seq));
    EXPECT_EQ(app.seq.SongPos.load(), 100.0);
    EXPECT_FALSE(app.seq.peers.IsPaused);
    app.seq.ClockRunning = false;
}

// Only state 1 on deck 0 or deck 1 counts as playing; 2 and 3 do not. The running clock is enough
// alone, as the last row shows.
TEST_F(Transport, IsAnythingPlayingOverItsThreeInputs) {
    const struct {
        int deck0, deck1;
        bool clock, playing;
    } cases[] = {{0, 0, false, false}, {1, 0, false, true}, {0, 1, false, true},
                 {2, 2, false, false}, {3, 3, false, false}, {0, 0, true, true}};
    for (const auto& c : cases) {
        amp->slots[0].state = c.deck0;
        amp->slots[1].state = c.deck1;
        app.seq.ClockRunning = c.clock;
        EXPECT_EQ(IsAnythingPlaying(app), c.playing);
    }
    app.seq.ClockRunning = false;
}

// With no clock running there is nothing to pause, so IsPaused stays false. A deck already at 2
// stays there, where pause_resume would have started it again.
TEST_F(Transport, PauseAllNeverResumes) {
    app.media.SongKind = kKindMidi;
    PauseAllPlayback(app);
    EXPECT_FALSE(app.seq.peers.IsPaused);

    app.media.SongKind = kKindAudio;
    amp->slots[0].state = kPaused;
    PauseAllPlayback(app);
    EXPECT_EQ(Deck(0), kPaused);
    EXPECT_FALSE(app.seq.peers.IsPaused);
    amp->slots[0].state = kPlaying;
    PauseAllPlayback(app);
    EXPECT_EQ(Deck(0), kPaused);
    EXPECT_TRUE(app.seq.peers.IsPaused);
}

TEST_F(Transport, StopEndsTheClockAndHidesTheDesks) {
    app.media.SongKind = kKindMidi;
    app.seq.ClockRunning = true;
    win->tabletShown = true;
    vbkSTOP_Click(app);
    EXPECT_FALSE(ClockRunning(app.seq));
    EXPECT_FALSE(win->tabletShown);
    EXPECT_EQ(app.seq.SongPos.load(), 0.0);
}

}  // namespace
}  // namespace zv
