/*
 * Moves a picked song to another place, either by shifting a vector or by rewriting its row in the
 * Songs table. PickEntry fills the shared pick; ReleasePickedEntry reads which list it came from
 * and calls ReleaseInQuickList or ReleaseInDatabase, then refreshes the grid. The database path
 * reads the two neighbours' Ordine, takes a value between them and renumbers the shown list when
 * no such value exists. A successful move clears the pick, so whatever is needed from it
 * afterwards is copied first.
 */
#include "songlists/move.h"

#include "core/app.h"
#include "core/core_state.h"
#include "core/language.h"
#include "core/options.h"
#include "database/database_state.h"
#include "database/song_db.h"
#include "shell/list_menus.h"
#include "songlists/quick_list.h"
#include "songlists/quick_list_ops.h"
#include "songlists/song_grid.h"
#include "songlists/songlists_state.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <algorithm>
#include <cmath>

namespace zv {

// The target counts positions as they were before the removal, and the song ends at exactly that
// index in either direction. With A B C D, pick 0 and target 2, the erase leaves B C D and the
// insert gives B C A D. Target count - 1 inserts at the end of the shortened list.
ReleaseOutcome ReleaseInQuickList(std::vector<SongEntry>& list, SongListPick& pick, std::int64_t target) {
    const auto count = static_cast<std::int64_t>(list.size());
    if (pick.PickedPos < 0 || pick.PickedPos >= count) {
        // The list was shortened after the pick: the index names another song
        // or none, so the pick goes.
        pick.clear();
        return ReleaseOutcome::CannotReleaseHere;
    }
    // Tested before anything is taken out, so a refusal leaves both the list and the pick as they
    // were.
    if (target < 0 || target > count - 1) return ReleaseOutcome::CannotReleaseHere;
    SongEntry moved = std::move(list[static_cast<std::size_t>(pick.PickedPos)]);
    list.erase(list.begin() + pick.PickedPos);
    list.insert(list.begin() + target, std::move(moved));
    pick.clear();
    return ReleaseOutcome::Moved;
}

// Neighbours 3 and 4 give 3.5; 7 alone goes through 9 to 8; 1 alone goes through -1 to 0. A NaN or
// infinite neighbour isn't caught here but passes into the result, so the caller has to test its
// inputs.
std::optional<float> NewOrdine(std::optional<float> before, std::optional<float> at) {
    if (before && at) return static_cast<float>((*before + *at) / 2.0f);
    if (before) {
        const float t = static_cast<float>(*before + 2.0f);
        return static_cast<float>((*before + t) / 2.0f);
    }
    if (at) {
        const float p = static_cast<float>(*at - 2.0f);
        return static_cast<float>((p + *at) / 2.0f);
    }
    return std::nullopt;
}

namespace {

// A song's Ordine: absent when no single row has the ID; a row whose Ordine
// is Null gives NaN, which asks for a renumbering like a worn-out gap.
std::optional<float> ReadOrdine(SQLite::Database& db, std::int64_t id) {
    // 0 stands for an empty cell or a position outside the list, which counts as having no
    // neighbour there.
    if (id <= 0) return std::nullopt;
    SQLite::Statement q(db, "SELECT Ordine FROM Songs WHERE ID = ?");
    q.bind(1, static_cast<int64_t>(id));
    std::optional<float> value;
    int rows = 0;
    while (q.executeStep()) {
        ++rows;
        const SQLite::Column c = q.getColumn(0);
        // Narrowed to single precision like the new value, so the caller's equality tests compare
        // floats of the same kind.
        value = c.isNull() ? std::nanf("") : static_cast<float>(c.getDouble());
    }
    if (rows != 1) return std::nullopt;
    return value;
}

// An absent neighbour is usable: it marks an end of the list, not a damaged value.
bool Usable(const std::optional<float>& v) { return !v || std::isfinite(*v); }

}  // namespace

// A refusal is an ordinary return from the callback, so write can report success for it; the
// refused flag carries it out. The pick is cleared only on the last path, which lets the user try
// another cell after any other outcome.
ReleaseOutcome ReleaseInDatabase(const DbWrite& write, SongListPick& pick, int shownList,
                                 const std::vector<std::int64_t>& shownIds, std::int64_t releaseIndex,
                                 std::string* error) {
    auto idAt = [&shownIds](std::int64_t k) -> std::int64_t {
        return k >= 0 && k < static_cast<std::int64_t>(shownIds.size()) ? shownIds[static_cast<std::size_t>(k)] : 0;
    };
    const std::int64_t atId = idAt(releaseIndex);
    // Releasing one past the end leaves at empty and takes the last song as before, which appends.
    // Further out both IDs are 0 and the release is refused.
    const std::int64_t beforeId = releaseIndex > 0 ? idAt(releaseIndex - 1) : 0;
    bool refused = false;
    std::string why;
    const bool ok = write(
        [&](SQLite::Database& db) {
            std::optional<float> at = ReadOrdine(db, atId);
            std::optional<float> before = ReadOrdine(db, beforeId);
            std::optional<float> value = NewOrdine(before, at);
            if (!value) {
                refused = true;
                return;
            }
            // Equality with a neighbour means single precision has no room left: two neighbours
            // both at 5 give 5, and the order between them would be undefined.
            const bool wornOut = !Usable(at) || !Usable(before) || (at && *value == *at) ||
                                 (before && *value == *before);
            if (wornOut) {
                // The shown list takes positions 1 to n in its present order,
                // so every gap is wide again.
                SQLite::Statement renumber(db, "UPDATE Songs SET Ordine = ? WHERE ID = ?");
                double n = 0;
                for (std::int64_t id : shownIds) {
                    if (id <= 0) continue;
                    // The counter advances only for real IDs, so skipped empty cells leave no
                    // holes in the numbering.
                    renumber.bind(1, ++n);
                    renumber.bind(2, static_cast<int64_t>(id));
                    renumber.exec();
                    // A stepped statement must be reset before new values can be bound for the
                    // next song.
                    renumber.reset();
                }
                // The neighbours' old values no longer hold after the renumbering. Between the
                // third and fourth songs the new value is now (3 + 4) / 2 = 3.5.
                at = ReadOrdine(db, atId);
                before = ReadOrdine(db, beforeId);
                value = NewOrdine(before, at);
                if (!value) {
                    refused = true;
                    return;
                }
            }
            // For any other shown list, such as 43, the song keeps its Songlist and only its
            // Ordine changes.
            if ((shownList >= 1 && shownList <= 9) || (shownList >= 11 && shownList <= 40)) {
                SQLite::Statement list(db, "UPDATE Songs SET Songlist = ? WHERE ID = ?");
                list.bind(1, shownList);
                list.bind(2, static_cast<int64_t>(pick.PickedPos));
                list.exec();
            }
            SQLite::Statement ordine(db, "UPDATE Songs SET Ordine = ? WHERE ID = ?");
            ordine.bind(1, static_cast<double>(*value));
            // In this path PickedPos is the song's ID, not a position. If the song was renumbered
            // above, this write replaces that number.
            ordine.bind(2, static_cast<int64_t>(pick.PickedPos));
            ordine.exec();
        },
        &why);
    // Comes before the test of ok, since a refused release may have ended without an error.
    if (refused) return ReleaseOutcome::CannotPlace;
    if (!ok) {
        if (error) *error = why;
        return ReleaseOutcome::Failed;
    }
    pick.clear();
    return ReleaseOutcome::Moved;
}

// --- the running program ------------------------------------------------------------

namespace {

// The boxes of a refused release carry the program's name as their title.
constexpr const char* kProgramTitle = "Zavora";
constexpr int kSlotReleaseFailed = 1075;  // "The song could not be moved: "

bool MultiColumnGrid(const App& app) { return app.core.opt.GridLayout == 1; }

std::int64_t CurrentIndex(App& app) {
    const SongListsState& s = app.lists;
    if (!s.window) return 0;
    return static_cast<std::int64_t>(
        QuickListIndex(s.window->GridCol(), s.window->GridRow(), MultiColumnGrid(app), s.RowsPerColumn));
}

// An empty cell has no type to take a colour from and passes -1 instead.
void SelectionInTypeColour(App& app) {
    SongListsState& s = app.lists;
    if (!s.window) return;
    const SongEntry* cur = GridEntryAt(s, s.window->GridCol(), s.window->GridRow());
    s.window->SetGridSelectionColor(cur ? TypeColor(app.core.opt, cur->Type) : -1);
}

}  // namespace

void PickEntry(App& app) {
    SongListsState& s = app.lists;
    if (!s.window) return;
    const int col = s.window->GridCol(), row = s.window->GridRow();
    const SongEntry* cur = GridEntryAt(s, col, row);
    // Built aside and assigned whole at the end, so the title, list and position always belong to
    // the same pick.
    SongListPick p;
    p.PickedList = s.CurrentSongList;
    p.PickedTitle = cur ? cur->Title : std::string();
    if (s.CurrentSongList == kQuickList) {
        // A cell below the quick list's last entry holds nothing to pick:
        // what was in hand is let go.
        const auto at = QuickListPickPosition(app.core.opt.GridLayout, col, row, s.RowsPerColumn, s.F10Count());
        if (!at) {
            s.Pick.clear();
            return;
        }
        p.PickedPos = *at;
    } else {
        p.PickedPos = static_cast<std::int32_t>(cur ? cur->ID : 0);
    }
    s.Pick = p;
}

void ReleasePickedEntry(App& app) {
    SongListsState& s = app.lists;
    if (!s.Pick.picked() || !s.window) return;
    ISongListWindow& w = *s.window;
    // The list the song was picked in decides the path, not the list on screen.
    if (s.Pick.PickedList == kQuickList) {
        if (ReleaseInQuickList(s.QuickList, s.Pick, CurrentIndex(app)) != ReleaseOutcome::Moved) {
            ShowMessage(app.core.services, kProgramTitle, kCannotReleaseHere, MsgIcon::Information);
            return;
        }
        aggiornaF10(app);
        SelectionInTypeColour(app);
        return;
    }
    // The shown list's IDs in grid order: the release cell and the one
    // before it, and the order a worn-out gap is renumbered in.
    std::vector<std::int64_t> ids;
    ids.reserve(s.SongGrid.size());
    for (const SongEntry& e : s.SongGrid) ids.push_back(e.ID);
    const int shown = s.CurrentSongList;
    // Copied now because a successful release clears the pick, and the search after the reload
    // needs the ID.
    const std::int64_t movedId = s.Pick.PickedPos;
    std::string error;
    const DbWrite write = [&app](const std::function<void(SQLite::Database&)>& fn, std::string* err) {
        return app.db.songDb.write(fn, err) == DbResult::Ok;
    };
    // Both failure cases return before the reload, so the grid and its current cell stay
    // untouched.
    switch (ReleaseInDatabase(write, s.Pick, shown, ids, CurrentIndex(app), &error)) {
        case ReleaseOutcome::CannotPlace:
            ShowMessage(app.core.services, kProgramTitle, kCannotPlaceItem, MsgIcon::None);
            return;
        case ReleaseOutcome::Failed:
            ShowStatus(app.core.services, Ui(app.core.lang, kSlotReleaseFailed) + error);
            return;
        case ReleaseOutcome::CannotReleaseHere:
        case ReleaseOutcome::Moved:
            break;
    }
    // Read before the list is reopened, as these are the coordinates to go back to.
    const int col = w.GridCol(), row = w.GridRow();
    s.CurrentSongList = kNoList;
    OpenSongList(app, shown);
    // The view as it was: the same cell (one column back when the list lost
    // its last column), scrolled as before.
    const int newCol = col < s.GridCols ? col : std::max(0, col - 1);
    w.SetGridTopLeft(col > 1 ? col - 1 : 0, row);
    w.SetGridCell(newCol, row);
    // The moved song becomes the current cell.
    for (std::size_t k = 0; k < s.SongGrid.size(); ++k) {
        if (s.SongGrid[k].ID != movedId) continue;
        // The grid fills column by column: with 10 rows, index 23 is column 2, row 3. In a
        // single-column grid the divisor exceeds every index, so the column is 0 and the row is
        // the index itself.
        const int rows = MultiColumnGrid(app) ? std::max(1, s.RowsPerColumn) : static_cast<int>(s.SongGrid.size()) + 1;
        w.SetGridCell(static_cast<int>(k) / rows, static_cast<int>(k) % rows);
        break;
    }
    SelectionInTypeColour(app);
}

}  // namespace zv
