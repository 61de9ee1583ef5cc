// The grid query's WHERE part: the Jet text logs show, the bound SQL the
// query runs, the type filter's table and the sort whitelist.

#include "core/app.h"
#include "core/core_state.h"
#include "core/language.h"
#include "database/song_filter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace zv::db::filter_test {
namespace {

// Checks the pure part of the grid query, with no database opened. BuildSongFilter turns a list
// number, a type entry, the selected IDs and a view mode into one SongFilter, which then gives two
// renderings: display text with the values written in, and SQL with a placeholder plus its
// parameters. The type table supplies the codes for both. OrdinaDbOrder turns header texts into
// column ordinals and rewrites its name and direction arguments, so those are compared as well as
// its result.
TEST(SongFilterText, RendersTheJetWherePartForEachCombination) {
    struct Case {
        int list, type;
        std::vector<std::int64_t> sel;
        int mode;
        const char* text;
    };
    // The comparison is exact, spaces included: an excluded selection reads "NOT IN (1,12)" after
    // other conditions but "NOT IN(5,9)" when it stands alone. Mode 0 keeps the selected IDs and
    // -1 leaves them out. A type entry with one code gives "=", as 8 does, and a group such as 3
    // gives IN.
    const Case cases[] = {
        {0, 0, {}, 0, ""},
        {3, 1, {1, 12}, 0, " where SongList = 3 AND Type IN('MID','KAR') AND ID IN(1,12)"},
        {3, 1, {1, 12}, -1, " where SongList = 3 AND Type IN('MID','KAR') AND ID NOT IN (1,12)"},
        {0, 0, {5, 9}, -1, " where ID NOT IN(5,9)"},
        {0, 0, {5, 9}, 0, " where ID IN(5,9)"},
        {0, 8, {}, 0, " where Type = 'KAR'"},
        {0, 3, {7}, 0, " where Type IN('MPG','AVI','FLV','MP4','WMV') AND ID IN(7)"},
        {10, 0, {}, 0, " where SongList = 10"},
        {40, 24, {}, 0, " where SongList = 40 AND Type = 'YTB'"},
    };
    for (const Case& c : cases) {
        const SongFilter f = BuildSongFilter(c.list, c.type, c.sel, c.mode);
        EXPECT_EQ(f.displayText(), c.text) << c.list << "/" << c.type;
    }
}

TEST(SongFilterSql, BindsTheListAndKeepsTheSelectionInItsTable) {
    const SongFilter f = BuildSongFilter(3, 1, {1, 12}, -1);
    EXPECT_EQ(f.sqlWhere(),
              " WHERE Songlist = ? AND Type IN ('MID','KAR') AND ID NOT IN (SELECT ID FROM temp.DbSel)");
    // The list number is the sole parameter. The selected IDs are not bound either, since the SQL
    // reads them from temp.DbSel, which must therefore be filled before the query runs.
    EXPECT_EQ(f.params(), (std::vector<DbValue>{std::int64_t{3}}));
    // No list number or selected ID ever reaches the text.
    for (int type = 0; type < kTypeEntryCount; ++type) {
        // The numbers are long or odd enough not to turn up inside a type code, so a hit means a
        // value was written into the SQL.
        const std::string sql = BuildSongFilter(37, type, {123456}, 0).sqlWhere();
        EXPECT_EQ(sql.find("37"), std::string::npos) << sql;
        EXPECT_EQ(sql.find("123456"), std::string::npos) << sql;
    }
    EXPECT_EQ(BuildSongFilter(0, 0, {}, 0).sqlWhere(), "");
    EXPECT_EQ(BuildSongFilter(0, 0, {4}, 0).sqlWhere(), " WHERE ID IN (SELECT ID FROM temp.DbSel)");
    // Entries out of range count as entry 0.
    EXPECT_TRUE(BuildSongFilter(-1, 25, {}, 0).empty());
    // 40 and 24 are the highest list and type entries the text cases use, so 41 and 25 test the
    // first values past the end.
    EXPECT_TRUE(BuildSongFilter(41, -3, {}, 0).empty());
}

TEST(TypeFilterTable, HasTheTwentyFiveEntriesAndOnlyEntry24TakesYouTube) {
    App app;
    ASSERT_TRUE(LoadLanguageStrings(app, "EN"));
    const auto& t = TypeFilterTable();
    EXPECT_EQ(TypeEntryText(app.core.lang, 0), "Supported File");
    EXPECT_EQ(TypeEntryText(app.core.lang, 1), "Midi Sequence");
    EXPECT_EQ(TypeEntryText(app.core.lang, 6), "GROOVES");
    EXPECT_EQ(TypeEntryText(app.core.lang, 24), "YTB (You Tube Files)");
    EXPECT_TRUE(t[0].codes.empty());
    std::set<std::string> singles;
    for (int e = 1; e < kTypeEntryCount; ++e) {
        const auto& codes = t[static_cast<size_t>(e)].codes;
        // Searching for a std::string compares the characters; two const char pointers would be
        // compared by address.
        const bool ytb = std::find(codes.begin(), codes.end(), std::string("YTB")) != codes.end();
        EXPECT_EQ(ytb, e == 24) << e;
        if (e >= 7) {
            // A fatal check, because front() on an empty list is undefined.
            ASSERT_EQ(codes.size(), 1u) << e;
            singles.insert(codes.front());
        }
    }
    // Every group's codes have an entry of their own.
    for (int e = 1; e <= 6; ++e)
        for (const char* code : t[static_cast<size_t>(e)].codes) EXPECT_TRUE(singles.count(code)) << code;
    ASSERT_TRUE(LoadLanguageStrings(app, "IT"));
    // The same entry gives another text after the second load, so entry texts must follow the
    // loaded language and not be kept from the first one.
    EXPECT_EQ(TypeEntryText(app.core.lang, 0), Ui(app.core.lang, 119));
    EXPECT_NE(TypeEntryText(app.core.lang, 0), "Supported File");
}

TEST(OrdinaDbWhitelist, MapsTheAliasesAndRefusesAnythingElse) {
    using Terms = std::vector<std::pair<int, bool>>;
    struct Case {
        const char* colonna;
        const char* colonna2;
        const char* other;
        Terms order;  // empty: refused
        const char* colonnaAfter;
        const char* colonna2After;
        bool descending;
    };
    // A direction is accepted in any of the spellings " Desc", "desc" and " desc ". When grouped
    // it applies to the second column alone: "SongList ," with "Artist" and " desc " gives {2,
    // false}, {4, true}. A refused call returns no terms and leaves the names as they came.
    const Case cases[] = {
        {"Title", "", "", {{3, false}}, "Title", "", false},
        {"Artist", "", "", {{4, false}}, "Interpreter", "", false},
        {"Key", "", " Desc", {{17, true}}, "Extra1", "", true},
        {"ID", "", "desc", {{1, true}}, "ID", "", true},
        {"SongList ,", "Title", "", {{2, false}, {3, false}}, "SongList ,", "Title", false},
        {"SongList ,", "Artist", " desc ", {{2, false}, {4, true}}, "SongList ,", "Interpreter", true},
        {"Title; DROP", "", "", {}, "Title; DROP", "", false},
        {"title", "", "", {}, "title", "", false},              // case-sensitive
        {"Interpreter", "", "", {}, "Interpreter", "", false},  // not a header text
        {"Title", "", " Desc; DROP", {}, "Title", "", false},
        {"Title", "Author", "", {}, "Title", "Author", false},  // two columns only when grouped
        {"SongList ,", "", "", {}, "SongList ,", "", false},
        {"SongList ,", "Key'--", "", {}, "SongList ,", "Key'--", false},
    };
    for (const Case& c : cases) {
        std::string a = c.colonna, b = c.colonna2;
        // Starts as the opposite of the expected value, so a call that leaves the direction
        // unwritten fails, refused calls included.
        bool desc = !c.descending;
        Terms got;
        for (const auto& t : OrdinaDbOrder(a, b, c.other, desc)) got.emplace_back(t.ordinal, t.descending);
        EXPECT_EQ(got, c.order) << c.colonna << "|" << c.colonna2 << "|" << c.other;
        EXPECT_EQ(a, c.colonnaAfter);
        EXPECT_EQ(b, c.colonna2After);
        EXPECT_EQ(desc, c.descending) << c.colonna << "|" << c.other;
    }
    EXPECT_EQ(HeaderOrdinal("Key"), 17);
    // Zero means the text is no header: "Key" is the header of column 17, while "Extra1" is the
    // name the sort replaces it with.
    EXPECT_EQ(HeaderOrdinal("Extra1"), 0);
}

}  // namespace
}  // namespace zv::db::filter_test
