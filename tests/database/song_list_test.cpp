// The song lists' names and options: the OPZIONI codec, how a stored row (or
// its absence) reaches the list tables, the fixed entries, and the combos
// built from the names.

#include "core/app.h"
#include "core/core_state.h"
#include "core/language.h"
#include "database/combos.h"
#include "database/song_list_names.h"
#include "songlists/songlists_state.h"

#include <gtest/gtest.h>

#include <vector>

namespace zv::db::song_list_test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The three bytes are stop, melody and order, read by position. A missing flag byte reads as off,
// but a missing order byte gives no value at all, so the caller can tell "not stored" from a
// stored 0.
TEST(ListOptionsCodec, DecodesEachByteAndEncodesOffAndZeroAsFF) {
    struct Case {
        Bytes bytes;
        bool stop, melody;
        std::optional<std::uint8_t> order;
    };
    // An order byte of 00 and one of FF both decode to 0, while encoding writes FF for it.
    // Decoding and encoding again can therefore change the bytes but not their meaning.
    const Case cases[] = {
        {{0x01, 0xFF, 0x0C}, true, false, 12},
        {{0xFF, 0xFF, 0xFF}, false, false, 0},
        {{0x02, 0x07, 0x05}, false, false, 5},  // only code 1 is on
        {{0xFF, 0x01, 0x00}, false, true, 0},
        {{0x01, 0x01}, true, true, std::nullopt},
        {{}, false, false, std::nullopt},
    };
    for (const Case& c : cases) {
        const ListOptions o = DecodeListOptions(c.bytes);
        EXPECT_EQ(o.stop, c.stop);
        EXPECT_EQ(o.melody, c.melody);
        EXPECT_EQ(o.order, c.order);
    }
    EXPECT_EQ(EncodeListOptions(true, false, 12), (std::array<std::uint8_t, 3>{0x01, 0xFF, 0x0C}));
    EXPECT_EQ(EncodeListOptions(false, true, 0), (std::array<std::uint8_t, 3>{0xFF, 0x01, 0xFF}));
    // Orders 0 to 12 go through all four flag pairs, for instance 1 with stop alone, 3 with both,
    // 4 with neither and 6 with melody alone. Order 5 becomes 01 FF 05 and comes back as stop on,
    // melody off and 5.
    for (int order = 0; order <= 12; ++order) {
        const auto e = EncodeListOptions(order % 2, order % 3 == 0, static_cast<std::uint8_t>(order));
        const ListOptions back = DecodeListOptions(Bytes(e.begin(), e.end()));
        EXPECT_EQ(back.stop, order % 2 == 1);
        EXPECT_EQ(back.melody, order % 3 == 0);
        // An empty optional is not equal to 0, so a lost order would fail here even for order 0.
        EXPECT_EQ(back.order, order);
    }
}

// The calls build on one another: what one of them leaves in list 5 is the starting point of the
// next.
TEST(ListRows, AnEmptyNameOrShortOptionsKeepWhatMemoryHeldAndAMissingRowTurnsTheFlagsOff) {
    SongListsState s;
    s.SongListNames[5] = "Before";
    s.SongListOrder[5] = 7;
    s.SongListStop[5] = s.SongListMelody[5] = true;
    // Two bytes are enough for both flags, 01 for stop and FF for melody. The third is absent, so
    // the order stays 7.
    ApplyListRow(s, 5, ListRow{std::string(), Bytes{0x01, 0xFF}});
    EXPECT_EQ(s.SongListNames[5], "Before");
    EXPECT_TRUE(s.SongListStop[5]);
    EXPECT_FALSE(s.SongListMelody[5]);
    EXPECT_EQ(s.SongListOrder[5], 7);

    // A row whose columns are null still clears the flags, but has neither a name nor an order to
    // replace the old ones.
    ApplyListRow(s, 5, ListRow{std::nullopt, std::nullopt});  // both columns null
    EXPECT_EQ(s.SongListNames[5], "Before");
    EXPECT_FALSE(s.SongListStop[5]);
    EXPECT_EQ(s.SongListOrder[5], 7);

    // The flags are set again because the calls before turned them off; otherwise finding them off
    // after the missing row would prove nothing.
    s.SongListStop[5] = s.SongListMelody[5] = true;
    ApplyListRow(s, 5, std::nullopt);
    EXPECT_EQ(s.SongListNames[5], "Before");
    EXPECT_FALSE(s.SongListStop[5]);
    EXPECT_FALSE(s.SongListMelody[5]);
    EXPECT_EQ(s.SongListOrder[5], 7);

    // Here the third byte is present, and its FF means 0, so it replaces the 7 that a missing byte
    // left alone.
    ApplyListRow(s, 5, ListRow{std::string("Rock 'n' Roll"), Bytes{0xFF, 0x01, 0xFF}});
    EXPECT_EQ(s.SongListNames[5], "Rock 'n' Roll");
    EXPECT_TRUE(s.SongListMelody[5]);
    EXPECT_EQ(s.SongListOrder[5], 0);
}

