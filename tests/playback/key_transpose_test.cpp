// The loaded song's key a semitone at a time: a MIDI song through the
// sequencer (notes released, later notes raised, on the recording device),
// an audio or video song through the decks' pitch, the key label showing the
// value, and the limits at -12 and 12.

#include "playback/key_transpose.h"

#include "core/core_state.h"
#include "media/media_state.h"
#include "media/video/video_state.h"
#include "playback/playback_state.h"
#include "playback/tempo_key_state.h"
#include "sequencer/sequencer_state.h"
#include "tests/media/fake_audio_player.h"
#include "tests/sequencer/seq_fixture.h"
#include "tests/support/recording_transport_window.h"
#include "tests/video/recording_video.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace zv::key_transpose_test {

using test::Ev;

// The decks, noting whether playback was paused when the pitch changed.
class PitchDecks : public test::FakeAudioPlayer {
public:
    explicit PitchDecks(const App& app) : app_(app) {}
    std::vector<bool> pausedAtPitch;
    void SetPitch(int slot, float st) override {
        pausedAtPitch.push_back(app_.seq.peers.IsPaused);
        FakeAudioPlayer::SetPitch(slot, st);
    }
    void SetPitchSemitones(int slot, int st) override {
        pausedAtPitch.push_back(app_.seq.peers.IsPaused);
        FakeAudioPlayer::SetPitchSemitones(slot, st);
    }

private:
    const App& app_;
};

// The video object on the decks: its pause and resume are the deck's.
class DeckVideo : public videotest::RecordingVideoObject {
public:
    DeckVideo(videotest::Log& log, test::FakeAudioPlayer& decks) : RecordingVideoObject(log), decks_(decks) {}
    void Pause(int s) override {
        RecordingVideoObject::Pause(s);
        decks_.Pause(s);
    }
    void Resume(int s) override {
        RecordingVideoObject::Resume(s);
        decks_.Resume(s);
    }

private:
    test::FakeAudioPlayer& decks_;
};

class KeyTranspose : public test::SeqTest {
protected:
    void SetUp() override {
        SeqTest::SetUp();
        app.controls.window = window;
        app.media.Amp3dj = decks;
        app.media.SongKind = kKindMidi;
    }
    std::string Key() { return window->captions["labelTonalita"]; }

    std::shared_ptr<test::RecordingTransportWindow> window = std::make_shared<test::RecordingTransportWindow>(app);
    std::shared_ptr<PitchDecks> decks = std::make_shared<PitchDecks>(app);
};

TEST_F(KeyTranspose, AMidiSongReleasesItsNotesRaisesTheNextAndStopsAtTheLimit) {
    SetSong({{0, 0x90, 60, 100}, {1000, 0x90, 62, 100}, {2000, 0x80, 62, 0}, {3000, 0xB0, 7, 100}});
    StartAtZero();
    clock->fire(1);
    ASSERT_EQ(Msgs(), (std::vector<std::string>{"90 3C 64"}));
    rec.clear();

    TransposeUp(app);
    EXPECT_EQ(s.SongTranspose, 1);
    EXPECT_EQ(Key(), "1");
    EXPECT_FALSE(s.TickLock.load());
    clock->fire(100);
    // The held note is released before any later note, which sounds a
    // semitone higher.
    auto m = Msgs();
    ASSERT_GE(m.size(), 2u);
    EXPECT_EQ(m[0], "90 3C 00");
    EXPECT_EQ(m[1], "90 3F 64");

    for (int i = 0; i < 20; ++i) TransposeUp(app);
    EXPECT_EQ(s.SongTranspose, 12);
    EXPECT_EQ(Key(), "12");
    for (int i = 0; i < 30; ++i) TransposeDown(app);
    EXPECT_EQ(s.SongTranspose, -12);
    EXPECT_EQ(Key(), "-12");
    EXPECT_TRUE(decks->Texts("SetPitch").empty());   // no audio second track
}

TEST_F(KeyTranspose, AnAudioSecondTrackFollowsTheMidiKeyWithTheTuning) {
    SetSong({{0, 0x90, 60, 100}, {5000, 0x80, 60, 0}});
    s.peers.SecondTrackIsAudio = true;
    app.core.opt.AudioTuning = 25;
    TransposeDown(app);
    TransposeDown(app);
    EXPECT_EQ(decks->Texts("SetPitch"), (std::vector<std::string>{"SetPitch(17, -0.75)", "SetPitch(17, -1.75)"}));
    EXPECT_EQ(Key(), "-2");
}

TEST_F(KeyTranspose, AnAudioSongMovesTheDeckPitchAndLeavesTheMidiSide) {
    SetSong({{0, 0x90, 60, 100}, {5000, 0x80, 60, 0}});
    StartAtZero();
    clock->fire(1);
    rec.clear();
    app.media.SongKind = kKindAudio;
    app.media.CurrentDeck = 1;

    TransposeUp(app);
    EXPECT_EQ(app.media.AudioTranspose, 1);
    EXPECT_EQ(Key(), "1");
    EXPECT_EQ(decks->Texts("SetPitch"), (std::vector<std::string>{"SetPitchSemitones(1, 1)"}));
    // The sequencer's key and its sounding note are untouched.
    EXPECT_EQ(s.SongTranspose, 0);
    EXPECT_TRUE(Msgs().empty());
    EXPECT_EQ(s.outs.soundingCount(), 1);

    app.media.AudioTranspose = -12;
    decks->Clear();
    TransposeDown(app);
    EXPECT_EQ(app.media.AudioTranspose, -12);
    EXPECT_TRUE(decks->Texts("SetPitch").empty());
    EXPECT_EQ(Key(), "1");   // nothing shown at the limit
}

TEST_F(KeyTranspose, AVideoChangesKeyWhilePausedAndPlaysOn) {
    videotest::Log log;
    DeckVideo video(log, *decks);
    app.video.videoObject = &video;
    app.media.SongKind = kKindVideo;
    app.media.CurrentDeck = 0;
    decks->slots[0].path = "clip.mp4";
    decks->slots[0].state = 1;

    TransposeDown(app);
    EXPECT_EQ(app.media.AudioTranspose, -1);
    EXPECT_EQ(Key(), "-1");
    EXPECT_EQ(decks->pausedAtPitch, (std::vector<bool>{true}));
    EXPECT_EQ(log, (videotest::Log{"Pause 0", "Resume 0"}));
    EXPECT_FALSE(app.seq.peers.IsPaused);
    EXPECT_EQ(decks->slots[0].state, 1);
}

TEST_F(KeyTranspose, WithoutASongOfTheseKindsNothingChanges) {
    for (int kind : {kKindNone, kKindSheet, kKindYoutube}) {
        app.media.SongKind = kind;
        TransposeUp(app);
        TransposeDown(app);
        EXPECT_EQ(s.SongTranspose, 0) << kind;
        EXPECT_EQ(app.media.AudioTranspose, 0) << kind;
    }
    EXPECT_TRUE(window->captions.empty());
    EXPECT_TRUE(decks->Texts("SetPitch").empty());
}

}  // namespace zv::key_transpose_test
