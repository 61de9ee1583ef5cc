#pragma once
// The database window's own state, app.db.window: the row selection, the
// current-row marker, the load in progress and the values the in-grid
// editors and the preview keep between their events. It outlives the window
// (which is made at each load), so engine code and later windows read it
// without naming a widget.

#include "database/selection.h"

#include <QObject>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace zv {

struct DataBaseWState {
    // The selected songs (SelectionIdList is their text view).
    db::SelectionStore selection;
    std::string SelectionIdList() const { return selection.Text(); }
    // Select-all: every shown row counts as selected. Cleared by every
    // re-query and by the marker.
    bool AllSelected = false;
    // How a re-query applies a non-empty list: 0 only the listed rows, -1
    // every row but them (during the hide command only).
    int SelectionViewMode = 0;
    // Follow the window's key events: Ctrl alone, Shift alone.
    bool CtrlSelecting = false;
    bool ShiftSelecting = false;
    // The grid row a Shift range starts from.
    int SelectionAnchorRow = 0;
    // The cell carrying the red marker (grid rows from 1, 0 the header).
    int MarkedRow = 0;
    int MarkedCol = 0;
    // True while the load steps run: the filter combos and the preset combo
    // ignore their Click then.
    bool LoadingWindow = false;
    // The mute frame's channel list, the slider's default, the preview
    // field's text before an edit and the Autostart option kept around a
    // preview's load.
    std::string MuteEditList;
    int SliderDefault = 0;
    std::string PreviewOldText;
    int PreviewSavedAutostart = 0;

    // The window is loaded (between its load and its unload).
    bool Loaded = false;
    // LockDatabaseWindow(true) until LockDatabaseWindow(false).
    bool Locked = false;

    // Parts of the window that other pieces build into it at every load (the
    // editors, the preview): each gets the window (a DataBaseW) once its
    // named controls exist.
    std::vector<std::function<void(QObject& window)>> windowParts;
};

}  // namespace zv
