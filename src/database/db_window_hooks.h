#pragma once
// What the song database's engine code asks of the database window: its wait
// frame, its lock, the grid's rows, visibility and current cell, the marker,
// the preview, the labels, the selection store and the search frame. The
// database window implements it; the engine never names a widget.

#include <cstdint>
#include <string>
#include <vector>

namespace zv::db {

class DbWindowHooks {
public:
    virtual ~DbWindowHooks() = default;

    // The mouse pointer: the hourglass while a command works, then the arrow.
    virtual void mousePause() = 0;
    virtual void mouseReady() = 0;
    // The wait frame FrameWait and its label LabelInfoWait, repainted at once
    // so that they show during the work that follows.
    virtual void ShowWaitFrame(bool visible) = 0;
    virtual void LabelInfoWait(const std::string& text) = 0;
    // True disables the status frame, the explorer frame, the close label and
    // the grid; false enables them again.
    virtual void LockDatabaseWindow(bool locked) = 0;

    // The grid: its redraw switch, its visibility, and the ordered song IDs
    // it shows (row r of the grid is ids[r - 1]; row 0 is the header).
    virtual void SetGridRedraw(bool on) = 0;
    virtual void SetGridVisible(bool visible) = 0;
    virtual void SetGridRows(std::vector<std::int64_t> ids) = 0;
    // The IDs the grid shows now, in grid order.
    virtual const std::vector<std::int64_t>& RowIds() const = 0;
    // The grid's current row (0 the header) and moving the current cell:
    // the row becomes current, col the current column, the row scrolls to
    // the top and the grid takes the focus.
    virtual int CurrentRow() const = 0;
    virtual void GoToCell(int row, int col) = 0;
    // The red marker on the current row (also clears AllSelected).
    virtual void MarkCurrentRow() = 0;
    virtual void ShowSongInPreview() = 0;
    virtual void HideCellEditors() = 0;

    // LabelShown's caption.
    virtual void LabelShown(const std::string& text) = 0;
    virtual void ShowSelectionCount() = 0;
    virtual void ShowDatabaseStats() = 0;

    // The selection store: the selected songs' IDs in selection order, the
    // view mode (0 keep only the selection, -1 drop it), select-all, the
    // Ctrl-selection mode and the window's load in progress.
    virtual std::vector<std::int64_t> SelectedIds() const = 0;
    virtual int SelectionViewMode() const = 0;
    virtual void ClearGridSelection() = 0;
    // Empties the selection list without repainting the rows' colours.
    virtual void ClearSelectionList() = 0;
    virtual void SetAllSelected(bool on) = 0;
    virtual void SetCtrlSelecting(bool on) = 0;
    virtual bool LoadingWindow() const = 0;

    // The filter combos show these entries (no Click runs).
    virtual void ShowFilterEntries(int listEntry, int typeEntry) = 0;

    // The search frame FrameSearch: visibility, and the focus to titoloRic
    // with its whole text selected.
    virtual bool SearchFrameVisible() const = 0;
    virtual void SetSearchFrameVisible(bool visible) = 0;
    virtual void FocusSearchText() = 0;
};

}  // namespace zv::db
