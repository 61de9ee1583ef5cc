// Channel set-up of the outputs, mute presets and the small utilities.

#include "tests/sequencer/seq_fixture.h"

namespace zv::test {
namespace {

class Setup : public SeqTest {};

// Each listed program gets the nearest kit at or below it: 9 falls to 8, 31 to 25, 52 to 48 and
// 126 to 56. Values above 127, among them the 254 that stands for no program, give kit 0.
TEST_F(Setup, DrumKitByProgram) {
    const std::pair<int, int> rows[] = {{9, 8},   {16, 16}, {24, 24}, {31, 25}, {126, 56},
                                        {127, 127}, {200, 0}, {254, 0}, {52, 48}, {40, 40}};
    for (auto [p, kit] : rows) EXPECT_EQ(SelectDrumKit(p), kit) << p;
}

TEST_F(Setup, LockedBanksOnlyForLockedChannels) {
    ApplyLockedBanks(s);
    EXPECT_TRUE(Msgs().empty());
    // Flags use -1 for on. Just the LSB is locked, so controller 20 goes out without a bank MSB,
    // and the locked value is also copied into the channel's current bank.
    s.ChBankLockLsb[3] = -1;
    s.ChBankLockLsbValue[3] = 2;
    ApplyLockedBanks(s);
    EXPECT_EQ(Msgs(), (std::vector<std::string>{"B2 20 02"}));
    EXPECT_EQ(s.ChBankLsb[3], 2);
}

TEST_F(Setup, SeekWithDrumKitsSelectsKitZeroForNoProgram) {
    SetSong({{0, 0x90, 60, 100}, {9000, 0x80, 60, 0}});
    s.settings.XlightDrm = true;
    // 254 means no program was chosen. With drum kits on, channel 10 still gets kit 0, with both
    // bank halves ahead of the program change, since a bank select takes effect at the next
    // program change.
    s.ChProgram[10] = 254;
    SeekToTick(s, song, 100, true);
    auto m = Msgs();
    auto at = std::find(m.begin(), m.end(), "B9 00 00");
    ASSERT_NE(at, m.end());
    EXPECT_EQ(*(at + 1), "B9 20 00");
    EXPECT_EQ(*(at + 2), "C9 00");
}

// Fifteen messages, because channel 3 has volume 0 and is left out. Channel 1 shows that the user
// volume is applied: 127 at 75% is 95.25, sent as 95 (5F). One pause follows the whole batch, not
// one per channel.
TEST_F(Setup, ChannelVolumesSkipSilentChannelsThenPause) {
    s.ChUserVolume[1] = 75;
    s.ChVolume[3] = 0;
    wait->waits.clear();
    SendChannelVolumes(app);
    auto m = Msgs();
    EXPECT_EQ(m.size(), 15u);
    EXPECT_EQ(m[0], "B0 07 5F");
    EXPECT_EQ(wait->waits, (std::vector<int>{5}));
}

// Untouched channels send nothing at all. The second half gives channel 2 a distinct value per
// setting, so the expected list fixes both the order and which controller carries which value.
TEST_F(Setup, InitialControllersOrderAndNeutralValues) {
    SendInitialControllers(app);
    EXPECT_TRUE(Msgs().empty());

    rec.clear();
    s.ChPanByUser[2] = -1;
    s.ChPan[2] = 30;
    s.ChReverbByUser[2] = -1;
    s.ChReverb[2] = 40;
    s.ChChorusByUser[2] = -1;
    s.ChChorus[2] = 10;
    s.ChProgramByUser[2] = -1;
    s.ChProgram[2] = 5;
    s.ChBankMsb[2] = 1;
    s.ChTimbre[2] = 63;
    s.ChCutoff[2] = 65;
    // 64 is the neutral value and is not sent, so no attack message appears in the list, while 63
    // and 65 beside it do go out.
    s.ChAttack[2] = 64;
    s.ChRelease[2] = 1;
    s.ChDecay[2] = 2;
    s.ChModDepth[2] = 3;
    s.ChModRate[2] = 4;
    SendInitialControllers(app);
    EXPECT_EQ(Msgs(), (std::vector<std::string>{"B1 0A 1E", "B1 5B 28", "B1 5D 0A", "B1 00 01", "B1 20 00",
                                                 "C1 05", "B1 47 3F", "B1 4A 41", "B1 48 01", "B1 4B 02",
                                                 "B1 4D 03", "B1 4C 04"}));
}

// Sixteen channels times two messages, sustain off (40) and reset controllers (79), make 32, with
// two pauses of 5. With the reset switched on, its SysEx is added as the 33rd and last message.
TEST_F(Setup, ChannelSetupWithoutResetSendsThirtyTwoMessages) {
    s.settings.ResetGsBeforeSong = false;
    wait->waits.clear();
    SendChannelSetup(app);
    EXPECT_EQ(Msgs().size(), 32u);
    EXPECT_EQ(Msgs()[0], "B0 40 00");
    EXPECT_EQ(Msgs()[1], "B0 79 00");
    EXPECT_EQ(wait->waits, (std::vector<int>{5, 5}));

    rec.clear();
    s.settings.ResetGsBeforeSong = true;
    SendChannelSetup(app);
    EXPECT_EQ(Msgs().size(), 33u);
    EXPECT_EQ(Msgs().back(), "F0 41 10 42 12 40 00 7F 00 41 F7");
}

// A percentage maps to a 14-bit value centred on 8192: 50 gives 8192 + 4096 = 12288. 100 would
// reach 16384, one more than 14 bits hold, and is capped at 16383.
TEST_F(Setup, FineTuningValue) {
    EXPECT_EQ(FineTuningValue(100), 16383);
    EXPECT_EQ(FineTuningValue(50), 12288);
    EXPECT_EQ(FineTuningValue(0), 8192);
    EXPECT_EQ(FineTuningValue(-100), 0);
}

TEST_F(Setup, MuteLists) {
    {
        auto lock = s.outs.lock();
        // Row 3 is channel 4, and 92 is note 60 stored 32 up. Muting channel 4 must release this
        // note, while the empty list must leave it sounding.
        s.outs.markLocked(3, 60 + 32, true);
    }
    ApplyMuteList(s, "");
    for (int ch = 1; ch <= 16; ++ch) EXPECT_EQ(s.ChMute[ch], 0);
    EXPECT_TRUE(Msgs().empty());

    hooks->clearCalls();
    ApplyMuteList(s, "4");
    EXPECT_EQ(s.ChMute[4], -1);
    EXPECT_EQ(Msgs(), (std::vector<std::string>{"93 3C 00"}));
    bool mic = false;
    for (auto& c : hooks->calls()) mic |= c.name == "vbkMic" && c.arg == "1";
    EXPECT_TRUE(mic);

    // A list replaces the earlier one instead of adding to it, so channel 4 is open again. The
    // order of the numbers does not matter.
    ApplyMuteList(s, "10,2");
    for (int ch = 1; ch <= 16; ++ch) EXPECT_EQ(s.ChMute[ch] != 0, ch == 2 || ch == 10) << ch;

    hooks->clearCalls();
    // The same text through ParseCommaList reports to the vbkMic2 control instead of vbkMic.
    ParseCommaList(s, "4");
    ASSERT_FALSE(hooks->calls().empty());
    EXPECT_EQ(hooks->calls().back().name, "vbkMic2");
    EXPECT_EQ(hooks->calls().back().arg, "1");
}

// The reset puts the window's mix controls where the defaults left the
// values: the master fader back at 100 with the volume in force, the melody
// button up and the key label on the reset key.
TEST_F(Setup, ChannelResetPutsTheMasterFaderAndLabelsBack) {
    s.MidiMasterVolume = 40;
    // The label is compared with the key in force after the reset, so the 3 set here must not
    // survive on one side alone. The order of the three calls is checked too.
    s.SongTranspose = 3;
    hooks->clearCalls();
    ResetChannelParameters(app);
    EXPECT_EQ(s.MidiMasterVolume, 100);
    std::vector<std::string> shown;
    for (auto& c : hooks->calls())
        if (c.name == "vbkMic" || c.name == "SliderMidiVol" || c.name == "labelTonalita")
            shown.push_back(c.name + "=" + c.arg);
    EXPECT_EQ(shown, (std::vector<std::string>{"vbkMic=0", "SliderMidiVol=100",
                                               "labelTonalita=" + std::to_string(s.SongTranspose.load())}));
}

TEST_F(Setup, SoloPresets) {
    SoloChannel4Preset(s);
    for (int ch = 1; ch <= 16; ++ch) EXPECT_EQ(s.ChMute[ch] != 0, ch != 4) << ch;
    // Presets run one after another on the same state, so each must open its own channels as well
    // as mute the rest: channel 4, left open above, has to close here.
    SoloChannel2Preset(s);
    for (int ch = 1; ch <= 16; ++ch) EXPECT_EQ(s.ChMute[ch] != 0, ch != 2 && ch != 10) << ch;
    SoloDrumsPreset(s);
    for (int ch = 1; ch <= 16; ++ch) EXPECT_EQ(s.ChMute[ch] != 0, ch != 10) << ch;
}

// The start falls on the last four-beat bar line at or before the position: 4200 lies after beat 8
// (4000) and before beat 12 (6000), so 4000 is used. Position 0 gives 0, not the 1 held in entry
// 0.
TEST_F(Setup, DrummerStartAndTempo) {
    for (int b = 1; b <= 40; ++b) song.BeatTimes[b] = b * 500;
    song.BeatTimes[0] = 1;
    EXPECT_EQ(DrummerSyncStartTick(s, song, 4200), 4000);   // bar 3 starts at beat 8
    EXPECT_EQ(DrummerSyncStartTick(s, song, 99000), 16000); // no further than beat 32
    EXPECT_EQ(DrummerSyncStartTick(s, song, 0), 0);
    // The table ends with 0 after the song's last beat.
    for (int b = 9; b <= 40; ++b) song.BeatTimes[b] = 0;
    EXPECT_EQ(DrummerSyncStartTick(s, song, 99000), 4000);

    // The factor is drummer tempo over song tempo, 100 / 120 = 0.8333, and the 10 passed in is
    // scaled by it to 8.333.
    s.CurrentBpm = 120;
    s.peers.DrummerTempo = 100;
    ApplyDrummerTempo(s, 10);
    EXPECT_NEAR(s.TickFactor.load(), 0.833333, 1e-5);
    EXPECT_NEAR(s.TicksPerPeriod.load(), 8.33333, 1e-4);
}

TEST_F(Setup, ProgramNoneIsNeverSent) {
    SetSong({{0, 0x90, 60, 100}, {9000, 0x80, 60, 0}});
    SeekToTick(s, song, 100, true);
    // Messages are hex text, so a first letter C marks a program change on any channel. The song
    // holds none, and the seek must not send the 254 placeholder.
    for (auto& m : Msgs()) EXPECT_NE(m[0], 'C') << m;
}

}  // namespace
}  // namespace zv::test
