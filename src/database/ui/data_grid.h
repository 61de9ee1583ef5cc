#pragma once
// DataGrid: the database window's song grid, a table view over the grid
// model (database/grid_model.h). It speaks the grid's own terms: rows from 1
// (row 0 is the header), Rows, Row, Col, TextMatrix, ColWidth in twips, a
// redraw switch; SetCurrentCell moves the current cell without running any
// handler, and SetGridRows takes a query's result.
//
// Qt's own selection, edit triggers and select-all are off: the window's
// handlers decide what a press, a drag, a release and a key do. A left press
// moves the current cell (each change runs SelChange), the release is the
// Click, a move with the left button alone held is a drag; a right press asks
// for the pop-up menu and leaves the current cell as it is.

#include "database/view_options.h"

#include <QTableView>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace zv::db {

class DbGridModel;

class DataGrid : public QTableView {
    Q_OBJECT
public:
    // What the window does with the grid's events. Each is the window's own
    // handler; an empty one means the event does nothing.
    struct Handlers {
        std::function<void(int row, int col)> SelChange;  // the current cell changed by the user
        std::function<void()> Click;                      // left release
        std::function<void(int row)> DragMove;            // left button alone held, row under the pointer
        std::function<void(int row, int col)> RightPress; // the pop-up menu's place
        std::function<bool(int key, int shift)> KeyDown;  // true: the key was used
        std::function<void()> GotFocus;
        std::function<void()> LostFocus;
    };

    DataGrid(DbGridModel& model, QWidget* parent = nullptr);

    DbGridModel& gridModel() const { return model_; }
    Handlers handlers;

    // Rows including the header row 0; the current row (0 none) and column.
    int Rows() const;
    int Row() const;
    int Col() const;
    QString Text() const;
    QString TextMatrix(int row, int col) const;
    bool Redraw() const { return redraw_; }
    void SetRedraw(bool on);

    // Widths in twips; 0 hides the column. The shown width is the twips ÷ 15
    // rounded half to even; a width dragged by hand becomes pixels × 15.
    int ColWidth(int col) const;
    void SetColWidth(int col, int twips);

    // Moves the current cell (grid row from 1, column 0-17) and runs no
    // handler; a cell outside the grid is ignored.
    void SetCurrentCell(int row, int col);
    // The shown song IDs in grid order; the grid row of an ID (0 none).
    const std::vector<std::int64_t>& RowIds() const;
    int RowOfId(std::int64_t id) const;
    void SetGridRows(std::vector<std::int64_t> ids);

    // The grid row under a point of the viewport (0 none).
    int RowAtY(int y) const;
    // Scrolls by whole rows (negative: up).
    void ScrollRows(int rows);
    // The first row shown at the top.
    int TopRow() const;

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;

private:
    DbGridModel& model_;
    std::array<int, kDbGridColumnCount> twips_ = kDbDefaultColumnWidths;
    bool redraw_ = true;
    bool quiet_ = false;       // a move of the window's own: no handler
    bool settingWidth_ = false;
};

}  // namespace zv::db
