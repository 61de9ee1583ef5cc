/*
 * Checks what the mixer's channel controls send and store. Each test sets up the sequencer state
 * s, calls one of the control functions with the app, then compares the outgoing MIDI messages
 * from Msgs() and the per-channel tables. Channels are numbered 1 to 16 in calls and tables but 0
 * to 15 in status bytes, so channel 3 appears as B2, 92 or C2. Flags in the tables are -1 when set
 * and 0 when clear. The later tests build on a small timed song and check how a channel is brought
 * back to what that song asks for.
 */
#include "mixer/channel_manager.h"
#include "tests/mixer/mixer_panel_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace zv {
namespace channel_manager_test {

using test::Ev;
using V = std::vector<std::string>;

// Gives these tests their own suite name and is the base from which RestoreTest adds its song.
class ChannelManagerTest : public test::MixerPanelTest {};

// The position 33 is 21 in hexadecimal, so each expected message is channel 3's controller status,
// the slider's controller number and 21.
TEST_F(ChannelManagerTest, ControllerSlidersStoreSendAndMarkOnlyPanReverbAndChorusAsTheUsers) {
    const struct {
        ChannelSlider slider;
        const char* sent;
        // The table that must mark the channel as moved by the user; null where the slider has no
        // such flag to check.
        ChTable<std::int16_t>* flag;
    } cases[] = {
        {ChannelSlider::Pan, "B2 0A 21", &s.ChPanByUser},      {ChannelSlider::Reverb, "B2 5B 21", &s.ChReverbByUser},
        {ChannelSlider::Chorus, "B2 5D 21", &s.ChChorusByUser}, {ChannelSlider::Cutoff, "B2 4A 21", nullptr},
        {ChannelSlider::Timbre, "B2 47 21", nullptr},           {ChannelSlider::Attack, "B2 49 21", nullptr},
        {ChannelSlider::Release, "B2 48 21", nullptr},          {ChannelSlider::Decay, "B2 4B 21", nullptr},
        {ChannelSlider::Mod, "B2 4D 21", nullptr},              {ChannelSlider::ModRate, "B2 4C 21", nullptr},
    };
    for (const auto& c : cases) {
        // Without this, the messages of earlier sliders would still be in the list and the
        // comparison with a single message would fail.
        rec.clear();
        ChannelSliderValue(app, 3, c.slider, 33);
        EXPECT_EQ(Msgs(), V{c.sent}) << SliderSpec(c.slider).name;
        EXPECT_EQ(ChannelSliderPosition(app, 3, c.slider), 33) << SliderSpec(c.slider).name;
        if (c.flag) {
            EXPECT_EQ((*c.flag)[3], -1) << SliderSpec(c.slider).name;
        }
    }
    EXPECT_EQ(s.ChPanByUser[4], 0) << "another channel's flag stays";
}

// A missing reset value is different from a reset value of 0: Key has one and it is 0, while
// Reverb and Chorus have none, so a caller must test the result before dereferencing it.
TEST_F(ChannelManagerTest, ResetValuesAreBaseVolumeCentreAndZeroKeyAndReverbAndChorusHaveNone) {
    app.core.opt.BaseMidiVol = 75;
    EXPECT_EQ(ChannelSliderResetValue(app, ChannelSlider::Volume), 75);
    EXPECT_EQ(ChannelSliderResetValue(app, ChannelSlider::Pan), 64);
    EXPECT_EQ(ChannelSliderResetValue(app, ChannelSlider::Dyn), 64);
    EXPECT_EQ(ChannelSliderResetValue(app, ChannelSlider::Key), 0);
    EXPECT_FALSE(ChannelSliderResetValue(app, ChannelSlider::Reverb));
    EXPECT_FALSE(ChannelSliderResetValue(app, ChannelSlider::Chorus));
    // The pan reset is stored and sent as a user move.
    ChannelSliderValue(app, 3, ChannelSlider::Pan, *ChannelSliderResetValue(app, ChannelSlider::Pan));
    EXPECT_EQ(Msgs(), V{"B2 0A 40"});
    EXPECT_EQ(s.ChPanByUser[3], -1);
}

// The slider is a percentage of the song's own channel volume: 75 percent of 101 rounds to 76,
// which is 4C in the message.
TEST_F(ChannelManagerTest, VolumeSendsTheSequencersRoundedChannelVolume) {
    s.ChVolume[3] = 101;
    s.MidiMasterVolume = 100;
    ChannelSliderValue(app, 3, ChannelSlider::Volume, 75);
    // 0.75 × 101 = 75.75: rounded, where the page alone would truncate to 75.
    EXPECT_EQ(Msgs(), V{"B2 07 4C"});
    EXPECT_EQ(s.ChUserVolume[3], 75);
    rec.clear();
    // Zero is raised to 1, so this slider alone cannot store a volume of zero.
    ChannelSliderValue(app, 3, ChannelSlider::Volume, 0);
    EXPECT_EQ(s.ChUserVolume[3], 1) << "the slider's range is 1..100";
}

// The stored number is the raw slider position 74, not its distance of 10 from the centre 64.
TEST_F(ChannelManagerTest, DynSendsNothingAndOnlyStoresTheVelocityOffset) {
    ChannelSliderValue(app, 5, ChannelSlider::Dyn, 74);
    EXPECT_TRUE(Msgs().empty());
    EXPECT_EQ(s.ChVelOffset[5], 74);
}

// Order matters here: a note started under the old pitch must be released by its old number, since
// after the change a release would be computed for another note and the first would hang.
TEST_F(ChannelManagerTest, KeyReleasesTheChannelsSoundingNotesBeforeThePitchChanges) {
    // The release is the note-off mode's: note-offs, or the channel's sound off.
    const std::pair<int, const char*> modes[] = {{0, "92 3C 00"}, {1, "B2 78 00"}};
    // Mode 0 expects note 60 (3C) switched off by itself; mode 1 expects controller 78, All Sound
    // Off, for the channel. Adding the mode to the key makes the second pass a real change, from 5
    // to 6.
    for (auto [mode, release] : modes) {
        s.settings.NoteOffMode = mode;
        Sounding(3, 60);
        ChannelSliderValue(app, 3, ChannelSlider::Key, 5 + mode);
        const V m = Msgs();
        ASSERT_FALSE(m.empty()) << mode;
        EXPECT_EQ(m.front(), release) << mode;
        EXPECT_EQ(s.ChTranspose[3], 5 + mode);
        // The output's table of sounding notes takes the channel from 0 and the note shifted up by
        // 32, so channel 3 and note 60 are looked up as 2 and 92.
        EXPECT_FALSE(s.outs.sounding(2, 60 + 32)) << mode;
    }
    ChannelSliderValue(app, 3, ChannelSlider::Key, 40);
    EXPECT_EQ(s.ChTranspose[3], 12) << "bounded to the slider's range";
}

// The return value tells whether the channel is now muted. Muting sends one note-off for each
// sounding note, here 60 and 64, even though the note-off mode is left at its default; unmuting
// sends nothing, so the notes do not come back.
TEST_F(ChannelManagerTest, ChannelOnOffMutesWithItsNotesOffAndUnmutesSilently) {
    Sounding(3, 60);
    Sounding(3, 64);
    EXPECT_TRUE(ToggleChannelOn(app, 3));
    EXPECT_EQ(Msgs(), (V{"92 3C 00", "92 40 00"}));
    EXPECT_EQ(s.ChMute[3], -1);
    rec.clear();
    EXPECT_FALSE(ToggleChannelOn(app, 3));
    EXPECT_TRUE(Msgs().empty());
    EXPECT_EQ(s.ChMute[3], 0);
}

// Flipping the lock changes how later notes are pitched, so the sounding ones are released in
// either note-off mode's way before they can lose their match.
TEST_F(ChannelManagerTest, TransposeLockFlipsAndReleasesTheNotes) {
    Sounding(7, 50);
    ToggleNoTranspose(app, 7);
    EXPECT_EQ(s.ChNoTranspose[7], -1);
    ASSERT_FALSE(Msgs().empty());
    EXPECT_EQ(Msgs().front(), "B6 78 00") << "the default note-off mode sounds the channel off";
    EXPECT_FALSE(s.outs.sounding(6, 50 + 32));
    ToggleNoTranspose(app, 7);
    EXPECT_EQ(s.ChNoTranspose[7], 0);
}

// Channel 2 starts muted to show that leaving solo clears every mute and does not bring back the
// mutes from before it.
TEST_F(ChannelManagerTest, SoloTwiceMutesTheOthersThenUnmutesAllWhateverChannelIsSelected) {
    s.ChMute[2] = -1;
    SoloButton(app, panel, 5);
    for (int ch = 1; ch <= 16; ++ch) EXPECT_EQ(s.ChMute[ch], ch == 5 ? 0 : -1) << ch;
    EXPECT_TRUE(panel.SoloActive);
    // With the solo active, the button on another channel unmutes all.
    SoloButton(app, panel, 9);
    for (int ch = 1; ch <= 16; ++ch) EXPECT_EQ(s.ChMute[ch], 0) << ch;
    EXPECT_FALSE(panel.SoloActive);
}

// Adds a song whose events lie at 0, 4000 and 6000 with the position at 5000, so the first two
// groups count and the last does not. An event is its time, its status byte and its data bytes.
class RestoreTest : public ChannelManagerTest {
protected:
    void SetUp() override {
        ChannelManagerTest::SetUp();
        SetSong({{0, 0xB2, 0, 5},
                 {0, 0xB2, 32, 0},
                 {0, 0xC2, 0x18},
                 {0, 0xB2, 10, 0x20},
                 {0, 0xB2, 91, 0x28},
                 {0, 0xB3, 10, 0x11},  // another channel
                 {4000, 0xB2, 93, 0x10},
                 {4000, 0xB2, 7, 0x33},  // a controller the walk ignores
                 {6000, 0xC2, 0x30},
                 {6000, 0xB2, 10, 0x60}});
        s.SongPos = 5000.0;
        // These three give the restored volume: 75 percent of 127 is 95.25, sent as 95, or 5F, at
        // the head of kSettings.
        s.ChVolume[3] = 127;
        s.MidiMasterVolume = 100;
        app.core.opt.BaseMidiVol = 75;
    }
    // The volume comes first, then the seven sound controllers at their centre 64 (40), in the
    // order they are sent.
    const V kSettings{"B2 07 5F", "B2 47 40", "B2 4A 40", "B2 49 40", "B2 48 40", "B2 4B 40", "B2 4D 40", "B2 4C 40"};
};

// Bank select must come before the program change, because a synthesizer applies the bank only at
// the next program. The song's own volume event, 33, must not appear in this run of messages.
TEST_F(RestoreTest, SendsTheSongsChannelSetUpToThePositionThenTheResetsAndNothingBeyond) {
    s.ChProgramByUser[3] = -1;
    RestoreChannel(app, 3);
    V expected{"B2 00 05", "B2 20 00", "C2 18", "B2 0A 20", "B2 5B 28", "B2 5D 10"};
    expected.insert(expected.end(), kSettings.begin(), kSettings.end());
    const V m = Msgs();
    ASSERT_GE(m.size(), expected.size());
    // Only the beginning is compared, so further messages may follow; the loop below therefore
    // searches the whole list for events past the position.
    EXPECT_EQ(V(m.begin(), m.begin() + static_cast<long>(expected.size())), expected);
    for (const std::string& x : m) {
        EXPECT_NE(x, "C2 30") << "an event after the position went out";
        EXPECT_NE(x, "B2 0A 60") << "an event after the position went out";
    }
    EXPECT_EQ(s.ChProgram[3], 0x18);
    EXPECT_EQ(s.ChBankMsb[3], 5);
    EXPECT_EQ(s.ChPan[3], 0x20);
    EXPECT_EQ(s.ChChorus[3], 0x10);
    // The song's program has replaced the user's choice, so the mark set before the call is
    // cleared.
    EXPECT_EQ(s.ChProgramByUser[3], 0);
    EXPECT_EQ(s.ChUserVolume[3], 75);
    EXPECT_EQ(s.ChVelOffset[3], 64);
    EXPECT_EQ(s.ChTranspose[3], 0);
    EXPECT_EQ(std::count(m.begin(), m.end(), "B3 0A 11"), 0) << "another channel's event went out";
}

// The limit is inclusive: at 6000 the later program 30 and pan 60 replace the 18 and 20 from the
// start of the song.
TEST_F(RestoreTest, EventsExactlyAtThePositionAreApplied) {
    s.SongPos = 6000.0;
    RestoreChannel(app, 3);
    EXPECT_EQ(s.ChProgram[3], 0x30);
    EXPECT_EQ(s.ChPan[3], 0x60);
}

// The song asks for bank 5, but the locked 9 stays. The check looks at the first five characters,
// so any value sent to controller 0 would fail it.
TEST_F(RestoreTest, ALockedBankMsbIsNeitherSentNorStored) {
    s.ChBankLockMsb[3] = -1;
    s.ChBankMsb[3] = 9;
    RestoreChannel(app, 3);
    for (const std::string& x : Msgs()) EXPECT_NE(x.substr(0, 5), "B2 00") << x;
    EXPECT_EQ(s.ChBankMsb[3], 9);
}

// Restoring resets the transpose lock, unlike the mute and the three user flags, which keep their
// values.
TEST_F(RestoreTest, MuteAndThePanReverbAndChorusFlagsSurvive) {
    s.ChMute[3] = -1;
    s.ChPanByUser[3] = -1;
    s.ChReverbByUser[3] = -1;
    s.ChChorusByUser[3] = -1;
    s.ChNoTranspose[3] = -1;
    RestoreChannel(app, 3);
    EXPECT_EQ(s.ChMute[3], -1);
    EXPECT_EQ(s.ChPanByUser[3], -1);
    EXPECT_EQ(s.ChReverbByUser[3], -1);
    EXPECT_EQ(s.ChChorusByUser[3], -1);
    EXPECT_EQ(s.ChNoTranspose[3], 0);
}

TEST_F(RestoreTest, DrumEffectsOfChannel10AreStoredButNotSentWithTheSynthesizersDrumMode) {
    SetSong({{0, 0xB9, 91, 0x28}, {0, 0xB9, 93, 0x18}});
    s.SongPos = 0.0;
    s.settings.UseZseSynth = true;
    s.settings.DrumEffectMode = 1;
    // The test keeps its own pointer so that it can read the recorded calls after the sequencer
    // has been given the synthesizer.
    auto synth = std::make_shared<test::NullSynth>();
    s.synth = synth;
    RestoreChannel(app, 10);
    EXPECT_EQ(s.ChReverb[10], 0x28);
    EXPECT_EQ(s.ChChorus[10], 0x18);
    // The text is searched anywhere in each call, so the check does not depend on what the
    // recorder writes around the message.
    for (const std::string& c : synth->calls) {
        EXPECT_EQ(c.find("B9 5B"), std::string::npos) << c;
        EXPECT_EQ(c.find("B9 5D"), std::string::npos) << c;
    }
}

TEST_F(RestoreTest, WithNoSongOnlyTheResetsGoOut) {
    // A zero count alone makes the song empty, although the events from SetUp are not removed
    // here; the walk must go by the count.
    song.EvCount = 0;
    RestoreChannel(app, 3);
    const V m = Msgs();
    ASSERT_GE(m.size(), kSettings.size());
    EXPECT_EQ(V(m.begin(), m.begin() + static_cast<long>(kSettings.size())), kSettings);
}

}  // namespace channel_manager_test
}  // namespace zv
