// Find next, the search filter and the duplicates view on fixture A.

#include "core/app.h"
#include "core/core_state.h"
#include "core/language.h"
#include "database/database_state.h"
#include "database/grid_controller.h"
#include "database/song_db.h"
#include "database/song_filter.h"
#include "platform/db/connection.h"
#include "platform/db/text_fold.h"
#include "tests/support/fixture_a_grid.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace zv::db::search_filter_test {
namespace {

using Ids = std::vector<std::int64_t>;

// Tests act through the grid and read the outcome from the hooks, which record the shown IDs, the
// current row and a log of calls. The list is loaded first because both searches need its rows,
// and the log is then emptied so that a test sees just the calls it caused.
struct SearchRig : test::FixtureAGrid {
    SearchRig() {
        grid->RefreshList();  // rows 1-12 are IDs 1-12
        hooks.log.clear();
    }
    Ids Search(SearchField field, const std::string& text) {
        grid->titoloRic = text;
        grid->OptionSearch = field;
        grid->CmdSearchFilter_Click();
        return hooks.rows;
    }
    // The current row stays in the hooks between calls, so calling this again with the same text
    // continues from the last hit.
    int FindNext(const std::string& text) {
        grid->titoloRic = text;
        grid->CmdFindNext_Click();
        return hooks.currentRow;
    }
};

TEST(FindNext, WalksTitlesFromTheRowAfterTheCurrentOneAndWraps) {
    SearchRig r;
    // Row 12 is the last one, so the first search has to wrap before it can reach row 1.
    r.hooks.currentRow = 12;
    EXPECT_EQ(r.FindNext("my way"), 1);
    EXPECT_EQ(r.FindNext("my way"), 2);
    // From row 2 the search goes on to the end and round to row 1. The text matches "my way"
    // titles although it has other case and no blank.
    EXPECT_EQ(r.FindNext("MYWAY"), 1);
    EXPECT_EQ(r.FindNext("perche"), 3);
    EXPECT_EQ(r.FindNext("perche"), 4);
    EXPECT_EQ(r.FindNext("perche"), 3);
    // Find next searches titles whatever field the filter would take.
    r.grid->OptionSearch = SearchField::Interpreter;
    EXPECT_EQ(r.FindNext("frank"), 3);  // nothing found: the row stays
}

TEST(FindNext, ASingleMatchIsMarkedAgainAndAnEmptyTextDoesNothing) {
    SearchRig r;
    r.hooks.currentRow = 11;
    // The current row is looked at last, after 12 and then 1 to 10. That is how a lone match finds
    // itself again, and it still gets the full set of calls.
    EXPECT_EQ(r.FindNext("groove"), 11);
    EXPECT_EQ(r.hooks.log, (std::vector<std::string>{"GoToCell 11,3", "MarkCurrentRow 11", "ShowSongInPreview 11"}));
    r.hooks.log.clear();
    EXPECT_EQ(r.FindNext(""), 11);
    EXPECT_TRUE(r.hooks.log.empty());
    // Not found: no marker, no box, but the preview shows the current row.
    EXPECT_EQ(r.FindNext("zzz"), 11);
    EXPECT_EQ(r.hooks.log, (std::vector<std::string>{"ShowSongInPreview 11"}));
    EXPECT_TRUE(r.boxes->shown.empty());
}

// The expected row is worked out by a plain scan of the titles, independent of the grid's own
// search, and the two must agree for every text and start row.
TEST(FindNext, AgreesWithAFoldedScanOfTheGridsTitlesForShortAndLongTexts) {
    SearchRig r;
    std::vector<std::string> titles;
    // Ordering by ID lines the titles up with the grid: the title of row n is at index n - 1.
    SQLite::Statement q(r.app.db.songDb.ui().db(), "SELECT Title FROM Songs ORDER BY ID");
    while (q.executeStep()) titles.push_back(q.getColumn(0).getString());
    // Blanks are removed from both the title and the text after folding, so " w" looks for a plain
    // "w".
    auto strip = [](std::string s) {
        s.erase(std::remove(s.begin(), s.end(), ' '), s.end());
        return s;
    };
    for (const char* text : {"o", "r", "n'", "ß", "e", "ay", "oe", "’", "50%", "_r", " w", "rock 'n", "PERCHÉ"}) {
        for (int start : {0, 4, 12}) {
            int expected = 0;
            const std::string needle = strip(platform::db::TextFold::fold(text));
            for (int k = 1; k <= 12 && !expected; ++k) {
                // Rows count from 1, and the walk begins just after the start. From 4 it takes 5
                // to 12, then 1 to 4, so the start row comes last; from 12 it begins at (12 + 1 -
                // 1) % 12 + 1 = 1. A start of 0 means no current row and begins at row 1.
                const int row = (start + k - 1) % 12 + 1;
                if (strip(platform::db::TextFold::fold(titles[static_cast<size_t>(row - 1)])).find(needle) !=
                    std::string::npos)
                    expected = row;
            }
            // Column 3 is the title. When no title matches, expected is still 0, and the grid must
            // return 0 as well.
            EXPECT_EQ(r.grid->FindRowInGrid(text, start, 3), expected) << text << " from " << start;
        }
    }
}

TEST(SearchFilter, EveryCharacterIsLiteralAndTheFoldIgnoresCaseAndAccents) {
    SearchRig r;
    struct Case {
        SearchField field;
        const char* text;
        Ids rows;
    };
    // The signs are ones that pattern or full-text searches treat specially. As a LIKE wildcard,
    // "_" would match every title that is not empty; taken literally it finds row 7 alone. The
    // text with OR and NEAR must likewise find nothing without raising an error box.
    const Case cases[] = {
        {SearchField::Title, "don't", {5, 6}},  // quotes are kept, ’ folds to '
        {SearchField::Title, "dont", {}},
        {SearchField::Title, "perché no", {3, 4}},
        {SearchField::Title, "strasse", {8}},
        {SearchField::Title, "oe", {9}},
        {SearchField::Title, "50%", {7}},
        {SearchField::Title, "_", {7}},
        {SearchField::Title, "[", {}},
        {SearchField::Title, "*", {}},
        {SearchField::Title, "?", {}},
        {SearchField::Title, "#", {}},
        {SearchField::Title, "\"rock\" OR NEAR(", {}},
        {SearchField::Interpreter, "édith", {9}},
        {SearchField::Author, "x", {}},
        {SearchField::File, "myway", {1, 2}},
        {SearchField::File, "PERCHE", {3, 4}},  // the path's fold takes accents too
    };
    for (const Case& c : cases) EXPECT_EQ(r.Search(c.field, c.text), c.rows) << c.text;
    EXPECT_TRUE(r.boxes->shown.empty());
}

// Both filters, a selection and an open frame are set up beforehand, so each reset checked below
// is a real change. The descending sort shows in the result, where the two matches come as 2, 1.
TEST(SearchFilter, DropsTheFiltersAndTheSelectionSortsByTheSortColumnAndHidesTheFrames) {
    SearchRig r;
    r.hooks.loading = true;
    r.grid->cmbFilterList_Click(12);
    r.grid->CmbFilterType_Click(7);
    r.hooks.loading = false;
    r.hooks.selected = {11};
    r.hooks.searchFrame = true;
    r.sort = {4, true};  // Artist, descending
    EXPECT_EQ(r.Search(SearchField::Title, "my"), (Ids{2, 1}));
    EXPECT_EQ(r.grid->FilterListEntry(), 0);
    EXPECT_EQ(r.grid->FilterTypeEntry(), 0);
    EXPECT_TRUE(r.hooks.selected.empty());
    EXPECT_FALSE(r.hooks.searchFrame);
    const auto& log = r.hooks.log;
    EXPECT_EQ(log.back(), "search frame hidden");
    EXPECT_NE(std::find(log.begin(), log.end(), "LabelShown Shown : 2"), log.end());
    EXPECT_NE(std::find(log.begin(), log.end(), "filters 12,0"), log.end());
}

TEST(SearchFilter, AVeryLongTextIsCutAndStillBound) {
    SearchRig r;
    // The text ends up 10001 characters long, with a quote near the start and a zero character at
    // the end. Neither may break the search: it finds nothing, shows no box and still hides the
    // frame.
    std::string text(10000, 'a');
    text[3] = '\'';
    text.push_back('\0');
    EXPECT_EQ(r.Search(SearchField::Title, text), Ids{});
    EXPECT_TRUE(r.boxes->shown.empty());
    EXPECT_EQ(r.hooks.log.back(), "search frame hidden");
}

TEST(Duplicates, ListFilesThatDifferOnlyInCaseWhateverTheSort) {
    SearchRig r;
    // The odd columns sort ascending and column 6 descending. The pair must come out as 1, 2 each
    // time, so the view does not take its order from the sort.
    for (int column : {1, 3, 6, 17}) {
        r.sort = {column, column % 2 == 0};
        r.hooks.log.clear();
        r.grid->CmdDuplicati_Click();
        EXPECT_EQ(r.hooks.rows, (Ids{1, 2})) << column;  // Perché and Perche stay apart
        EXPECT_EQ(r.hooks.log.back(), "search frame hidden");
    }
}

// One button does two jobs, chosen by whether the frame is open. The first click just shows it and
// moves the focus, leaving the current row at 0 although a text is already set. The second
// searches from there, finds row 3 and keeps the frame open until it is closed by its own button.
TEST(CmdFind, OpensTheFrameOrFindsNextWhenItIsOpen) {
    SearchRig r;
    r.grid->titoloRic = "perche";
    r.grid->CmdFind_Click();
    EXPECT_EQ(r.hooks.log, (std::vector<std::string>{"search frame shown", "FocusSearchText"}));
    EXPECT_EQ(r.hooks.currentRow, 0);
    r.grid->CmdFind_Click();
    EXPECT_EQ(r.hooks.currentRow, 3);
    EXPECT_TRUE(r.hooks.searchFrame);
    r.grid->CMDokSrch_Click();
    EXPECT_FALSE(r.hooks.searchFrame);
}

}  // namespace
}  // namespace zv::db::search_filter_test
