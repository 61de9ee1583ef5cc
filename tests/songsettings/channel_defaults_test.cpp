// The neutral channel state, the drum maps and labels, and the lock mask.

#include "songsettings/channel_defaults.h"

#include "core/app.h"
#include "core/core_state.h"
#include "playback/mix_state.h"
#include "sequencer/sequencer_state.h"
#include "songsettings/songsettings_state.h"
#include "tests/support/recording_song_settings_view.h"

#include <gtest/gtest.h>

namespace zv::songset {
namespace {

// Every channel value the reset touches, moved away from neutral.
void Dirty(App& app) {
    // No dirty value equals the neutral one the tests expect, so a field that a reset skips shows
    // up. The settings for base volume, default port and master transpose are left alone here; a
    // test may set them before this call.
    SequencerState& s = app.seq;
    for (int ch = 1; ch <= 16; ++ch) {
        s.ChUserVolume[ch] = 33;
        s.ChPan[ch] = 1;
        s.ChReverb[ch] = 90;
        s.ChChorus[ch] = 91;
        s.ChCutoff[ch] = 2;
        s.ChTimbre[ch] = 3;
        s.ChAttack[ch] = 4;
        s.ChDecay[ch] = 5;
        s.ChRelease[ch] = 6;
        s.ChModDepth[ch] = 7;
        s.ChVelOffset[ch] = 8;
        s.ChModRate[ch] = 9;
        s.ChTranspose[ch] = 5;
        s.ChVolume[ch] = 10;
        s.ChannelPort[ch] = 7;
        s.ChProgramByUser[ch] = -1;
        s.ChPortByUser[ch] = -1;
        s.ChPanByUser[ch] = -1;
        s.ChReverbByUser[ch] = -1;
        s.ChChorusByUser[ch] = -1;
        s.ChNoTranspose[ch] = -1;
        s.ChMute[ch] = -1;
        s.ChVelScale[ch] = 0.5;
        // Program and banks are moved too, though the channel reset must leave them: the test
        // looks for these very values afterwards.
        s.ChProgram[ch] = 20;
        s.ChBankMsb[ch] = 3;
        s.ChBankLsb[ch] = 4;
    }
    for (std::size_t n = 0; n < 128; ++n) {
        s.DrumNoteMap[n] = 0;
        s.DrumNoteLevel[n] = 1;
        s.KitNoteMap[n] = 0;
        s.KitNoteLevel[n] = 1;
        s.KitNotePitch[n] = 1;
        s.KitNoteReverb[n] = 1;
        s.KitNoteChorus[n] = 1;
        s.KitNoteCutoff[n] = 1;
        s.KitNoteResonance[n] = 1;
    }
    s.TickFactor = 1.3;
    s.MidiMasterVolume = 40;
    s.SongTranspose = 7;
    // Both copies of the MIDI volume start at 60. After the reset the sequencer's copy must be 100
    // and the option still 60, which tells the two apart.
    app.core.opt.MidiVol = 60;
    app.seq.settings.MidiVol = 60;
    app.mix.MixRemainingMs = 12;
    app.songset.DrumEdits[1] = {36, 38, 90};
}

TEST(ResetChannelParameters, GivesEveryNeutralValue) {
    App app;
    // These four settings differ from the plain neutral values, so the reset has to read them:
    // volume 80, port 2, transpose -3 and mix time 4500 must turn up in the state.
    app.seq.settings.BaseMidiVol = 80;
    app.seq.settings.DefaultPort = 2;
    app.seq.settings.MasterTranspose = -3;
    app.core.opt.MixTimeMs = 4500;
    Dirty(app);
    test::RecordingSongSettingsView view(&app.seq);
    ResetChannelParameters(app, &view);

    const SequencerState& s = app.seq;
    for (int ch = 1; ch <= 16; ++ch) {
        SCOPED_TRACE(ch);
        EXPECT_EQ(s.ChUserVolume[ch], 80);
        EXPECT_EQ(s.ChPan[ch], 64);
        EXPECT_EQ(s.ChReverb[ch], 0);
        EXPECT_EQ(s.ChChorus[ch], 0);
        // These eight are controllers with a centre, so neutral is 64 for them, while reverb and
        // chorus are amounts and go to 0. The values are atomics, hence load() to put plain ints
        // into the list.
        for (int v : {s.ChCutoff[ch].load(), s.ChTimbre[ch].load(), s.ChAttack[ch].load(), s.ChDecay[ch].load(),
                      s.ChRelease[ch].load(), s.ChModDepth[ch].load(), s.ChVelOffset[ch].load(), s.ChModRate[ch].load()})
            EXPECT_EQ(v, 64);
        EXPECT_EQ(s.ChTranspose[ch], 0);
        EXPECT_EQ(s.ChVolume[ch], 127);
        EXPECT_EQ(s.ChannelPort[ch], 2);
        for (int f : {s.ChProgramByUser[ch].load(), s.ChPortByUser[ch].load(), s.ChPanByUser[ch].load(),
                      s.ChReverbByUser[ch].load(), s.ChChorusByUser[ch].load(), s.ChNoTranspose[ch].load(),
                      s.ChMute[ch].load()})
            EXPECT_EQ(f, 0);
        EXPECT_EQ(s.ChVelScale[ch], 1.0);
        // Not the reset's: programs and banks stay.
        EXPECT_EQ(s.ChProgram[ch], 20);
        EXPECT_EQ(s.ChBankMsb[ch], 3);
        EXPECT_EQ(s.ChBankLsb[ch], 4);
    }
    for (std::size_t n = 0; n < 128; ++n) {
        // The identity map sends every note to itself, and level 100 leaves its strength as it is.
        EXPECT_EQ(s.DrumNoteMap[n], n);
        EXPECT_EQ(s.DrumNoteLevel[n], 100);
        EXPECT_EQ(s.KitNoteMap[n], n);
        EXPECT_EQ(s.KitNoteLevel[n], 100);
    }
    EXPECT_EQ(s.TickFactor.load(), 1.0);
    EXPECT_EQ(s.MidiMasterVolume, 100);
    EXPECT_EQ(app.seq.settings.MidiVol, 100);
    EXPECT_EQ(app.core.opt.MidiVol, 60);  // the stored option is the performer's
    // The dirty 7 is replaced by the master transpose and not by 0, and the key label below shows
    // the same -3.
    EXPECT_EQ(s.SongTranspose, -3);
    EXPECT_EQ(app.mix.MixRemainingMs, 4500);
    EXPECT_EQ(app.songset.DrumEdits[1].Level, 90);  // the drum edits are the song's
    EXPECT_EQ(app.songset.DrumNoteNames[60].substr(0, 16), "(C 4) High Bongo");

    EXPECT_EQ(view.keyLabel, "-3");
    EXPECT_EQ(view.targetTempo, "120");
    EXPECT_EQ(view.midiVolume, 100);
    EXPECT_EQ(view.vbkMic, 0);
    EXPECT_FALSE(view.heldDuringCall);
}

TEST(ResetChannelParameters, KeepsLockedPortsAndSilencesAMix) {
    App app;
    // With the lock on, the ports keep their 7 from Dirty and the default port is not applied.
    app.core.derived.LockChannelPorts = true;
    // During a mix the velocity scale starts at 0.0 instead of 1.0, so the channels come up
    // silent.
    app.seq.peers.IsMixing = true;
    Dirty(app);
    // The view is optional: the state is reset in full without one.
    ResetChannelParameters(app, nullptr);
    for (int ch = 1; ch <= 16; ++ch) {
        EXPECT_EQ(app.seq.ChannelPort[ch], 7);
        EXPECT_EQ(app.seq.ChVelScale[ch], 0.0);
    }
}

TEST(ChannelDefaults, DrumEditsAndKitNotes) {
    std::array<DrumEditEntry, 13> e{};
    // Entry 0 is not a drum edit, as the entries count from 1. Its odd values show that the
    // defaults leave it alone.
    e[0] = {1, 2, 3};
    SetDefaultDrumEdit(e);
    EXPECT_EQ(e[0].Note, 1);
    EXPECT_EQ(e[0].Level, 3);
    const int notes[] = {35, 36, 37, 38, 39, 40, 42, 46, 49, 51, 54, 57};
    for (std::size_t i = 1; i <= 12; ++i) {
        EXPECT_EQ(e[i].Note, notes[i - 1]);
        EXPECT_EQ(e[i].Replacement, notes[i - 1]);
        EXPECT_EQ(e[i].Level, 100);
    }

    App app;
    Dirty(app);
    ResetDrumNoteParams(app.seq);
    for (std::size_t n = 0; n < 128; ++n) {
        const SequencerState& s = app.seq;
        EXPECT_EQ(s.KitNoteMap[n], n);
        EXPECT_EQ(s.KitNoteLevel[n], 100);
        // Pitch, cutoff and resonance are offsets around 64, while reverb and chorus are amounts
        // that start at 0.
        EXPECT_EQ(s.KitNotePitch[n], 64);
        EXPECT_EQ(s.KitNoteReverb[n], 0);
        EXPECT_EQ(s.KitNoteChorus[n], 0);
        EXPECT_EQ(s.KitNoteCutoff[n], 64);
        EXPECT_EQ(s.KitNoteResonance[n], 64);
    }
}

// Channel ch has the weight 2 to the power ch - 1, so 512 is channel 10. The weights are taken off
// rather than tested as bits: 65541 covers all sixteen, which sum to 65535, and leaves 6. A bit
// test would find just channels 1 and 3. A negative mask locks nothing and is left unchanged.
TEST(ChannelDefaults, LockMask) {
    struct Row {
        std::int32_t mask;
        std::vector<int> locked;
        std::int32_t left;
    } rows[] = {
        {512, {10}, 0}, {0, {}, 0}, {8, {4}, 0},
        {65535, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}, 0},
        {65541, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}, 6},
        {-1, {}, -1},
    };
    for (const Row& r : rows) {
        std::array<bool, 17> flags{};
        // The flags start out true, so the call must also clear the channels that are not locked.
        flags.fill(true);
        // MaskToFlags takes the weights off its argument and leaves the rest in it, so it gets a
        // copy and the row keeps its mask for the messages.
        std::int32_t m = r.mask;
        MaskToFlags(m, flags);
        EXPECT_EQ(m, r.left) << r.mask;
        for (int ch = 1; ch <= 16; ++ch)
            EXPECT_EQ(flags[static_cast<std::size_t>(ch)],
                      std::find(r.locked.begin(), r.locked.end(), ch) != r.locked.end())
                << r.mask << " ch " << ch;
    }
    std::array<bool, 17> f{};
    f[1] = true;
    EXPECT_EQ(FlagsToMask(f), 1);
    f = {};
    f[16] = true;
    EXPECT_EQ(FlagsToMask(f), 32768);
    f.fill(true);
    f[0] = true;  // entry 0 is no channel
    EXPECT_EQ(FlagsToMask(f), 65535);
}

