#pragma once
// MSfilesGrid: the song grid, a table view over the song lists' model, so
// paging, drag scrolling and the keypad work on it. The current cell and the
// scroll position live only here; the running order and the song lists read
// and write them, and the model supplies the contents.

#include "shell/shell.h"

#include <QTableView>

#include <functional>

namespace zv::shell {

class SongGridWidget : public QTableView, public IGrid {
    Q_OBJECT
public:
    explicit SongGridWidget(QWidget* parent = nullptr);

    void setModel(QAbstractItemModel* model) override;

    int TopRow() const override;
    void SetTopRow(int row) override;
    int Row() const override;
    void SetRow(int row) override;
    int LeftCol() const override;
    void SetLeftCol(int col) override;
    int Col() const override;
    void SetCol(int col) override;
    int Rows() const override;
    int Cols() const override;
    int CellForeColor() const override;
    void SetBackColorSel(int color) override;
    int BackColorSel() const;
    bool Enabled() const override { return isEnabled(); }
    void SetEnabled(bool enabled) override { setEnabled(enabled); }
    void LineUp() override;
    void LineDown() override;
    void LineLeft() override;
    void LineRight() override;
    void SelChange() override;
    ScreenRect RectOnScreen() const override;

    // The current cell (both at once).
    void SetCell(int col, int row);
    // The text a cell shows ("" outside the grid).
    QString CellText(int col, int row) const;
    // Redraw: painting on or off while many cells change.
    void SetRedraw(bool on) { setUpdatesEnabled(on); }

    // The song lists' handlers: selection change, key down (before the
    // view's own movement; true when it moved the cell itself), typed
    // characters, leaving a cell, Enter and double click.
    std::function<void()> onSelChange;
    // The window sees every key first (its shortcuts), then the grid.
    std::function<void(QKeyEvent* e)> formKeyDown;
    std::function<bool(int key, int shift)> onKeyDown;
    std::function<void(int ch)> onKeyPress;
    std::function<void()> onLeaveCell;
    std::function<void()> onDoubleClick;
    std::function<void(int button)> onMouseDown;
    std::function<void(bool focused)> onFocus;

    // In the layout of several columns: how many share the visible width.
    // The widths follow the grid's own width whenever it changes (the layout
    // is first computed before the list frame reaches its size); 0 leaves
    // the column width as set.
    void SetColumnsAcross(int columns);

Q_SIGNALS:
    void doubleClickedCell();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    // Typing searches by the song lists' own rules, not the view's.
    void keyboardSearch(const QString&) override {}
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    void FitColumns();
    int columnsAcross_ = 0;
};

// Colours as stored in the options: red in the low byte.
QColor ColorFromRgb(int rgb);
int RgbFromColor(const QColor& c);

}  // namespace zv::shell
