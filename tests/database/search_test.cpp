// The search index: folded contains over titles, artists, authors and files,
// the trigram index kept right by every writer, and hostile search texts.

#include "database/add_data_row.h"
#include "database/search_index.h"
#include "database/statements.h"
#include "platform/db/connection.h"
#include "platform/db/text_fold.h"
#include "tests/support/song_library.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace zv::test {
// The tests run SearchIndex against a real SQLite library in a temporary directory and compare the
// IDs it returns with fixed lists or with a plain substring search over folded text. The small
// fixture serves the hand-written cases and the checks after an insert, an update and a delete,
// while a generated library serves random texts. No test tells the index about a changed row, so
// the next search shows whether it followed. The order of the IDs is part of the comparison.
inline namespace search_test {

namespace fs = std::filesystem;
using platform::db::Connection;
using platform::db::OpenMode;
using platform::db::TextFold;
using Ids = std::vector<int64_t>;

// Member order matters: each later member is built from one above it, so the directory exists
// before the fixture file and the connection before the index. Destruction runs backwards, which
// closes the connection before the directory is removed.
struct SearchLibrary {
    QTemporaryDir dir{QDir::tempPath() + "/zv-search-XXXXXX"};
    fs::path file = MakeFixtureA(fs::path(dir.path().toStdString()));
    Connection c{file, OpenMode::WorkerWrite};
    SQLite::Database& db = c.db();
    SearchIndex index{db};
};

// The text is folded like the stored values, then looked for as a plain substring. To LIKE or GLOB
// the characters %, _, [ and * would be patterns; here % and _ find only title 7, and the other
// two find nothing.
TEST(SearchIndex, TheSearchFilterFindsFoldedTextLiterally) {
    SearchLibrary lib;
    struct Case {
        SearchField field;
        const char* text;
        Ids ids;
    };
    const Case cases[] = {
        {SearchField::Title, "don't", {5, 6}},     // the typographic apostrophe of 6 folds to '
        {SearchField::Title, "dont", {}},          // quotes are kept, not stripped
        {SearchField::Title, "perché no", {3, 4}},
        {SearchField::Title, "PERCHE", {3, 4}},
        {SearchField::Title, "strasse", {8}},
        {SearchField::Title, "oe", {9}},
        {SearchField::Title, "50%", {7}},
        {SearchField::Title, "_", {7}},
        {SearchField::Title, "[", {}},
        {SearchField::Title, "*", {}},
        {SearchField::Title, "my way", {1}},       // blanks count in the filter
        {SearchField::Title, "\"", {}},
        {SearchField::Interpreter, "édith", {9}},
        {SearchField::Interpreter, "EDITH PIAF", {9}},
        {SearchField::Interpreter, "rank sin", {1, 2}},
        {SearchField::Author, "anything", {}},
        {SearchField::File, "myway", {1, 2}},
        {SearchField::File, "perche", {3, 4}},     // a search folds accents in paths too
        {SearchField::File, ".MID", {3, 4, 7, 12}},
    };
    for (const Case& k : cases)
        EXPECT_EQ(lib.index.MatchIds(k.field, k.text), k.ids) << static_cast<int>(k.field) << " " << k.text;
}

TEST(SearchIndex, FtsOperatorsAndOtherHostileTextsStayLiteralAndBound) {
    SearchLibrary lib;
    // The length is given because the literal alone would end at its zero byte, leaving "ro",
    // which the title of song 12 contains.
    const std::string nul("ro\0ck", 5);
    const std::vector<std::string> hostile = {
        "AND", "OR", "NOT", "NEAR(", "ro* AND", "^rock", "Title:rock", "\"rock\"", "roll\" OR \"my",
        "'; DROP TABLE Songs; --", "?", "#", "\\", std::string(10000, 'r'), nul, "{Title}: rock"};
    for (const std::string& t : hostile) {
        for (SearchField f : {SearchField::Title, SearchField::Interpreter, SearchField::Author, SearchField::File}) {
            Ids ids;
            EXPECT_NO_THROW(ids = lib.index.MatchIds(f, t)) << t.substr(0, 40);
            EXPECT_TRUE(ids.empty()) << t.substr(0, 40);
        }
        EXPECT_NO_THROW(lib.index.MatchTitlesNoBlanks(t)) << t.substr(0, 40);
    }
    // All twelve fixture songs are still there, so the DROP TABLE text was not run, and the row
    // added next gets ID 13.
    EXPECT_EQ(lib.db.execAndGet("SELECT count(*) FROM Songs").getInt(), 12);
    // A text is searched on its first 255 characters.
    const std::string longTitle = std::string(300, 'q');
    // The stored title has 255 q's and then a z, so the 300 q's as a whole are not in it. Cut to
    // 255 the text matches; cut to 256 it would not.
    DataRow row;
    row.title = std::string(255, 'q') + "z";
    AddDataRow(lib.db, row);
    EXPECT_EQ(lib.index.MatchIds(SearchField::Title, longTitle), (Ids{13}));
}

// Blanks are ignored here, so "my way" finds songs 1 and 2, while MatchIds, where they count,
// finds only 1.
TEST(SearchIndex, FindNextCandidatesIgnoreBlanksAndShortTextsAgreeWithTheIndex) {
    SearchLibrary lib;
    EXPECT_EQ(lib.index.MatchTitlesNoBlanks("my way"), (Ids{1, 2}));
    EXPECT_EQ(lib.index.MatchTitlesNoBlanks("perche"), (Ids{3, 4}));
    EXPECT_EQ(lib.index.MatchTitlesNoBlanks("rock'n'roll"), (Ids{12}));
    // Every text of 1 to 4 characters taken from the titles: the scan (1-2)
    // and the trigram path (3-4) give what a brute-force fold finds.
    std::vector<std::pair<int64_t, std::string>> titles;
    SQLite::Statement q(lib.db, "SELECT ID, Title FROM Songs ORDER BY ID");
    while (q.executeStep()) titles.emplace_back(q.getColumn(0).getInt64(), q.getColumn(1).getString());
    auto stripped = [](std::string s) {
        std::erase(s, ' ');
        return s;
    };
    for (const auto& [id, title] : titles) {
        std::u32string cps;
        // Folding can change the number of characters, so it comes before the cutting. Working on
        // code points keeps a needle from starting or ending inside a UTF-8 sequence.
        const std::string f = stripped(TextFold::fold(title));
        for (size_t pos = 0; pos < f.size();) cps.push_back(TextFold::decode(f, pos));
        // A title of 5 characters gives needles at 0 and 1 for length 4. Adding len to at, not
        // subtracting it from the size, keeps shorter titles from wrapping the unsigned value.
        for (size_t len = 1; len <= 4; ++len)
            for (size_t at = 0; at + len <= cps.size(); ++at) {
                std::string needle;
                for (size_t i = at; i < at + len; ++i) TextFold::appendUtf8(needle, cps[i]);
                Ids want;
                for (const auto& [other, t] : titles)
                    if (stripped(TextFold::fold(t)).find(needle) != std::string::npos) want.push_back(other);
                ASSERT_EQ(lib.index.MatchTitlesNoBlanks(needle), want) << needle;
            }
    }
}

TEST(SearchIndex, TheIndexFollowsEveryUpdateAndDelete) {
    SearchLibrary lib;
    {
        SQLite::Statement u(lib.db, SongDbStatements::UpdateCell(SongsColumn::Title));
        u.bind(1, "Yesterday");
        u.bind(2, 5);
        u.exec();
    }
    EXPECT_EQ(lib.index.MatchIds(SearchField::Title, "don't"), (Ids{6}));
    EXPECT_EQ(lib.index.MatchIds(SearchField::Title, "yesterday"), (Ids{5}));
    // The delete statement is given no ID; it works on the selection, which therefore has to be
    // filled first.
    FillSelection(lib.db, {6});
    lib.db.exec(SongDbStatements::kDeleteSelectedSongs);
    EXPECT_EQ(lib.index.MatchIds(SearchField::Title, "don"), Ids{});
    EXPECT_EQ(lib.index.MatchTitlesNoBlanks("dont"), Ids{});
    // The index's integrity check passes after the changes.
    EXPECT_NO_THROW(lib.db.exec("INSERT INTO SongSearch(SongSearch, rank) VALUES ('integrity-check', 0)"));
    // A condition for other queries combines with their own filters.
    const SqlCondition c = SearchIndex::FoldedContains(SearchField::Interpreter, "lucio dalla");
    // The values stand in the order of their conditions in the SQL: those of the search first,
    // then 12 for kListIs.
    std::vector<DbValue> params = c.params;
    params.emplace_back(int64_t{12});
    EXPECT_EQ(QueryIds(lib.db, "SELECT ID FROM Songs WHERE " + c.sql + " AND " + SongDbStatements::kListIs +
                                   " ORDER BY ID", params),
              (Ids{4}));
}

TEST(SearchIndex, MatchIdsEqualsABruteForceFoldOnAGeneratedLibrary) {
    QTemporaryDir dir(QDir::tempPath() + "/zv-search-XXXXXX");
    const fs::path file = CreateTestLibrary(fs::path(dir.path().toStdString()));
    Connection c(file, OpenMode::WorkerWrite);
    const SongLibrary gen = make_song_library(10000, 7);
    const auto ids = WriteSongLibrary(c.db(), gen);
    SearchIndex index(c.db());
    // The folds of every row, computed here independently of SQLite.
    std::vector<std::array<std::string, 4>> folds;
    // The four folds stand in the numeric order of SearchField, because the field's value is used
    // below as the index into them.
    for (const DataRow& r : gen.rows)
        folds.push_back({TextFold::fold(r.title), TextFold::fold(r.interpreter), TextFold::fold(r.author),
                         TextFold::fold(r.file)});
    // The fixed seed gives the same 500 texts on each run, so a mismatch can be repeated.
    std::mt19937 rng(500);
    const std::vector<std::string> extras = {"é", "E", "ß", "SS", "'", "’", " ", "%", "_", "œ", "ñ", "Ü", "x", "\""};
    for (int t = 0; t < 500; ++t) {
        // Pieces of real values (so most texts find something), changed at times.
        const DataRow& r = gen.rows[rng() % gen.rows.size()];
        const std::string& src = (t % 4 == 0) ? r.title : (t % 4 == 1) ? r.interpreter : (t % 4 == 2) ? r.author : r.file;
        std::u32string cps;
        for (size_t pos = 0; pos < src.size();) cps.push_back(TextFold::decode(src, pos));
        // Needs a value of at least one character. With 20 characters len is 1 to 8, and a len of
        // 8 lets the piece start at 0 to 12; with 3 characters len is at most 3.
        const size_t len = 1 + rng() % std::min<size_t>(8, cps.size());
        const size_t at = rng() % (cps.size() - len + 1);
        std::string text;
        for (size_t i = at; i < at + len; ++i) TextFold::appendUtf8(text, cps[i]);
        if (rng() % 5 == 0) text += extras[rng() % extras.size()];
        // The field is drawn independently of the column the text came from, so texts are also
        // searched where they may not occur.
        const SearchField field = static_cast<SearchField>(rng() % 4);
        const std::string needle = TextFold::fold(text);
        Ids want;
        for (size_t i = 0; i < folds.size(); ++i)
            if (folds[i][static_cast<size_t>(field)].find(needle) != std::string::npos) want.push_back(ids[i]);
        ASSERT_EQ(index.MatchIds(field, text), want) << static_cast<int>(field) << " " << text;
    }
}

}  // namespace search_test
}  // namespace zv::test