// The octave is the note divided by 12, less one: 60 gives C 4 and 0 gives C -1. A note without a
// drum name has just its key in brackets, as 23 does.
TEST(DrumNoteNames, LabelsAreFixedFields) {
    struct Row {
        int note;
        const char* label;
    } rows[] = {
        {60, "(C 4) High Bongo"},      {0, "(C -1)"},
        {127, "(G 9)"},                {114, "(F# 8)* SnareBrushRim St"},
        {115, "(G 8)* SnareBrushLong St"}, {12, "(C 0)* KickOpen"},
        {23, "(B 0)"},                 {24, "(C 1)* HHEnh.Close"},
        {27, "(D# 1) High Q"},         {87, "(D# 6) Open Surdo"},
        {88, "(E 6)"},                 {96, "(C 7)* SnarePop 1"},
        {113, "(F 8)* SnareBrush St."}, {35, "(B 1) Kick Drum 2"},
    };
    SongSettingsState st;
    BuildDrumNoteNames(st);
    for (const Row& r : rows) {
        std::string want = r.label;
        // Padding with blanks to 24 keeps the columns aligned. The longest labels here, for notes
        // 114 and 115, fill the field exactly.
        want.resize(24, ' ');
        EXPECT_EQ(st.DrumNoteNames[static_cast<std::size_t>(r.note)], want) << r.note;
    }
    for (const std::string& l : st.DrumNoteNames) EXPECT_EQ(l.size(), 24u);
}

