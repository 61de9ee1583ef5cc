#include "database/grid_controller.h"

#include "core/app.h"
#include "core/core_state.h"
#include "core/language.h"
#include "core/services.h"
#include "database/db_window_hooks.h"
#include "platform/db/text_fold.h"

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

void Bind(SQLite::Statement& q, const std::vector<SqlValue>& binds) {
    int n = 1;
    for (const SqlValue& v : binds) {
        if (const auto* i = std::get_if<std::int64_t>(&v))
            q.bind(n++, static_cast<std::int64_t>(*i));
        else
            q.bind(n++, std::get<std::string>(v));
    }
}

std::vector<std::int64_t> RunIds(SQLite::Database& db, const std::string& sql, const std::vector<SqlValue>& binds) {
    SQLite::Statement q(db, sql);
    Bind(q, binds);
    std::vector<std::int64_t> ids;
    while (q.executeStep()) ids.push_back(q.getColumn(0).getInt64());
    return ids;
}

// The selection goes to the query as a table of integers, never as text.
void FillSelectionTable(SQLite::Database& db, const std::vector<std::int64_t>& ids) {
    db.exec("CREATE TEMP TABLE IF NOT EXISTS DbSel(ID INTEGER PRIMARY KEY)");
    SQLite::Transaction t(db);
    db.exec("DELETE FROM temp.DbSel");
    SQLite::Statement ins(db, "INSERT OR IGNORE INTO temp.DbSel(ID) VALUES (?)");
    for (std::int64_t id : ids) {
        ins.bind(1, static_cast<std::int64_t>(id));
        ins.exec();
        ins.reset();
    }
    t.commit();
}

const char* FoldColumn(SearchField f) {
    switch (f) {
        case SearchField::Artist: return "Interpreter";
        case SearchField::Author: return "Author";
        case SearchField::File: return "File";
        case SearchField::Title: break;
    }
    return "Title";
}

// The first kSearchTextMax characters (code points) of a UTF-8 text.
std::string CutText(const std::string& text) {
    size_t pos = 0;
    for (size_t n = 0; n < kSearchTextMax && pos < text.size(); ++n) platform::db::TextFold::decode(text, pos);
    return text.substr(0, pos);
}

std::string WithoutBlanks(std::string s) {
    s.erase(std::remove(s.begin(), s.end(), ' '), s.end());
    return s;
}

}  // namespace

DbGridController::DbGridController(App& app, DbWindowHooks& hooks, DbSortOrder& sort,
                                   std::function<SQLite::Database&()> connection)
    : app_(app), hooks_(hooks), sort_(sort), connection_(std::move(connection)) {}

SongFilter DbGridController::CurrentFilter() const {
    return BuildSongFilter(listEntry_, typeEntry_, hooks_.SelectedIds(), hooks_.SelectionViewMode());
}

std::vector<std::int64_t> DbGridController::FilterIds(const SongFilter& filter, const std::string& orderBy) {
    SQLite::Database& db = connection_();
    if (!filter.selection.empty()) FillSelectionTable(db, filter.selection);
    return RunIds(db, "SELECT ID FROM Songs" + filter.sqlWhere() + orderBy, filter.binds());
}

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
    // A sort column outside 1-17 sorts by ID and stays stored as it is.
    const char* column = SortColumnName(sort_.DbSortColumn);
    const char* dir = sort_.DbSortDescending ? " DESC" : "";
    const std::string orderBy = std::string(" ORDER BY ") + column + dir + (column == std::string("ID") ? "" : std::string(", ID") + dir);
    std::string failure;
    try {
        std::vector<std::int64_t> ids = FilterIds(CurrentFilter(), orderBy);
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
    if (failure.empty()) return true;
    FailureBox(failure, 123);
    return false;
}

void DbGridController::cmbFilterList_Click(int entry) {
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

bool DbGridController::ordinaDB(std::string& colonna, std::string& colonna2, std::string& other) {
    hooks_.ClearSelectionList();
    bool descending = false;
    const std::string orderBy = OrdinaDbOrderBy(colonna, colonna2, other, descending);
    sort_.DbSortDescending = descending;
    hooks_.SetGridRedraw(false);
    hooks_.HideCellEditors();
    bool ok = false;
    if (orderBy.empty()) {
        // Mended: the header texts were spliced into the query unchecked.
        FailureBox({}, 128);
    } else {
        try {
            hooks_.SetGridRows(FilterIds(CurrentFilter(), orderBy));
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
    const std::string needle = WithoutBlanks(platform::db::TextFold::fold(CutText(text)));
    const std::vector<std::int64_t>& rows = hooks_.RowIds();
    if (rows.empty()) return 0;
    std::unordered_set<std::int64_t> matches;
    try {
        SQLite::Statement q(connection_(), "SELECT ID FROM SongFold WHERE instr(replace(Title, ' ', ''), ?) > 0");
        q.bind(1, needle);
        while (q.executeStep()) matches.insert(q.getColumn(0).getInt64());
    } catch (const std::exception&) {
        return 0;
    }
    const int last = static_cast<int>(rows.size());
    const int start = std::clamp(startRow, 0, last);
    auto hit = [&](int row) { return matches.count(rows[static_cast<size_t>(row - 1)]) > 0; };
    for (int row = start + 1; row <= last; ++row)
        if (hit(row)) return row;
    for (int row = 1; row <= start; ++row)
        if (hit(row)) return row;
    return 0;
}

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
    // character of the text is literal.
    const std::string needle = platform::db::TextFold::fold(CutText(text));
    const char* column = SortColumnName(sort_.DbSortColumn);
    const char* dir = sort_.DbSortDescending ? " DESC" : "";
    std::string sql = std::string("SELECT ID FROM Songs WHERE ID IN (SELECT ID FROM SongFold WHERE instr(") +
                      FoldColumn(field) + ", ?) > 0) ORDER BY " + column + dir;
    if (column != std::string("ID")) sql += std::string(", ID") + dir;
    return RunIds(connection_(), sql, {needle});
}

std::vector<std::int64_t> DbGridController::DuplicateIds() {
    return RunIds(connection_(),
                  "SELECT ID FROM Songs WHERE File IN (SELECT File FROM Songs GROUP BY File HAVING count(*) > 1) "
                  "ORDER BY File, ID",
                  {});
}

void DbGridController::CmdSearchFilter_Click() {
    const SearchField field = OptionSearch;
    ResetFilterCombos();
    const std::string text = titoloRic;
    ShowQueryResult([&] { return SearchIds(field, text); });
}

void DbGridController::CmdDuplicati_Click() {
    ResetFilterCombos();
    ShowQueryResult([&] { return DuplicateIds(); });
}

}  // namespace zv::db
