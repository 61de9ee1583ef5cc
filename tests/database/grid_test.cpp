// The grid query on fixture A: filters, sorts, the whitelisted named sorts,
// the steps around a re-query and the filter combos' Click.

#include "core/app.h"
#include "core/core_state.h"
#include "core/language.h"
#include "core/services.h"
#include "database/database_state.h"
#include "database/grid_controller.h"
#include "database/song_db.h"
#include "database/song_filter.h"
#include "platform/db/connection.h"
#include "tests/support/fixture_a_grid.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QTemporaryDir>

#include <algorithm>
#include <utility>
#include <memory>
#include <string>
#include <vector>

namespace zv::db::grid_test {
namespace {

using Ids = std::vector<std::int64_t>;

// Drives the grid controller over the twelve songs of fixture A, with recording hooks in place of
// the window. The controller takes the selection, view mode and loading flag from the hooks,
// combines them with the filter entries and the sort state, runs the query and hands the resulting
// IDs back through the hooks. Tests then compare those rows, the log of window steps and the
// message boxes shown. Refresh sets the filter entries while the loading flag is up, so the query
// runs once, with both in place. The flag must be lowered again before a test expects a Click to
// act.
struct GridRig : test::FixtureAGrid {
    Ids Refresh(int list, int type, Ids sel = {}, int mode = 0) {
        hooks.selected = std::move(sel);
        hooks.viewMode = mode;
        hooks.loading = true;  // set the entries without their Click
        grid->cmbFilterList_Click(list);
        grid->CmbFilterType_Click(type);
        hooks.loading = false;
        EXPECT_TRUE(grid->RefreshList());
        return hooks.rows;
    }
};

// Counts the statements that run on a connection while it lives.
struct StatementCounter {
    sqlite3* handle;
    std::vector<std::string> sql;
    explicit StatementCounter(SQLite::Database& db) : handle(db.getHandle()) {
        // The connection keeps this object's address, so a counter must stay where it was built.
        // The destructor removes the hook before the address goes stale.
        sqlite3_trace_v2(handle, SQLITE_TRACE_STMT, &StatementCounter::Trace, this);
    }
    ~StatementCounter() { sqlite3_trace_v2(handle, 0, nullptr, nullptr); }
    static int Trace(unsigned, void* self, void* stmt, void*) {
        // sqlite3_sql gives the text as prepared, with placeholders left as "?", so a value found
        // in it was written into the statement and not bound.
        static_cast<StatementCounter*>(self)->sql.emplace_back(sqlite3_sql(static_cast<sqlite3_stmt*>(stmt)));
        return 0;
    }
};

// Fixture A's IDs run from 1 to 12, returned in ascending order, which is also the grid's order
// when no column sort applies.
Ids AllBut(std::initializer_list<std::int64_t> out) {
    Ids ids;
    for (std::int64_t id = 1; id <= 12; ++id)
        if (std::find(out.begin(), out.end(), id) == out.end()) ids.push_back(id);
    return ids;
}

TEST(GridQuery, FiltersOnFixtureAGiveTheRowsOfTheirJetText) {
    GridRig r;
    struct Case {
        int list, type;
        Ids sel;
        int mode;
        Ids rows;
    };
    // The second and third cases split one set: list 3 with type entry 1 holds 1, 2, 3 and 12, so
    // keeping {1, 12} leaves those two and excluding them leaves {2, 3}.
    const Case cases[] = {
        {0, 0, {}, 0, AllBut({})},
        {3, 1, {1, 12}, 0, {1, 12}},
        {3, 1, {1, 12}, -1, {2, 3}},  // "kar" counts as KAR
        {0, 0, {5, 9}, -1, AllBut({5, 9})},
        {0, 24, {}, 0, {10}},
        {10, 0, {}, 0, {7}},  // "10 (res)" filters on the quick list's number
        {0, 9, {}, 0, {5}},
    };
    for (const Case& c : cases) EXPECT_EQ(r.Refresh(c.list, c.type, c.sel, c.mode), c.rows) << c.list << "/" << c.type;
    // No group entry takes the YouTube row; entry 0 does.
    for (int group = 1; group <= 6; ++group) {
        // Row 10 is the YouTube song, which entry 24 alone finds in the cases above.
        const Ids rows = r.Refresh(0, group);
        EXPECT_EQ(std::count(rows.begin(), rows.end(), 10), 0) << group;
    }
}

TEST(GridQuery, DescendingReversesEverySortExactlyAndOddColumnsSortById) {
    GridRig r;
    for (int column = 1; column <= kGridColumnCount; ++column) {
        r.sort = {column, false};
        Ids up = r.Refresh(0, 0);
        r.sort.DbSortDescending = true;
        const Ids down = r.Refresh(0, 0);
        // An exact reversal also covers rows with equal values, so the tie-break has to change
        // direction together with the column.
        std::reverse(up.begin(), up.end());
        EXPECT_EQ(down, up) << column;
    }
    for (int odd : {0, 18, -5}) {
        r.sort = {odd, false};
        EXPECT_EQ(r.Refresh(0, 0), AllBut({})) << odd;
        // The fallback to ID order applies to the query alone; the stored column number is left as
        // it was.
        EXPECT_EQ(r.sort.DbSortColumn, odd);
    }
    r.sort = {3, false};  // Title, folded for case and accents
    EXPECT_EQ(r.Refresh(3, 0), (Ids{5, 1, 2, 9, 3, 12, 8}));
}

TEST(GridQuery, RefreshListRunsItsStepsInOrderAndHandsOverOneVector) {
    GridRig r;
    // One selected ID in the default view mode narrows the result to a single row, hence the
    // counts of 1 in the log.
    r.hooks.selected = {3};
    r.grid->RefreshList();
    // The whole log is compared, so an extra, missing or moved step fails. Rows are handed over
    // once, while the grid is hidden and not redrawing, and the wait frame goes last, after the
    // labels are up to date.
    EXPECT_EQ(r.hooks.log, (std::vector<std::string>{
                               "AllSelected false", "redraw off", "grid hidden", "LabelInfoWait - Refreshing",
                               "wait shown", "SetGridRows 1", "grid shown", "redraw on", "LabelShown Shown : 1",
                               "ShowSelectionCount", "wait hidden"}));
    EXPECT_TRUE(r.boxes->shown.empty());
}

TEST(GridQuery, AFailingRefreshShowsTheGridHidesTheWaitFrameAndGivesOneBox) {
    GridRig r;
    r.Refresh(0, 0);
    // Clears the steps of the successful refresh, leaving only those of the failing one to be
    // checked.
    r.hooks.log.clear();
    // Renaming the table makes the next query fail inside SQLite while the connection stays open.
    r.db().exec("ALTER TABLE Songs RENAME TO Gone");
    EXPECT_FALSE(r.grid->RefreshList());
    ASSERT_EQ(r.boxes->shown.size(), 1u);
    EXPECT_EQ(r.boxes->shown[0].title, "Error!");
    // A position of 0 from rfind means the text begins with this line; the rest of the message is
    // left open.
    EXPECT_EQ(r.boxes->shown[0].text.rfind("Error!\r\n", 0), 0u) << r.boxes->shown[0].text;
    const auto& log = r.hooks.log;
    EXPECT_EQ(std::count(log.begin(), log.end(), "SetGridRows 12"), 0);
    auto at = [&log](const char* s) { return std::find(log.begin(), log.end(), s) - log.begin(); };
    EXPECT_GT(at("grid shown"), at("grid hidden"));
    EXPECT_GT(at("wait hidden"), at("wait shown"));
    EXPECT_EQ(log.back(), "wait hidden");
    EXPECT_EQ(r.hooks.rows.size(), 12u);  // the grid keeps what it showed
}

TEST(FilterCombos, ClickDoesNothingWhileLoadingAndOtherwiseClearsTheSelectionFirst) {
    GridRig r;
    r.hooks.loading = true;
    r.grid->cmbFilterList_Click(3);
    EXPECT_TRUE(r.hooks.log.empty());
    // The entry is stored even though the Click did nothing else, which is what Refresh relies on
    // to set filters quietly.
    EXPECT_EQ(r.grid->FilterListEntry(), 3);
    r.hooks.loading = false;
    r.hooks.selected = {1};
    r.grid->CmbFilterType_Click(8);
    // A fatal check, since the next lines index the first three log entries.
    ASSERT_GE(r.hooks.log.size(), 3u);
    EXPECT_EQ(r.hooks.log[0], "CtrlSelecting false");
    EXPECT_EQ(r.hooks.log[1], "ClearGridSelection");
    EXPECT_EQ(r.hooks.log[2], "AllSelected false");
    // List 3 is still in force from the first Click, and entry 8 takes its KAR songs 1 and 2. Had
    // the selection {1} survived, only row 1 would show.
    EXPECT_EQ(r.hooks.rows, (Ids{1, 2}));  // every row of the new filter
}

TEST(OrdinaDb, SortsByTheNamedColumnsOnListThree) {
    GridRig r;
    r.Refresh(3, 0);
    SQLite::Statement key(r.db(), "UPDATE Songs SET Extra1 = ? WHERE ID = ?");
    for (auto [id, name] : {std::pair<int, const char*>{5, "C   "}, {12, "A m "}}) {
        // Passing a length binds the four bytes as a blob, padding included, matching how the key
        // column is stored.
        key.bind(1, name, 4);  // the key name's bytes
        key.bind(2, id);
        ASSERT_EQ(key.exec(), 1);
        // SQLite refuses new bindings on a statement that has run until it is reset.
        key.reset();
    }
    struct Case {
        const char *a, *b, *other;
        Ids rows;
    };
    // By key, 12 ("A m ") comes before 5 ("C   "), then the rows without a key follow by ID.
    // Descending is the exact reverse, so those rows come first.
    const Case cases[] = {
        {"Artist", "", "", {9, 1, 2, 3, 8, 5, 12}},
        {"Key", "", "", {12, 5, 1, 2, 3, 8, 9}},  // no key (FF) sorts last
        {"Key", "", " Desc", {9, 8, 3, 2, 1, 5, 12}},
        {"Title", "", "", {5, 1, 2, 9, 3, 12, 8}},
    };
    for (const Case& c : cases) {
        std::string a = c.a, b = c.b, other = c.other;
        EXPECT_TRUE(r.grid->ordinaDB(a, b, other)) << c.a;
        EXPECT_EQ(r.hooks.rows, c.rows) << c.a << c.other;
    }
    // Grouped by list, over every list.
    r.Refresh(0, 0);
    std::string a = "SongList ,", b = "Title", other;
    EXPECT_TRUE(r.grid->ordinaDB(a, b, other));
    // Within the groups, list 3 appears as 5, 1, 2, 9, 3, 12, 8, the same order as its own title
    // sort, followed by row 7 from list 10.
    EXPECT_EQ(r.hooks.rows, (Ids{10, 5, 1, 2, 9, 3, 12, 8, 7, 11, 4, 6}));
    EXPECT_FALSE(r.sort.DbSortDescending);
}

TEST(OrdinaDb, EmptiesTheSelectionAndSetsOnlyTheDirection) {
    GridRig r;
    r.sort = {4, false};
    r.hooks.selected = {1, 2};
    r.Refresh(0, 0, {1, 2}, 0);
    std::string a = "Title", b, other = " Desc";
    EXPECT_TRUE(r.grid->ordinaDB(a, b, other));
    EXPECT_EQ(r.hooks.rows.size(), 12u);  // the selection no longer filters
    EXPECT_TRUE(r.sort.DbSortDescending);
    // A named sort leaves the stored column at 4 and changes only the direction.
    EXPECT_EQ(r.sort.DbSortColumn, 4);
    // An empty direction text must switch back to ascending, not keep the descending order of the
    // previous call.
    other.clear();
    EXPECT_TRUE(r.grid->ordinaDB(a, b, other));
    EXPECT_FALSE(r.sort.DbSortDescending);
}

TEST(OrdinaDb, ARefusedHeaderGivesTheBoxAndRunsNoStatement) {
    GridRig r;
    r.Refresh(0, 0);
    const int before = r.hooks.setGridRowsCalls;
    // Attached after the refresh, so that only statements run by the refused sort would be
    // recorded.
    StatementCounter trace(r.db());
    std::string a = "Title; DROP", b, other;
    EXPECT_FALSE(r.grid->ordinaDB(a, b, other));
    // The message is evaluated only when the check fails, and then the list has at least one entry
    // for front() to return.
    EXPECT_TRUE(trace.sql.empty()) << trace.sql.front();
    ASSERT_EQ(r.boxes->shown.size(), 1u);
    EXPECT_EQ(r.boxes->shown[0].text, "Error!");
    // A refusal has its own box, titled "Info", unlike the "Error!" title of a failed query.
    EXPECT_EQ(r.boxes->shown[0].title, "Info");
    EXPECT_EQ(r.boxes->shown[0].icon, MsgIcon::Information);
    EXPECT_EQ(r.hooks.setGridRowsCalls, before);
    // Redrawing must be on again after a refusal, or the grid would stay frozen.
    EXPECT_EQ(r.hooks.log.back(), "redraw on");
}

TEST(GridQuery, NoValueReachesTheStatementText) {
    GridRig r;
    StatementCounter trace(r.db());
    r.Refresh(37, 8, {123456, 98765}, -1);
    r.grid->titoloRic = "Perché";
    r.grid->OptionSearch = SearchField::Interpreter;
    r.grid->CmdSearchFilter_Click();
    // Together with the refresh and the search filter above, this sends a list number, selected
    // IDs and two search texts through the controller.
    r.grid->FindRowInGrid("Straße", 0, 3);
    // Without any recorded statement the loop below would pass without checking anything.
    ASSERT_FALSE(trace.sql.empty());
    // The search texts are looked for as fragments that stop before the accented letter or the
    // sharp s, in original and lower case, so a folded spelling is caught too.
    for (const std::string& s : trace.sql)
        for (const char* value : {"37", "123456", "98765", "Perch", "perch", "stra"})
            EXPECT_EQ(s.find(value), std::string::npos) << s;
}

}  // namespace
}  // namespace zv::db::grid_test