TEST(DrumNoteNames, ApplyThenRebuildRestoresIdentity) {
    App app;
    SetDefaultDrumEdit(app.songset.DrumEdits);
    // Entry 2 stood for note 36 by default and is given note 40 on the next line, so entry 1 alone
    // decides where 36 goes.
    app.songset.DrumEdits[1] = {36, 38, 90};
    app.songset.DrumEdits[2] = {40, 200, 90};   // replacement out of range: skipped
    app.songset.DrumEdits[3] = {60, 61, 0};     // level clamped to 1
    app.songset.DrumEdits[4] = {62, 62, 250};   // level clamped to 200
    ApplyDrumEditMap(app);
    EXPECT_EQ(app.seq.DrumNoteMap[36], 38);
    EXPECT_EQ(app.seq.DrumNoteLevel[36], 90);
    EXPECT_EQ(app.seq.DrumNoteMap[40], 40);
    EXPECT_EQ(app.seq.DrumNoteMap[60], 61);
    EXPECT_EQ(app.seq.DrumNoteLevel[60], 1);
    EXPECT_EQ(app.seq.DrumNoteLevel[62], 200);
    // Given the whole app, this call also puts the drum map back to identity and the levels to
    // 100, so edits have to be applied after the names are built or they are lost. The form used
    // in the test above gets just the song settings and cannot reach those tables.
    BuildDrumNoteNames(app);
    for (std::size_t n = 0; n < 128; ++n) {
        EXPECT_EQ(app.seq.DrumNoteMap[n], n);
        EXPECT_EQ(app.seq.DrumNoteLevel[n], 100);
    }
}

}  // namespace
}  // namespace zv::songset
