/*
 * Checks how a stored program number becomes what the mixer panel shows and what goes out to the
 * synthesizer. Programs are stored from 0 and grouped in families of eight, with the user families
 * starting at program 128. The caption, label and menu functions turn that number into text,
 * taking names from the instrument table or, on channel 10, from the kit table. The program box
 * goes the other way: its three texts are parsed, bounded and sent as bank and program, and OK
 * also stores them while the test button leaves the stored program alone.
 */
#include "mixer/family.h"
#include "mixer/mixer_state.h"
#include "tests/mixer/mixer_panel_fixture.h"

#include <gtest/gtest.h>

namespace zv {
namespace family_test {

using V = std::vector<std::string>;

class FamilyTest : public test::MixerPanelTest {
protected:
    std::vector<std::string> instruments = Table("INSTR");
    std::vector<std::string> kits = Table("KIT");

    // Each name carries its own index, so an expected "INSTR16" proves which entry was read.
    static std::vector<std::string> Table(const std::string& prefix) {
        std::vector<std::string> t(258);
        for (int i = 0; i < 258; ++i) t[static_cast<std::size_t>(i)] = prefix + std::to_string(i);
        return t;
    }
};

TEST(FamilyCaptions, NormalAndDrumKindsWithUserFamiliesOnBoth) {
    // An empty optional means that there is no such family or kind, which differs from "-", the
    // caption of a drum button without a family name. The user families 16 to 27 have the same
    // captions for both kinds.
    const struct {
        int kind, f;
        std::optional<std::string> caption;
    } cases[] = {
        {0, 0, "Piano"},   {0, 15, "Pure Efx"}, {0, 16, "USER 1"},    {0, 27, "USER 12"}, {1, 0, "Std. Kit"},
        {1, 7, "Sfx Kit"}, {1, 8, "-"},         {1, 15, "-"},         {1, 16, "USER 1"},  {2, 0, std::nullopt},
        {-1, 3, std::nullopt}, {0, 28, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(FamilyCaption(c.kind, c.f), c.caption) << c.kind << "," << c.f;
}

TEST(FamilyCaptions, TheHighlightFollowsTheStoredProgram) {
    // The family is the program divided by eight, so 223 is the last of family 27 and 224 belongs
    // to none. The negative case matters because -3 / 8 is 0 in C++ and would light Piano without
    // a check of its own.
    const std::pair<int, int> cases[] = {{0, 0}, {7, 0}, {8, 1}, {127, 15}, {128, 16}, {223, 27},
                                         {224, -1}, {254, -1}, {-3, -1}};
    for (auto [program, family] : cases) EXPECT_EQ(HighlightedFamily(program), family) << program;
}

TEST(ProgramLabels, ProgramBankAndKindAsThePanelShowsThem) {
    // The last argument adds one to the program for display, so 5 reads as 6. The 255 that stands
    // for "Empty" is tested on the stored value, before that step, and so 254 can show as "255".
    EXPECT_EQ(ProgramLabel(5, 0, 0, true), "6 , 0 ,0");
    EXPECT_EQ(ProgramLabel(5, 8, 1, false), "5 , 8 ,1");
    EXPECT_EQ(ProgramLabel(255, 0, 0, true), "Empty");
    EXPECT_EQ(ProgramLabel(254, 0, 0, true), "255 , 0 ,0") << "no program yet still shows as a number";
    const struct {
        int channel, program;
        const char* kind;
    } kinds[] = {{10, 130, "USER KIT"}, {10, 5, "Drum Kit"}, {3, 5, "Normal Channel"}, {3, 254, "Normal Channel"}};
    // On a normal channel this label ignores the program, even 254; the user sound is told apart
    // by DeviceAndSoundKind instead.
    for (const auto& k : kinds) EXPECT_EQ(KindLabel(k.channel, k.program), k.kind) << k.channel << "," << k.program;
}

TEST_F(FamilyTest, SoundKindHidesTheUserSoundsSlidersAndTheSynthesizersModulation) {
    const struct {
        int channel, program;
        bool synth;
        std::optional<std::string> kind;
        bool env, mod, dyn, deviceEnabled;
    } cases[] = {
        {3, 254, false, "USER SOUND", false, false, false, true},
        {3, 127, false, std::nullopt, true, true, true, true},
        {10, 130, false, "USER KIT", true, true, true, true},
        {10, 5, false, std::nullopt, true, true, true, true},
        {3, 5, true, std::nullopt, true, false, true, false},
    };
    for (const auto& c : cases) {
        s.ChProgram[c.channel] = c.program;
        s.settings.UseZseSynth = c.synth;
        const SoundKindView v = DeviceAndSoundKind(app, c.channel);
        EXPECT_EQ(v.kind, c.kind) << c.channel << "," << c.program;
        EXPECT_EQ(v.envelopeShown, c.env) << c.channel << "," << c.program;
        EXPECT_EQ(v.modShown, c.mod) << c.channel << "," << c.program;
        EXPECT_EQ(v.dynShown, c.dyn) << c.channel << "," << c.program;
        EXPECT_EQ(v.deviceEnabled, c.deviceEnabled) << c.channel << "," << c.program;
        if (c.synth) {
            EXPECT_EQ(v.deviceText, "Zavora Synth Engine");
        }
    }
}

TEST_F(FamilyTest, DeviceLabelNamesThePortAndKeepsANumberWithNoDevice) {
    // Ports are stored from 0 and shown from 1. Port 6 has no device behind it, so the number
    // stays and a question mark takes the name's place.
    s.ChannelPort[3] = 0;
    EXPECT_EQ(DeviceLabelText(app, 3), "1: Dev0");
    s.ChannelPort[3] = 6;
    EXPECT_EQ(DeviceLabelText(app, 3), "7: ?");
}

TEST_F(FamilyTest, FamilyMenuListsTheFamilysEightNamesAndKitsOnChannel10) {
    // Family 2 starts at 2 * 8 = 16 and ends at 23. The call also leaves that start in
    // SoundFamilyOffset, so building the captions is not free of side effects.
    const auto normal = FamilyMenuCaptions(app, 3, 2, instruments, kits);
    EXPECT_EQ(normal[0], "INSTR16");
    EXPECT_EQ(normal[7], "INSTR23");
    EXPECT_EQ(app.mixer.SoundFamilyOffset, 16);
    // The "-" buttons of channel 10 still list kits 64..127.
    const auto drums = FamilyMenuCaptions(app, 10, 8, instruments, kits);
    EXPECT_EQ(drums[0], "KIT64");
    const auto user = FamilyMenuCaptions(app, 3, 16, instruments, kits);
    EXPECT_EQ(user[0], "INSTR128");
}

TEST_F(FamilyTest, ClosingTheMenuWithoutAChoiceStillMarksTheProgramTheUsers) {
    s.ChProgram[3] = 5;
    s.ChProgramByUser[3] = 0;
    // Asking for the name also sets the user flag, though no program was chosen and no message
    // goes out.
    EXPECT_EQ(AfterFamilyMenu(app, 3, instruments, kits), "INSTR5");
    EXPECT_EQ(s.ChProgramByUser[3], -1);
    EXPECT_TRUE(Msgs().empty());
    s.ChBankMsb[3] = 8;
    EXPECT_EQ(AfterFamilyMenu(app, 3, instruments, kits), "*_empty") << "a bank names an extra voice";
    s.ChProgram[10] = 0;
    EXPECT_EQ(AfterFamilyMenu(app, 10, instruments, kits), "KIT0");
}

TEST_F(FamilyTest, OkSendsBankAndProgramFromTheBoundedBoxes) {
    const struct {
        bool from1;
        ProgramBoxTexts box;
        V sent;
        int program;
    } cases[] = {
        {true, {"0", "1", "2"}, {"B2 00 01", "B2 20 02", "C2 00"}, 0},
        {true, {"200", "abc", "300"}, {"B2 00 00", "B2 20 7F", "C2 7F"}, 127},
        {false, {"200", "0", "0"}, {"B2 00 00", "B2 20 00", "C2 7F"}, 127},
        {false, {"-5", "12ab", "0"}, {"B2 00 0C", "B2 20 00", "C2 00"}, 0},
    };
    for (const auto& c : cases) {
        rec.clear();
        app.core.opt.PCfrom1 = c.from1;
        s.ChProgramByUser[3] = 0;
        ApplyProgramBox(app, 3, c.box);
        // The bank bytes must precede the program change, since a synthesizer applies a bank
        // select with the next program change.
        EXPECT_EQ(Msgs(), c.sent) << c.box.pc;
        EXPECT_EQ(s.ChProgram[3], c.program) << c.box.pc;
        EXPECT_EQ(s.ChProgramByUser[3], -1);
    }
    EXPECT_EQ(s.ChBankMsb[3], 12);
}

TEST_F(FamilyTest, ProgramTestSoundsTheBoxesWithoutStoringThem) {
    app.core.opt.PCfrom1 = true;
    s.ChProgram[5] = 40;
    ProgramBoxTestDown(app, 5, {"6", "0", "0"});
    ProgramBoxTestUp(app, 5);
    // Box "6" counts from 1 and goes out as 05. The press leaves a note sounding that the release
    // ends, so the two calls belong together on the same channel.
    EXPECT_EQ(Msgs(), (V{"B4 00 00", "B4 20 00", "C4 05", "94 42 78", "94 42 00"}));
    EXPECT_EQ(s.ChProgram[5], 40);
}

}  // namespace family_test
}  // namespace zv
