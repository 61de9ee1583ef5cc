/*
 * Searches the song grid for the next matching cell and moves the selection there. The finders
 * differ in the test they hand to Scan, which walks the cells column by column and returns the hit
 * as "c,r" text. MoveGridSelectionTo parses that text and drives the window, and ricercaInlista
 * joins search and move for the search panel. The scans leave the list state unchanged; the
 * selection changes in the move.
 */
#include "songlists/grid_find.h"

#include "core/app.h"
#include "core/core_state.h"
#include "core/options.h"
#include "songlists/song_grid.h"
#include "songlists/songlists_state.h"

#include <QString>

#include <functional>

namespace zv {

namespace {

// Removes the space character and no other white space, so "My Song" and "mysong" compare equal.
QString Folded(std::string_view s) {
    QString q = QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
    q.remove(QLatin1Char(' '));
    return q.toCaseFolded();
}

std::string CellText(int c, int r) { return std::to_string(c) + "," + std::to_string(r); }

// The two passes over the list; test(entry, pass) decides a cell (an empty
// cell passes an empty entry).
std::string Scan(const SongListsState& s, const Settings& opt, int col, int row,
                 const std::function<bool(const SongEntry&, int pass)>& test) {
    const int rows = ScanRows(s, opt.GridLayout != 1);
    if (rows <= 0) return {};
    int startCol = col, startRow = row + 1;
    // From the last row the scan goes on at the top of the next column: with 20 rows, cell 2,19
    // leads to 3,0.
    if (row >= rows - 1) {
        startCol = col + 1;
        startRow = 0;
    }
    static const SongEntry kEmpty;
    // Pass 2 restarts at 0,0 and runs through the whole list, so the selected cell is tested again
    // and a sole match is found anew. The cells after it are tested twice because a test may
    // depend on the pass.
    for (int pass = 1; pass <= 2; ++pass) {
        const int fromCol = pass == 1 ? startCol : 0;
        for (int c = fromCol; c <= s.SongGridCols; ++c) {
            for (int r = (pass == 1 && c == startCol) ? startRow : 0; r < rows; ++r) {
                const SongEntry* e = GridEntryAt(s, c, r);
                if (test(e ? *e : kEmpty, pass)) return CellText(c, r);
            }
            const SongEntry* last = GridEntryAt(s, c, rows - 1);
            // Leaves the column loop and so ends this pass; pass 1 still goes on to pass 2.
            if (!last || last->Title.empty()) break;  // the list ends in this column
        }
    }
    return {};
}

std::string ByContains(const SongListsState& s, const Settings& opt, std::string_view text, int col, int row) {
    const QString t = Folded(text);
    // A text that is empty once its spaces are gone matches the first cell tested, even an empty
    // one.
    return Scan(s, opt, col, row, [&](const SongEntry& e, int) { return t.isEmpty() || Folded(e.Title).contains(t); });
}

}  // namespace

int ScanRows(const SongListsState& s, bool oneColumn) { return oneColumn ? s.GridRows : s.RowsPerColumn; }

std::string FindGridCellByInitial(const SongListsState& s, const Settings& opt, int key, int col, int row) {
    const int mode = opt.GridInfoMode;
    if (mode < 0 || mode > 13) return {};
    // Keys outside a-z, digits included, count as not lower case.
    const bool lower = key >= 'a' && key <= 'z';
    const QString typed = QString(QChar(key)).toUpper();
    // Whether Info + title is compared (else the title), by mode, case and pass.
    auto infoFirst = [&](int pass) {
        // In mode 4 a "B" compares Info + title and a "b" the title; odd modes swap the two. Modes
        // 12 and 13 compare the title in pass 1 and let the case decide in pass 2.
        if (mode <= 11) return (mode % 2 == 0) ? !lower : lower;
        if (pass == 1) return false;
        return mode == 12 ? !lower : lower;
    };
    return Scan(s, opt, col, row, [&](const SongEntry& e, int pass) {
        const std::string text = infoFirst(pass) ? e.Info + e.Title : e.Title;
        if (text.empty()) return false;
        const QString q = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
        return q.left(1).toUpper() == typed;
    });
}

std::string FindGridCellByText(const SongListsState& s, const Settings& opt, std::string_view text, int col, int row) {
    return ByContains(s, opt, text, col, row);
}

std::string FindGridCellFrom(const SongListsState& s, const Settings& opt, std::string_view text, int col, int row) {
    return ByContains(s, opt, text, col, row);
}

std::string FindGridCellMatching(const SongListsState& s, const Settings& opt, std::string_view text, int col,
                                 int row) {
    QString t = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    t.remove(QLatin1Char(' '));
    t = t.toUpper();
    return Scan(s, opt, col, row, [&](const SongEntry& e, int) {
        QString title = QString::fromUtf8(e.Title.data(), static_cast<qsizetype>(e.Title.size()));
        title.remove(QLatin1Char(' '));
        return title.left(t.size()).toUpper() == t;
    });
}

bool MoveGridSelectionTo(App& app, const std::string& cell) {
    const size_t comma = cell.find(',');
    if (comma == std::string::npos) return false;
    // The numbers are parsed unchecked, so the cell has to be in the form CellText makes.
    const int c = std::stoi(cell.substr(0, comma));
    const int r = std::stoi(cell.substr(comma + 1));
    ISongListWindow* w = app.lists.window.get();
    if (!w) return true;
    // Redraw stays off until cell, scroll position and colour agree, so no half-done state is
    // painted.
    w->SetGridRedraw(false);
    w->SetGridCell(c, r);
    w->SetGridTopLeft(c, r);
    const SongEntry* e = GridEntryAt(app.lists, c, r);
    w->SetGridSelectionColor(e ? TypeColor(app.core.opt, e->Type) : -1);
    w->SetGridRedraw(true);
    w->FocusGrid();
    return true;
}

bool ricercaInlista(App& app, std::string_view text) {
    SongListsState& s = app.lists;
    ISongListWindow* w = s.window.get();
    // Without a window the scan starts after cell 0,0.
    const int col = w ? w->GridCol() : 0, row = w ? w->GridRow() : 0;
    const std::string found = FindGridCellByText(s, app.core.opt, text, col, row);
    if (found.empty()) {
        if (w) w->SearchCtlNoResult();
        return false;
    }
    if (w) w->SetFrameListVisible(true);
    MoveGridSelectionTo(app, found);
    // Read after the move, so the window's position is already the found cell.
    const SongEntry e = w ? GridCell(s, w->GridCol(), w->GridRow()) : SongEntry{};
    if (w) w->SetLbListCaption(e.Title + " - " + e.Info);
    s.GridListNo = e.ListNo;
    return true;
}

}  // namespace zv
