// The database window's selection store, the text assoMultiselection takes,
// and the pop-up menu's gates over the selection, the row's type and the
// column.

#include "database/db_menu_gating.h"
#include "database/selection.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace zv::db::selection_test {
namespace {

using Ids = std::vector<std::int64_t>;

TEST(SelectionStore, KeepsPickOrderAndTakesOutExactlyTheOneId) {
    SelectionStore s;
    for (std::int64_t id : {12, 40, 7}) EXPECT_TRUE(s.Add(id));
    EXPECT_EQ(s.Text(), "12,40,7,");
    // Already there, the first of the list included: nothing changes.
    EXPECT_FALSE(s.Add(12));
    EXPECT_FALSE(s.Add(7));
    EXPECT_EQ(s.Count(), 3u);
    // Membership is the same ID: 1 and 2 are not 12, 4 is not 40.
    for (std::int64_t other : {1, 2, 4, 120, 0}) EXPECT_FALSE(s.Contains(other)) << other;
    EXPECT_FALSE(s.Remove(4));
    EXPECT_TRUE(s.Remove(40));
    EXPECT_EQ(s.Text(), "12,7,");
    EXPECT_TRUE(s.Add(40));  // back at the end
    EXPECT_EQ(s.Text(), "12,7,40,");
    s.Assign({5, 9, 5, 3});
    EXPECT_EQ(s.Text(), "5,9,3,");
    s.Clear();
    EXPECT_TRUE(s.Empty());
    EXPECT_EQ(s.Text(), "");
}

TEST(SelectionStore, AddsAndFindsTensOfThousandsOfIdsWithoutRepeats) {
    SelectionStore s;
    for (std::int64_t id = 1; id <= 50000; ++id) s.Add(id * 3);
    for (std::int64_t id = 1; id <= 50000; ++id) EXPECT_FALSE(s.Add(id * 3));
    EXPECT_EQ(s.Count(), 50000u);
    EXPECT_TRUE(s.Contains(150000));
    EXPECT_FALSE(s.Contains(150001));
}

TEST(SelectionText, TakesOnlyDecimalIdsEachWithItsComma) {
    struct Case {
        std::string text;
        bool ok;
        Ids ids;
    };
    const std::vector<Case> cases = {
        {"", true, {}},
        {"12,40,7,", true, {12, 40, 7}},
        {"2147483647,", true, {2147483647}},
        {"12,12,", true, {12, 12}},  // the store keeps it once
        {"12,abc,", false, {}},
        {"12,40", false, {}},          // the last ID without its comma
        {"12,,40,", false, {}},
        {",", false, {}},
        {"0,", false, {}},
        {"2147483648,", false, {}},
        {"99999999999999999999999,", false, {}},
        {"-3,", false, {}},
        {" 12,", false, {}},
        {"12 ,", false, {}},
        {"1);DELETE FROM Songs;--,", false, {}},
        {"1e3,", false, {}},
        {"\xEF\xBC\x91,", false, {}},  // a full-width digit
    };
    for (const Case& c : cases) {
        std::string reason;
        const auto ids = ParseSelectionText(c.text, &reason);
        EXPECT_EQ(ids.has_value(), c.ok) << '"' << c.text << '"';
        if (ids) {
            EXPECT_EQ(*ids, c.ids) << c.text;
        } else {
            EXPECT_FALSE(reason.empty()) << c.text;
        }
    }
}

TEST(PopDbGate, FollowsTheListSelectAllTheRowsTypeAndTheColumn) {
    struct Case {
        bool listEmpty, all;
        std::string type;
        int col;
        bool multi, saveYtb, startYtb, remove;
    };
    const std::vector<Case> cases = {
        {true, false, "MP3", 3, false, false, false, false},
        {true, false, "YTB", 3, false, true, true, false},
        {true, false, " ytb ", 3, false, true, true, false},  // trimmed and upper-cased
        {false, false, "MP3", 3, true, true, false, false},
        {false, false, "YTB", 3, true, true, false, false},
        {true, true, "YTB", 3, true, true, false, false},
        {true, true, "MP3", 3, true, true, false, false},
        {false, true, "MP3", 4, true, true, false, false},
    };
    for (const Case& c : cases) {
        const PopDbGate g = GatePopDb(c.listEmpty, c.all, c.type, c.col, "x");
        EXPECT_EQ(g.multiEditEnabled, c.multi) << c.type << c.listEmpty << c.all;
        EXPECT_EQ(g.saveYtbEnabled, c.saveYtb) << c.type << c.listEmpty << c.all;
        EXPECT_EQ(g.setStartYtbVisible, c.startYtb) << c.type << c.listEmpty << c.all;
        EXPECT_EQ(g.removeItemVisible, c.remove) << c.type << c.listEmpty << c.all;
    }
    // The clear item: only with an empty list, on Artist, Author, ChOff,
    // Media and TextFile.
    for (int col = 0; col <= 17; ++col) {
        const bool clears = col == 4 || col == 5 || col == 10 || col == 14 || col == 15;
        EXPECT_EQ(GatePopDb(true, false, "MID", col, "x").removeItemVisible, clears) << col;
        EXPECT_FALSE(GatePopDb(false, false, "MID", col, "x").removeItemVisible) << col;
    }
    EXPECT_EQ(GatePopDb(true, false, "MID", 5, "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234").removeItemCaption,
              "[x] Clear :ABCDEFGHIJKLMNOPQRSTUVWX..");
    // Characters, not bytes: an accented text is not cut inside a letter.
    EXPECT_EQ(GatePopDb(true, false, "MID", 4, "ÀÈÌÒÙàèìòùÀÈÌÒÙàèìòùÀÈÌÒÙ").removeItemCaption,
              "[x] Clear :ÀÈÌÒÙàèìòùÀÈÌÒÙàèìòùÀÈÌÒ..");
    EXPECT_EQ(GatePopDb(true, false, "MID", 4, "").removeItemCaption, "[x] Clear :..");
}

}  // namespace
}  // namespace zv::db::selection_test
