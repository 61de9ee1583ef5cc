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
#include <vector>

namespace zv::db::filter_test {
namespace {

TEST(SongFilterText, RendersTheJetWherePartForEachCombination) {
    struct Case {
        int list, type;
        std::vector<std::int64_t> sel;
        int mode;
        const char* text;
    };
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

TEST(SongFilterSql, BindsEveryValueAndKeepsTheSelectionInItsTable) {
    const SongFilter f = BuildSongFilter(3, 1, {1, 12}, -1);
    EXPECT_EQ(f.sqlWhere(), " WHERE Songlist = ? AND Type IN (?, ?) AND ID NOT IN (SELECT ID FROM temp.DbSel)");
    EXPECT_EQ(f.binds(), (std::vector<SqlValue>{std::int64_t{3}, std::string("MID"), std::string("KAR")}));
    // No number, code or ID ever reaches the text.
    for (int type = 0; type < kTypeEntryCount; ++type) {
        const std::string sql = BuildSongFilter(37, type, {123456}, 0).sqlWhere();
        EXPECT_EQ(sql.find('\''), std::string::npos) << sql;
        EXPECT_EQ(sql.find("37"), std::string::npos) << sql;
        EXPECT_EQ(sql.find("123456"), std::string::npos) << sql;
    }
    EXPECT_EQ(BuildSongFilter(0, 0, {}, 0).sqlWhere(), "");
    // Entries out of range count as entry 0.
    EXPECT_TRUE(BuildSongFilter(-1, 25, {}, 0).empty());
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
        const bool ytb = std::find(codes.begin(), codes.end(), std::string("YTB")) != codes.end();
        EXPECT_EQ(ytb, e == 24) << e;
        if (e >= 7) {
            ASSERT_EQ(codes.size(), 1u) << e;
            singles.insert(codes.front());
        }
    }
    // Every group's codes have an entry of their own.
    for (int e = 1; e <= 6; ++e)
        for (const char* code : t[static_cast<size_t>(e)].codes) EXPECT_TRUE(singles.count(code)) << code;
    ASSERT_TRUE(LoadLanguageStrings(app, "IT"));
    EXPECT_EQ(TypeEntryText(app.core.lang, 0), Ui(app.core.lang, 119));
    EXPECT_NE(TypeEntryText(app.core.lang, 0), "Supported File");
}

TEST(SortColumns, OnlyTheSeventeenColumnsReachAnOrderByAndOthersSortById) {
    EXPECT_STREQ(SortColumnName(1), "ID");
    EXPECT_STREQ(SortColumnName(4), "Interpreter");
    EXPECT_STREQ(SortColumnName(17), "Extra1");
    for (int outside : {0, 18, -5, 1000}) EXPECT_STREQ(SortColumnName(outside), "ID") << outside;
}

TEST(OrdinaDbWhitelist, MapsTheAliasesAndRefusesAnythingElse) {
    struct Case {
        const char* colonna;
        const char* colonna2;
        const char* other;
        const char* orderBy;  // "" refused
        const char* colonnaAfter;
        const char* colonna2After;
        bool descending;
    };
    const Case cases[] = {
        {"Title", "", "", " ORDER BY Title, ID", "Title", "", false},
        {"Artist", "", "", " ORDER BY Interpreter, ID", "Interpreter", "", false},
        {"Key", "", " Desc", " ORDER BY Extra1 DESC, ID DESC", "Extra1", "", true},
        {"SongList ,", "Title", "", " ORDER BY Songlist, Title, ID", "SongList ,", "Title", false},
        {"SongList ,", "Artist", " desc ", " ORDER BY Songlist, Interpreter DESC, ID DESC", "SongList ,", "Interpreter",
         true},
        {"Title; DROP", "", "", "", "Title; DROP", "", false},
        {"title", "", "", "", "title", "", false},           // case-sensitive
        {"Interpreter", "", "", "", "Interpreter", "", false},  // not a header text
        {"Title", "", " Desc; DROP", "", "Title", "", false},
        {"Title", "Author", "", "", "Title", "Author", false},   // two columns only when grouped
        {"SongList ,", "", "", "", "SongList ,", "", false},
        {"SongList ,", "Key'--", "", "", "SongList ,", "Key'--", false},
    };
    for (const Case& c : cases) {
        std::string a = c.colonna, b = c.colonna2;
        bool desc = !c.descending;
        EXPECT_EQ(OrdinaDbOrderBy(a, b, c.other, desc), c.orderBy) << c.colonna << "|" << c.colonna2;
        EXPECT_EQ(a, c.colonnaAfter);
        EXPECT_EQ(b, c.colonna2After);
        EXPECT_EQ(desc, c.descending) << c.colonna << "|" << c.other;
    }
}

}  // namespace
}  // namespace zv::db::filter_test