TEST(FixedListNames, SetTheListsOutsideTheLibraryAndDemoOnlyWhenAsked) {
    App app;
    // The expected names come from the same string table, so the test stops if the language did
    // not load.
    ASSERT_TRUE(LoadLanguageStrings(app, "IT"));
    SongListsState s;
    s.SongListNames[10] = "Stored name";
    SetFixedListNames(s, app.core.lang, false);
    EXPECT_EQ(s.SongListNames[0], Ui(app.core.lang, 224));
    EXPECT_EQ(s.SongListNames[10], "Song list TEMP");
    EXPECT_EQ(s.SongListNames[41], Ui(app.core.lang, 222));
    EXPECT_EQ(s.SongListNames[42], Ui(app.core.lang, 223));
    // Guards against lists 41 and 42 showing the same text, which the two checks above would not
    // notice if both strings were equal.
    EXPECT_NE(s.SongListNames[42], s.SongListNames[41]);
    EXPECT_EQ(s.SongListNames[43], Ui(app.core.lang, 158));
    EXPECT_EQ(s.SongListNames[44], "");
    SetFixedListNames(s, app.core.lang, true);
    EXPECT_EQ(s.SongListNames[44], "Demo Songs");
}

// Ten lists share each modifier: 1 to 10 none, 11 to 20 Shift, 21 to 30 Ctrl, 31 to 40 both. List
// 21 is thus Ctrl with F1 and list 40 is Shift and Ctrl with F10. The three combos write the same
// modifiers differently, as s+, s and Shift+.
TEST(DatabaseCombos, EntriesCarryTheKeyLabelsAndTheNamesOfTheMomentAndTheirFirstChoice) {
    App app;
    ASSERT_TRUE(LoadLanguageStrings(app, "EN"));
    SongListsState s;
    for (int n = 1; n <= 40; ++n) s.SongListNames[static_cast<size_t>(n)] = "L" + std::to_string(n);
    const DatabaseCombos c = FillDatabaseCombos(app.core.lang, s, {"C#  ", "Cb  "});
    // The filter starts with an entry for all lists, so its index is the list number. The other
    // list combos have no such entry, and list n is at n - 1.
    ASSERT_EQ(c.cmbFilterList.size(), 41u);
    EXPECT_EQ(c.cmbFilterList[0], "All lists of songs");
    EXPECT_EQ(c.cmbFilterList[1], "F1 - 1 : L1");
    EXPECT_EQ(c.cmbFilterList[9], "F9 - 9 : L9");
    // List 10 is reserved, so its entry leaves out the name L10 that was set above.
    EXPECT_EQ(c.cmbFilterList[10], "10 (res)");
    EXPECT_EQ(c.cmbFilterList[11], "s+F1 - 11 : L11");
    EXPECT_EQ(c.cmbFilterList[20], "s+F10 - 20 : L20");
    EXPECT_EQ(c.cmbFilterList[21], "c+F1 - 21 : L21");
    EXPECT_EQ(c.cmbFilterList[40], "s+c+F10 - 40 : L40");
    ASSERT_EQ(c.ListCombo.size(), 40u);
    EXPECT_EQ(c.ListCombo[0], "F1 - 1 : L1");
    EXPECT_EQ(c.ListCombo[10], "sF1 - 11 : L11");
    EXPECT_EQ(c.ListCombo[39], "scF10 - 40 : L40");
    ASSERT_EQ(c.ListCombo2.size(), 40u);
    EXPECT_EQ(c.ListCombo2[0], "F1 - 1");
    EXPECT_EQ(c.ListCombo2[9], "F10 - 10 (reserved)");
    EXPECT_EQ(c.ListCombo2[10], "Shift+F1 - 11");
    EXPECT_EQ(c.ListCombo2[29], "Ctrl+F10 - 30");
    EXPECT_EQ(c.ListCombo2[39], "Shift+Ctrl+F10 - 40");
    EXPECT_EQ(c.ListCombo3, c.ListCombo2);
    ASSERT_EQ(c.CmbFilterType.size(), 25u);
    EXPECT_EQ(c.CmbFilterType[22], "MGV (Midi Groove)");
    EXPECT_EQ(c.YNCombo, (std::vector<std::string>{"Y", "N"}));
    EXPECT_EQ(c.ComboVisual, (std::vector<std::string>{"Complete Visualization", "Basic", "Ultra Compact"}));
    EXPECT_EQ(c.cmbFilterListChoice, 0);
    EXPECT_EQ(c.CmbFilterTypeChoice, 0);
    EXPECT_EQ(c.ComboVisualChoice, 0);
    // The filters start on their first entry, but -1 is no valid index, so this combo starts
    // without a choice.
    EXPECT_EQ(c.ListComboChoice, -1);
    EXPECT_EQ(c.KeyCombo, (std::vector<std::string>{"C#  ", "Cb  "})) << "the mixer's key list, as given";
    // A later rename reaches the entries only at the next fill.
    s.SongListNames[3] = "Renamed";
    EXPECT_EQ(c.cmbFilterList[3], "F3 - 3 : L3");
    EXPECT_EQ(FillDatabaseCombos(app.core.lang, s, {}).cmbFilterList[3], "F3 - 3 : Renamed");
}

}  // namespace
}  // namespace zv::db::song_list_test
