/*
 * Turns the filter, sort and search choices into a query for ordered song IDs and passes the
 * result to the window through hooks_. The filter entries are kept here, while the sort order is a
 * reference shared with the owner. List refreshes and column sorts go through FilterIds, which
 * fills the selection table before its query; searches and duplicates first reset the filters and
 * then go through ShowQueryResult. Find next runs no grid query: it looks up matching titles and
 * walks the IDs already shown.
 */
#include "database/grid_controller.h"

#include "core/app.h"
#include "core/core_state.h"
#include "core/language.h"
#include "core/services.h"
#include "database/db_window_hooks.h"
#include "database/search_index.h"
#include "database/statements.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include <algorithm>
#include <exception>
#include <unordered_set>

namespace zv::db {

namespace {

constexpr const char* kRefreshing = "- Refreshing";

std::string ShownText(size_t rows) { return "Shown : " + std::to_string(rows); }

}  // namespace

DbGridController::DbGridController(App& app, DbWindowHooks& hooks, DbSortOrder& sort,
                                   std::function<SQLite::Database&()> connection)
    : app_(app), hooks_(hooks), sort_(sort), connection_(std::move(connection)) {}

SongFilter DbGridController::CurrentFilter() const {
    return BuildSongFilter(listEntry_, typeEntry_, hooks_.SelectedIds(), hooks_.SelectionViewMode());
}

SongDbStatements::OrderTerm DbGridController::SortTerm() const {
    // A sort column outside 1-17 sorts by ID and stays stored as it is.
    return {sort_.DbSortColumn, sort_.DbSortDescending};
}

// The selection table is filled and committed before the statement runs, on the same connection,
// because the WHERE part refers to it. With no selection the fill is skipped.
std::vector<std::int64_t> DbGridController::FilterIds(const SongFilter& filter,
                                                       const std::vector<SongDbStatements::OrderTerm>& order) {
    SQLite::Database& db = connection_();
    if (!filter.selection.empty()) {
        // The selection reaches the query as a table of integers, never as text.
        SQLite::Transaction t(db);
        FillSelection(db, filter.selection);
        t.commit();
    }
    return QueryIds(db, SongDbStatements::GridIds(filter.sqlWhere(), order), filter.params());
}

// The text starts with slot 123 whatever the title is. Title slot 128 gives an information box, as
// ordinaDB asks for; another slot gives a critical one.
void DbGridController::FailureBox(const std::string& reason, int titleSlot) {
    const LanguageState& lang = app_.core.lang;
    std::string text = Ui(lang, 123);
    if (!reason.empty()) text += "\r\n" + reason;
    ShowMessage(app_.core.services, Ui(lang, titleSlot), text,
                titleSlot == 128 ? MsgIcon::Information : MsgIcon::Critical);
}

bool DbGridController::RefreshList() {
    hooks_.SetAllSelected(false);
    hooks_.SetGridRedraw(false);
    hooks_.SetGridVisible(false);
    hooks_.LabelInfoWait(kRefreshing);
    hooks_.ShowWaitFrame(true);
    std::string failure;
    try {
        // The IDs are complete before SetGridRows is called, so a failed query leaves the former
        // rows in the grid and the count below is theirs.
        std::vector<std::int64_t> ids = FilterIds(CurrentFilter(), {SortTerm()});
        hooks_.SetGridRows(std::move(ids));
    } catch (const std::exception& e) {
        failure = e.what();
    }
    // Mended: a failure used to leave the grid hidden behind the wait frame.
    hooks_.SetGridVisible(true);
    hooks_.SetGridRedraw(true);
    hooks_.LabelShown(ShownText(hooks_.RowIds().size()));
    hooks_.ShowSelectionCount();
    hooks_.ShowWaitFrame(false);
    // The box waits until the grid is visible again and the wait frame is gone.
    if (failure.empty()) return true;
    FailureBox(failure, 123);
    return false;
}

void DbGridController::cmbFilterList_Click(int entry) {
    // The entry is stored even while the window loads, so a later CurrentFilter sees it although
    // no query runs now.
    listEntry_ = entry;
    if (hooks_.LoadingWindow()) return;
    hooks_.SetCtrlSelecting(false);
    hooks_.ClearGridSelection();
    RefreshList();
}

void DbGridController::CmbFilterType_Click(int entry) {
    typeEntry_ = entry;
    if (hooks_.LoadingWindow()) return;
    hooks_.SetCtrlSelecting(false);
    hooks_.ClearGridSelection();
    RefreshList();
}

// Clears the selection list before CurrentFilter reads it. The direction is stored in sort_, but
// the stored sort column is left alone, so a later RefreshList orders by that column again. An
// empty order means the texts were refused, and no query runs.
bool DbGridController::ordinaDB(std::string& colonna, std::string& colonna2, std::string& other) {
    hooks_.ClearSelectionList();
    bool descending = false;
    const auto order = OrdinaDbOrder(colonna, colonna2, other, descending);
    sort_.DbSortDescending = descending;
    hooks_.SetGridRedraw(false);
    hooks_.HideCellEditors();
    bool ok = false;
    if (order.empty()) {
        // Mended: the header texts were spliced into the query unchecked.
        FailureBox({}, 128);
    } else {
        try {
            hooks_.SetGridRows(FilterIds(CurrentFilter(), order));
            ok = true;
        } catch (const std::exception&) {
            FailureBox({}, 128);
        }
    }
    hooks_.SetGridRedraw(true);
    return ok;
}

int DbGridController::FindRowInGrid(const std::string& text, int startRow, int column) {
    (void)column;  // the title is the one column find next searches
    // Row r of the grid is rows[r - 1], and 0 is free to mean no row found.
    const std::vector<std::int64_t>& rows = hooks_.RowIds();
    if (rows.empty()) return 0;
    // The rows whose title matches, blanks removed and folded on both sides;
    // the grid's own order decides which comes next.
    std::unordered_set<std::int64_t> matches;
    try {
        for (std::int64_t id : SearchIndex(connection_()).MatchTitlesNoBlanks(text)) matches.insert(id);
    } catch (const std::exception&) {
        return 0;
    }
    const int last = static_cast<int>(rows.size());
    // A start below 0 counts as 0 and one past the end as the last row, so the two loops together
    // visit each row once. With 5 rows and start 3 the order is 4, 5, 1, 2, 3: the start row comes
    // last, and a lone match there is found again.
    const int start = std::clamp(startRow, 0, last);
    auto hit = [&](int row) { return matches.count(rows[static_cast<size_t>(row - 1)]) > 0; };
    for (int row = start + 1; row <= last; ++row)
        if (hit(row)) return row;
    for (int row = 1; row <= start; ++row)
        if (hit(row)) return row;
    return 0;
}

// The first press opens the search frame; a press while it is open acts as find next.
void DbGridController::CmdFind_Click() {
    if (hooks_.SearchFrameVisible()) {
        CmdFindNext_Click();
        return;
    }
    hooks_.SetSearchFrameVisible(true);
    hooks_.FocusSearchText();
}

void DbGridController::CmdFindNext_Click() {
    if (titoloRic.empty()) return;
    const int row = FindRowInGrid(titoloRic, hooks_.CurrentRow(), 3);
    if (row > 0) {
        hooks_.GoToCell(row, 3);
        hooks_.MarkCurrentRow();
    }
    // The preview is updated whether or not a row was found; without a hit the current row has not
    // moved.
    hooks_.ShowSongInPreview();
}

void DbGridController::CMDokSrch_Click() { hooks_.SetSearchFrameVisible(false); }

void DbGridController::ResetFilterCombos() {
    // Each change of entry runs that combo's Click, as choosing it would.
    if (typeEntry_ != 0) {
        hooks_.ShowFilterEntries(listEntry_, 0);
        CmbFilterType_Click(0);
    }
    if (listEntry_ != 0) {
        hooks_.ShowFilterEntries(0, typeEntry_);
        cmbFilterList_Click(0);
    }
}

// Runs the query at once, between the same display steps as RefreshList, but shows no box on
// failure and closes the search frame at the end. If the query throws, the former rows stay and
// the count matches them.
void DbGridController::ShowQueryResult(const std::function<std::vector<std::int64_t>()>& query) {
    // Every step from here on runs whatever the one before did.
    hooks_.SetAllSelected(false);
    hooks_.SetGridRedraw(false);
    hooks_.SetGridVisible(false);
    hooks_.LabelInfoWait(kRefreshing);
    hooks_.ShowWaitFrame(true);
    try {
        hooks_.SetGridRows(query());
    } catch (const std::exception&) {
    }
    hooks_.SetGridVisible(true);
    hooks_.SetGridRedraw(true);
    hooks_.LabelShown(ShownText(hooks_.RowIds().size()));
    hooks_.ShowSelectionCount();
    hooks_.ShowWaitFrame(false);
    hooks_.SetSearchFrameVisible(false);
}

std::vector<std::int64_t> DbGridController::SearchIds(SearchField field, const std::string& text) {
    // Mended: quotes were stripped and * ? # [ were wildcards; now every
    // character of the text is literal, and it is only ever bound.
    const SqlCondition c = SearchIndex::FoldedContains(field, text);
    return QueryIds(connection_(), SongDbStatements::FoundGridIds(" WHERE " + c.sql, {SortTerm()}), c.params);
}

std::vector<std::int64_t> DbGridController::DuplicateIds() {
    return DuplicateFileIds(connection_());
}

void DbGridController::CmdSearchFilter_Click() {
    const SearchField field = OptionSearch;
    ResetFilterCombos();
    const std::string text = titoloRic;
    // Capturing by reference is sound because ShowQueryResult calls the query before it returns
    // and does not keep it.
    ShowQueryResult([&] { return SearchIds(field, text); });
}

void DbGridController::CmdDuplicati_Click() {
    ResetFilterCombos();
    ShowQueryResult([&] { return DuplicateIds(); });
}

}  // namespace zv::db
