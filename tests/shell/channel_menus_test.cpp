// The channel pop-up, the device menu and the sounds menu on recording MIDI
// devices: what each choice sends, in order, and what it records.

#include "shell/channel_menus.h"
#include "mixer/mixer_state.h"
#include "shell/shell_state.h"
#include "tests/sequencer/seq_fixture.h"

namespace zv::test {
namespace channel_menus {

using Bytes = std::vector<std::string>;

// Every channel starts on port 0 with channel 5 selected, so a message on another port proves that
// routing changed. State arrays count channels from 1, while the low half of a status byte counts
// from 0: channel 5 therefore sends 94, B4 and C4.
class ChannelMenus : public SeqTest {
protected:
    void SetUp() override {
        Build(3);
        RegisterChannelMenuCommands(app);
        app.mixer.SelectedChannel = 5;
        for (int ch = 1; ch <= 16; ++ch) s.ChannelPort[ch] = 0;
    }
    // A note left sounding on a channel, as the tick leaves it.
    void Sounding(int channel, int note) {
        SendNoteMarked(s, 0x90 + channel - 1, note, 100, channel - 1, note + 32, true);
    }
    // Gives all seven shaping values of a channel one known value; 64 appears as 40 in the
    // expected bytes.
    void Shaping(int c, int v) {
        for (auto* t : {&s.ChTimbre, &s.ChCutoff, &s.ChAttack, &s.ChRelease, &s.ChDecay, &s.ChModDepth, &s.ChModRate})
            (*t)[c] = v;
    }
};

// Notes must end before the silencing messages go out, and those go out once per channel after all
// the muting, not once per muted channel.
TEST_F(ChannelMenus, SoloEndsTheChannelsNotesMutesTheOthersAndSilencesOnceLast) {
    s.settings.NoteOffMode = 1;
    Sounding(5, 60);
    Sounding(6, 64);
    // Drops the two note-ons, so the comparison below sees only what the command sends.
    rec.clear();
    ASSERT_TRUE(app.shell.commands.RunItem("PopSolo"));
    // With NoteOffMode 1 a note ends as a note-on of velocity 0: note 60 is 3C and note 64 is 40.
    // The soloed channel's own note ends too.
    Bytes want = {"94 3C 00", "95 40 00"};
    for (int ch = 0; ch < 16; ++ch) want.push_back(platform::MidiRecorder::Hex(
        std::vector<std::uint8_t>{static_cast<std::uint8_t>(0xB0 + ch), 0x78, 0x00}.data(), 3));
    EXPECT_EQ(Msgs(), want);
    // -1 means muted and 0 means heard.
    for (int ch = 1; ch <= 16; ++ch) EXPECT_EQ(s.ChMute[ch], ch == 5 ? 0 : -1) << ch;

    ASSERT_TRUE(app.shell.commands.RunItem("PopALL"));
    for (int ch = 1; ch <= 16; ++ch) EXPECT_EQ(s.ChMute[ch], 0) << ch;
}

TEST_F(ChannelMenus, DeviceItemsRouteToTheDeviceBeforeThemAndReleaseTheOldPortFirst) {
    s.settings.NoteOffMode = 1;
    s.settings.DefaultPort = 2;
    struct Case {
        const char* item;
        // An item's number is one above its port, so DeviceNo(1) stores 0. A chosen device is
        // marked -1 in ChPortByUser, the default device 0.
        int port, byUser;
    } cases[] = {{"DeviceNo(1)", 0, -1}, {"DeviceNo(2)", 1, -1}, {"DeviceNo(32)", 31, -1}, {"Defaultdevice", 2, 0}};
    for (const Case& c : cases) {
        // Each case starts again from port 1, because the case before it has moved the channel.
        // DeviceNo(2) picks that same port and still has to release it.
        s.ChannelPort[5] = 1;
        s.ChPortByUser[5] = 0;
        Sounding(5, 60);
        rec.clear();
        ASSERT_TRUE(app.shell.commands.RunItem(c.item)) << c.item;
        // The old port's notes end there, before the channel moves.
        EXPECT_EQ(rec.messagesTo(1), Bytes{"B4 78 00"}) << c.item;
        EXPECT_EQ(s.ChannelPort[5], c.port) << c.item;
        EXPECT_EQ(s.ChPortByUser[5], c.byUser) << c.item;
    }
}

TEST_F(ChannelMenus, ABankSoundSendsBankProgramAndShapingInOrder) {
    // The seven controllers after the program change follow the order in which Shaping lists its
    // fields.
    Shaping(5, 64);
    // A bank other than 0 is stored first, so the zeros expected afterwards must come from the
    // command. Bank select has to precede the program change, since a MIDI receiver applies the
    // bank only when the program arrives.
    s.ChProgram[5] = 0;
    s.ChBankMsb[5] = 3;
    s.ChBankLsb[5] = 4;
    ASSERT_TRUE(app.shell.commands.RunItem("BankSound(2)"));
    EXPECT_EQ(rec.messagesTo(0), (Bytes{"B4 00 00", "B4 20 00", "C4 02", "B4 47 40", "B4 4A 40", "B4 49 40",
                                        "B4 48 40", "B4 4B 40", "B4 4D 40", "B4 4C 40"}));
    EXPECT_EQ(s.ChProgram[5], 2);
    EXPECT_EQ(s.ChBankMsb[5], 0);
    EXPECT_EQ(s.ChBankLsb[5], 0);
}

TEST_F(ChannelMenus, SoundChoicesOnAClosedPortSendAndStoreNothingButAUserProgram) {
    s.outs.close(1);
    s.ChannelPort[5] = 1;
    s.settings.UseZseSynth = false;
    s.ChProgram[5] = 7;
    s.ChBankMsb[5] = 3;
    s.ChBankLsb[5] = 4;
    rec.clear();
    // An open port would have made this program 40 + 2 = 42; the stored 7 has to survive.
    app.mixer.SoundFamilyOffset = 40;
    BankSound(app, 2);
    ChooseExtraVoice(app, {"Strings", 50, 8, 1});
    EXPECT_TRUE(Msgs().empty());
    EXPECT_EQ(s.ChProgram[5], 7);
    EXPECT_EQ(s.ChBankMsb[5], 3);
    EXPECT_EQ(s.ChBankLsb[5], 4);

    // A user program is the channel's all the same.
    app.mixer.SoundFamilyOffset = 128;
    app.shell.menus.PianoSoundPick = -1;
    BankSound(app, 2);
    EXPECT_EQ(s.ChProgram[5], 130);
    EXPECT_EQ(app.shell.menus.PianoSoundPick, 0);  // the piano's choice is served once
    EXPECT_TRUE(Msgs().empty());
}

TEST_F(ChannelMenus, TheDigitalPianosPickIsClearedAfterItsSound) {
    app.shell.menus.PianoSoundPick = -1;
    BankSound(app, 0);
    EXPECT_EQ(app.shell.menus.PianoSoundPick, 0);
    // Ten messages: two for the bank, one program change and seven shaping controllers.
    EXPECT_EQ(rec.messagesTo(0).size(), 10u);
}

TEST_F(ChannelMenus, ExtraVoicesComeFromTheButtonsFamilyOrFamilyZeroOnDrums) {
    struct Case {
        // A family spans eight programs and counts from 1, so offset 40 gives 40 / 8 + 1 = 6.
        // Channel 10 gives 0 whatever the offset.
        int channel, offset, family;
    } cases[] = {{5, 0, 1}, {5, 40, 6}, {5, 120, 16}, {10, 40, 0}, {10, 0, 0}};
    for (const Case& c : cases) EXPECT_EQ(ExtraVoiceFamily(c.channel, c.offset), c.family) << c.channel << "/" << c.offset;

    app.mixer.SelectedChannel = 10;
    s.ChannelPort[10] = 0;
    Shaping(10, 64);
    // The fields after the name are program, bank MSB and bank LSB: 40 is sent as 28, 120 as 78
    // and 2 as 02.
    ChooseExtraVoice(app, {"Brush Kit", 40, 120, 2});
    EXPECT_EQ(rec.messagesTo(0), (Bytes{"B9 00 78", "B9 20 02", "C9 28", "B9 47 40", "B9 4A 40", "B9 49 40",
                                        "B9 48 40", "B9 4B 40", "B9 4D 40", "B9 4C 40"}));
    EXPECT_EQ(s.ChProgram[10], 40);
    EXPECT_EQ(s.ChBankMsb[10], 120);
    EXPECT_EQ(s.ChBankLsb[10], 2);
}

TEST_F(ChannelMenus, TheBankInfoSwitchFlipsWithItsCheckMark) {
    PopSuoundBankInfo(app);
    EXPECT_TRUE(app.shell.menus.ShowSoundBankInfo);
    EXPECT_TRUE(app.shell.menuItems["PopSuoundBankInfo"].checked);
    PopSuoundBankInfo(app);
    EXPECT_FALSE(app.shell.menus.ShowSoundBankInfo);
    EXPECT_FALSE(app.shell.menuItems["PopSuoundBankInfo"].checked);
}

}  // namespace channel_menus
}  // namespace zv::test
