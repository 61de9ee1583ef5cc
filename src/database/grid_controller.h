#pragma once
// The query side of the database window's grid: every view (the list and
// type filters with the selection, a sort by a named column, the search
// filter, the duplicates) runs one statement that yields the ordered song
// IDs and hands them to the grid; find next walks the IDs the grid shows.
// The window's effects go through DbWindowHooks.

#include "database/search_index.h"
#include "database/song_filter.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace SQLite {
class Database;
}

namespace zv {
struct App;
}

namespace zv::db {

class DbWindowHooks;


class DbGridController {
public:
    // connection gives the library's UI connection at each call (a file
    // command may have reopened it).
    DbGridController(App& app, DbWindowHooks& hooks, DbSortOrder& sort,
                     std::function<SQLite::Database&()> connection);

    // The filter combos' entries (cmbFilterList, CmbFilterType).
    int FilterListEntry() const { return listEntry_; }
    int FilterTypeEntry() const { return typeEntry_; }
    // The search frame's text box and option buttons (OptionSearch 0-3:
    // Title, Artist., Auth., File), as the widgets hold them.
    std::string titoloRic;
    SearchField OptionSearch = SearchField::Title;

    // The WHERE part of the current entries and selection.
    SongFilter CurrentFilter() const;

    // Re-queries the grid with the current filters, selection and sort; false
    // when the query failed (the grid shows again and one box tells why).
    bool RefreshList();
    // A filter combo's Click with its new entry.
    void cmbFilterList_Click(int entry);
    void CmbFilterType_Click(int entry);
    // Re-queries sorted by named columns; false when the texts are refused
    // or the query failed.
    bool ordinaDB(std::string& colonna, std::string& colonna2, std::string& other);

    // The grid row (1-based) after startRow, wrapping to row 1, whose text
    // contains the search text, blanks removed on both sides and folded; 0
    // for none. Only the title column is searched.
    int FindRowInGrid(const std::string& text, int startRow, int column);

    void CmdFind_Click();
    void CmdFindNext_Click();
    void CmdSearchFilter_Click();
    void CMDokSrch_Click();
    void CmdDuplicati_Click();

    // The IDs of a search filter on one field, sorted by the sort column.
    std::vector<std::int64_t> SearchIds(SearchField field, const std::string& text);
    // The IDs of every song whose file occurs more than once, by file then ID.
    std::vector<std::int64_t> DuplicateIds();

private:
    std::vector<std::int64_t> FilterIds(const SongFilter& filter, const std::vector<SongDbStatements::OrderTerm>& order);
    SongDbStatements::OrderTerm SortTerm() const;
    void ResetFilterCombos();
    // The steps around a search-like query: frames, count, failures ignored.
    void ShowQueryResult(const std::function<std::vector<std::int64_t>()>& query);
    void FailureBox(const std::string& reason, int titleSlot);

    App& app_;
    DbWindowHooks& hooks_;
    DbSortOrder& sort_;
    std::function<SQLite::Database&()> connection_;
    int listEntry_ = 0;
    int typeEntry_ = 0;
};

}  // namespace zv::db
