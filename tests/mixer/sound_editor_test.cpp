/*
 * Drives the sound editor's test notes and its stored user programs on the recording MIDI device.
 * A test note sends the sound's controllers, bank and program first and the note last, and its
 * release is a separate call that must follow. Stored records are found by bank and button, and
 * reading or saving one sends no MIDI. Numbers from the fields are held to 0..127 on their way
 * out, and names are cleaned and padded to a fixed length on storing.
 */
#include "mixer/sound_editor.h"
#include "tests/mixer/mixer_panel_fixture.h"

#include <gtest/gtest.h>

namespace zv {
namespace sound_editor_test {

using V = std::vector<std::string>;

class SoundEditorTest : public test::MixerPanelTest {
protected:
    SoundEditorFields fields;
    void SetUp() override {
        MixerPanelTest::SetUp();
        fields.program = "20";
        fields.msb = "3";
        fields.lsb = "1";
        fields.sound = {6, 7, 8, 9, 10, 11, 12, 13};
    }
    // These are the fields of SetUp in sending order. The seventh sound value, 12, is missing
    // because it is never sent. Both bank bytes come before the program change C0 14, since a bank
    // select takes effect only with the next program change.
    const V kTestSound{"B0 47 06", "B0 4A 07", "B0 49 08", "B0 48 09", "B0 4B 0A",
                       "B0 4D 0B", "B0 4C 0D", "B0 00 03", "B0 20 01", "C0 14"};
    V WithNote(const std::string& note) const {
        V v = kTestSound;
        v.push_back(note);
        return v;
    }
};

TEST_F(SoundEditorTest, TheTestFieldPlaysTheSoundAtThePointsNoteAndVelocity) {
    // The x position sets the note, from 40 (28h) to 87 (57h), and y the velocity, from 30 (1Eh)
    // to 124 (7Ch). The release is a note-on with velocity 0 and must name the same note.
    const struct {
        int x, y;
        const char* note;
        const char* off;
    } cases[] = {
        {100, 40, "90 3E 5A", "90 3E 00"},
        {0, 0, "90 28 1E", "90 28 00"},
        // Points outside the 214 x 64 field count as its edge.
        {500, 300, "90 57 7C", "90 57 00"},
        {-20, -9, "90 28 1E", "90 28 00"},
    };
    for (const auto& c : cases) {
        rec.clear();
        TestFieldDown(app, panel, fields, c.x, c.y);
        EXPECT_EQ(Msgs(), WithNote(c.note)) << c.x << "," << c.y;
        rec.clear();
        TestNoteOff(app, panel, false);
        EXPECT_EQ(Msgs(), V{c.off}) << c.x << "," << c.y;
    }
}

TEST_F(SoundEditorTest, CtrlPlaysOnceUntilAKeyUpAndNothingAwayFromThePage) {
    TestKeyDown(app, panel, fields, true);
    // The repeat must send nothing: the expected list holds the sound and its note 64 at velocity
    // 110 just once.
    TestKeyDown(app, panel, fields, true);  // key repeat
    EXPECT_EQ(Msgs(), WithNote("90 40 6E"));
    rec.clear();
    TestNoteOff(app, panel, true);
    EXPECT_EQ(Msgs(), V{"90 40 00"});
    rec.clear();
    TestKeyDown(app, panel, fields, false);
    EXPECT_TRUE(Msgs().empty()) << "the drum page in front: Ctrl plays nothing";
    TestNoteOff(app, panel, true);
    EXPECT_EQ(Msgs(), V{"90 40 00"}) << "any key up sends the last test note's off";
}

TEST_F(SoundEditorTest, BytesOutsideAByteAreSentClamped) {
    fields.program = "300";
    fields.sound[0] = 200;
    SendTestSound(app, fields, 1);
    // The first message carries sound[0] and the last the program, so these two show both outsize
    // values, 200 and 300, held to 7F.
    const V m = Msgs();
    EXPECT_EQ(m.front(), "B0 47 7F");
    EXPECT_EQ(m.back(), "C0 7F");
}

TEST_F(SoundEditorTest, BankAndButtonNameTheRecordShownWithItsWholeName) {
    // The record is (bank - 1) x 8 + button: 2 x 8 + 5 = 21, and 11 x 8 + 8 = 96 is the last.
    // Banks outside 1..12 give 0, which stands for no record.
    EXPECT_EQ(UserRecordNumber(3, 5), 21);
    EXPECT_EQ(UserRecordNumber(12, 8), 96);
    EXPECT_EQ(UserRecordNumber(0, 1), 0);
    EXPECT_EQ(UserRecordNumber(13, 1), 0);
    UserProgram& p = panel.UserPrograms[21];
    p.Name = "Warm Strings With Long Release  ";
    p.Program = 48;
    p.BankMsb = 200;  // from outside data
    p.BankLsb = 2;
    p.Sound = {1, 2, 3, 4, 5, 6, 7, 8};
    const SoundEditorFields f = UserProgramFields(panel, 21);
    EXPECT_EQ(f.name, "Warm Strings With Long Release  ");
    EXPECT_EQ(f.program, "48");
    EXPECT_EQ(f.msb, "127");
    EXPECT_EQ(f.lsb, "2");
    EXPECT_EQ(f.sound, (std::array<int, 8>{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_TRUE(Msgs().empty());
}

TEST_F(SoundEditorTest, SavingStoresTheRecordAndSendsNothing) {
    // Bank 2, button 3 is record 1 x 8 + 3 = 11.
    panel.UserBank = 2;
    panel.UserSlot = 3;
    fields.name = std::string(40, 'x') + "\t";
    ASSERT_TRUE(StoreUserProgramRecord(panel, fields));
    const UserProgram& p = panel.UserPrograms[11];
    EXPECT_EQ(p.Name, std::string(32, 'x'));
    EXPECT_EQ(p.Program, 20);
    EXPECT_EQ(p.Sound[6], 12) << "byte 7 is stored though never sent";
    EXPECT_TRUE(Msgs().empty());
    // Bank 0 names no record, so the store is refused and reports false.
    panel.UserBank = 0;
    EXPECT_FALSE(StoreUserProgramRecord(panel, fields));
}

TEST(SoundEditorNames, StoredNamesLoseControlCharactersAndCountCharactersNotBytes) {
    // Stored names are 32 characters long, cut or filled with blanks. In the last row each
    // two-byte letter counts once: 16 + 2 + 14 = 32 characters in 34 bytes. The split literal in
    // the second row keeps the b from being read as part of the hex escape.
    const struct {
        std::string typed, stored;
    } cases[] = {
        {"Pad", "Pad" + std::string(29, ' ')},
        {"a\x01" "b\nc", "abc" + std::string(29, ' ')},
        {std::string(16, 'a') + "\xC3\xA9\xC3\xA9" + std::string(20, 'b'),
         std::string(16, 'a') + "\xC3\xA9\xC3\xA9" + std::string(14, 'b')},
    };
    for (const auto& c : cases) EXPECT_EQ(StoredProgramName(c.typed), c.stored) << c.typed;
}

TEST(SoundEditorNames, BankCaptionsAreTheUserNamesTrimmed) {
    std::vector<std::string> names(258, std::string(24, '\0'));
    // User names start at 128 with eight to a bank. The bank argument counts from 0 here, unlike
    // in UserRecordNumber, so 2 x 8 + 4 is the fifth button of the third bank.
    names[128 + 16 + 4] = "  My Pad" + std::string(16, ' ');
    const auto captions = UserBankCaptions(names, 2);
    EXPECT_EQ(captions[4], "My Pad");
    EXPECT_EQ(captions[0], "") << "an entry never written keeps its NULs and shows nothing";
}

}  // namespace sound_editor_test
}  // namespace zv
