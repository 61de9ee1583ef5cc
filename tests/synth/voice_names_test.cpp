// The instrument and drum-kit name tables: fixed-width entries, the two
// drum-kit namings and the rebuild that always starts from the first one.

#include "core/app.h"
#include "core/core_state.h"
#include "mixer/mixer_state.h"
#include "synth/sound_names.h"
#include "synth/voice_names.h"

#include <gtest/gtest.h>

#include <string>

namespace zv {
namespace voice_names_test {

// Takes at most 24 bytes: the subtraction is unsigned, so a longer string would ask for a huge run
// of spaces. PIANO gets 19 of them.
std::string Padded(const std::string& s) { return s + std::string(24 - s.size(), ' '); }
// An entry that no name was written to. It differs from a blank name, which is 24 spaces.
const std::string kNuls(24, '\0');

TEST(VoiceNames, FixedWidthCutsAtTwentyFourCharactersNotBytes) {
    struct Case {
        const char* name;
        std::string in, out;
    };
    // The last input has 25 characters in 27 bytes and its result 24 characters in 25 bytes, so a
    // cut at byte 24 would split the first accented letter.
    const Case cases[] = {
        {"short", "PIANO", Padded("PIANO")},
        {"empty", "", std::string(24, ' ')},
        {"exactly 24", "ABCDEFGHIJKLMNOPQRSTUVWX", "ABCDEFGHIJKLMNOPQRSTUVWX"},
        {"30 characters", "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234", "ABCDEFGHIJKLMNOPQRSTUVWX"},
        // 23 letters and two accented ones: the cut keeps the first whole.
        {"UTF-8 at the cut", "ABCDEFGHIJKLMNOPQRSTUVW\xC3\xA9\xC3\xA8", "ABCDEFGHIJKLMNOPQRSTUVW\xC3\xA9"},
    };
    for (const Case& c : cases) EXPECT_EQ(FixedVoiceName(c.in), c.out) << c.name;
}

TEST(VoiceNames, TheRebuildFillsTheGeneralMidiRangeAndTheTwoFixedEntries) {
    App app;
    BuildVoiceNameTables(app);
    const SoundNameTables& t = app.mixer.SoundNames;
    struct Case {
        int index;
        std::string name;
    };
    // Both ends of the 0 to 127 range are covered, then the two fixed entries at 256 and 257. The
    // entries between must stay NUL.
    const Case instruments[] = {{0, Padded("GRAND PIANO")}, {21, Padded("ACCORDIAN")},
                                {77, Padded("SKAKUHACHI")}, {127, Padded("GUN SHOT")},
                                {256, Padded("* UNKNOWN")}, {257, std::string(24, ' ')},
                                {128, kNuls},               {224, kNuls},
                                {255, kNuls}};
    for (const Case& c : instruments) EXPECT_EQ(t.InstrumentNames[static_cast<std::size_t>(c.index)], c.name) << c.index;
    // Entries 256 and 257 get text in the instrument table alone; the drum-kit table stays NUL
    // there.
    for (int i : {128, 223, 224, 256, 257}) EXPECT_EQ(t.DrumKitNames[static_cast<std::size_t>(i)], kNuls) << i;
}

TEST(VoiceNames, DrumKitsFollowTheNamingXlightDrmChoosesAndEveryRebuildStartsAfresh) {
    App app;
    struct Case {
        int index;
        const char* first;
        const char* second;
    };
    // Entries 2, 49 and 50 have a name in the second naming alone, while 9 and 57 are unknown in
    // both.
    const Case cases[] = {
        {0, "STANDARD KIT 1", "STANDARD SET1"}, {2, "* UNKNOWN KIT", "R'N B SET"},
        {9, "* UNKNOWN KIT", "* UNKNOWN KIT"},  {25, "TR 808 KIT", "TR-808 SET"},
        {40, "BRUSK KIT", "BRUSH SET"},         {49, "* UNKNOWN KIT", "ETHNIC SET1"},
        {50, "* UNKNOWN KIT", "ETHNIC SET2"},   {56, "SOUND FX KIT", "EFX SET"},
        {57, "* UNKNOWN KIT", "* UNKNOWN KIT"}, {127, "CM 64/CM 32L", "CM64/32 SET"},
    };
    auto check = [&](bool second) {
        for (const Case& c : cases)
            EXPECT_EQ(app.mixer.SoundNames.DrumKitNames[static_cast<std::size_t>(c.index)], Padded(second ? c.second : c.first))
                << c.index << (second ? " second naming" : " first naming");
    };
    BuildVoiceNameTables(app);
    check(false);
    app.core.opt.XlightDrm = true;
    BuildVoiceNameTables(app);
    check(true);
    // Entry 2 must fall back from R'N B SET to the unknown name, which shows that nothing of the
    // second naming survives a rebuild.
    app.core.opt.XlightDrm = false;
    BuildVoiceNameTables(app);
    check(false);
}

TEST(VoiceNames, ALabelReadsTheKitOnChannelTenAndNothingOutsideTheTables) {
    SoundNameTables t;
    WriteBuiltInVoiceNames(t, false);
    // The same program number 0 gives a kit or an instrument depending on the channel.
    EXPECT_EQ(VoiceNameOf(t, 10, 0), Padded("STANDARD KIT 1"));
    EXPECT_EQ(VoiceNameOf(t, 3, 0), Padded("GRAND PIANO"));
    EXPECT_EQ(VoiceNameOf(t, 3, 256), Padded("* UNKNOWN"));
    // An index outside the table gives an empty string, not 24 spaces.
    EXPECT_EQ(VoiceNameOf(t, 3, 300), "");
    EXPECT_EQ(VoiceNameOf(t, 10, -1), "");
}

}  // namespace voice_names_test
}  // namespace zv
