/*
 * Changes the quick list held in app.lists and brings the grid and the remembered pick into line
 * with it. The grid holds its own copy of the entries, so a change to QuickList shows once
 * aggiornaF10 has copied it over. Adding and removing go through RefreshQuickListView, which wraps
 * that refill and restores the cell, while clearing calls aggiornaF10 directly and leaves the view
 * at the first cell.
 */
#include "songlists/quick_list_ops.h"

#include "core/app.h"
#include "core/core_state.h"
#include "core/options.h"
#include "sequencer/sequencer_state.h"
#include "shell/shell_state.h"
#include "songlists/quick_list.h"
#include "songlists/song_grid.h"
#include "songlists/songlists_state.h"

namespace zv {

namespace {

bool MultiColumn(const App& app) { return app.core.opt.GridLayout == 1; }

// A change drops a pick made in the quick list: its index may now name
// another song.
void DropQuickListPick(App& app) {
    if (app.lists.Pick.PickedList == kQuickList) app.lists.Pick.clear();
}

// Refills the grid from the list and puts the view back where it was: the
// remembered cell top-left and current, the selection in its type colour.
void RefreshQuickListView(App& app, bool alwaysFocus) {
    SongListsState& s = app.lists;
    ISongListWindow* w = s.window.get();
    if (!w) {
        aggiornaF10(app);
        return;
    }
    // Read before the refill, because aggiornaF10 moves the current cell and the scroll position
    // to 0, 0.
    const int row = w->GridRow(), col = w->GridCol();
    w->SetGridVisible(false);
    aggiornaF10(app);
    w->SetGridVisible(true);
    w->SetGridTopLeft(col, row);
    w->SetGridCell(col, row);
    const SongEntry* cur = GridEntryAt(s, col, row);
    w->SetGridSelectionColor(cur ? TypeColor(app.core.opt, cur->Type) : -1);
    if (alwaysFocus || w->GridVisible()) w->FocusGrid();
}

}  // namespace

void aggiornaF10(App& app) {
    SongListsState& s = app.lists;
    ShowQuickListInGrid(s, !MultiColumn(app), app.seq.SongPlayed);
    s.GridListNo = kQuickList;
    if (s.window) {
        s.window->GridReset();
        s.window->SetGridCell(0, 0);
        s.window->SetGridTopLeft(0, 0);
    }
}

bool AddToQuickList(App& app, const std::string& path) {
    SongListsState& s = app.lists;
    bool added = false;
    if (path.empty()) {
        const SongEntry* cur = s.window ? GridEntryAt(s, s.window->GridCol(), s.window->GridRow()) : nullptr;
        if (cur && !cur->Title.empty() && s.QuickList.size() < kQuickListCap) {
            // cur points into SongGrid, not QuickList, so growing this vector cannot invalidate
            // it.
            s.QuickList.push_back(*cur);
            added = true;
        }
    } else {
        added = AddToQuickList(s, path);
    }
    if (s.CurrentSongList == kQuickList && !app.shell.view.MediaExplorerVisible) RefreshQuickListView(app, false);
    return added;
}

void RemoveQuickListEntry(App& app) {
    SongListsState& s = app.lists;
    if (s.CurrentSongList != kQuickList) return;
    // The position matches a QuickList index because the grid holds the same entries in the same
    // order, which is why the list number is checked first. On the empty last cell nothing is
    // erased and the pick stays.
    if (RemoveQuickListAt(s.QuickList, static_cast<std::size_t>(QuickListPickPosition(app)))) DropQuickListPick(app);
    RefreshQuickListView(app, true);
}

void ClearQuickList(App& app) {
    SongListsState& s = app.lists;
    s.QuickList.clear();
    DropQuickListPick(app);
    if (s.CurrentSongList == kQuickList) aggiornaF10(app);
}

std::int64_t QuickListPickPosition(App& app) {
    const SongListsState& s = app.lists;
    if (!s.window) return 0;
    return static_cast<std::int64_t>(
        QuickListIndex(s.window->GridCol(), s.window->GridRow(), MultiColumn(app), s.RowsPerColumn));
}

void ReplaceQuickList(App& app, std::vector<SongEntry> entries) {
    // The grid is not refilled here; it keeps its old copies until the next fill.
    app.lists.QuickList = std::move(entries);
    DropQuickListPick(app);
}

}  // namespace zv
