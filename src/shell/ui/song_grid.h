#pragma once
// MSfilesGrid: the song grid as a real table widget, so paging, drag
// scrolling and the keypad work on it. The current cell and the scroll
// position live only here; the running order reads and writes them, and its
// model supplies the contents.

#include "shell/shell.h"

#include <QTableWidget>

#include <functional>

namespace zv::shell {

class SongGridWidget : public QTableWidget, public IGrid {
    Q_OBJECT
public:
    explicit SongGridWidget(QWidget* parent = nullptr);

    // Rows and columns from the song grid's bounds.
    void SetBounds(int rows, int cols);

    int TopRow() const override;
    void SetTopRow(int row) override;
    int Row() const override;
    void SetRow(int row) override;
    int LeftCol() const override;
    void SetLeftCol(int col) override;
    int Col() const override;
    void SetCol(int col) override;
    int Rows() const override { return rowCount(); }
    int Cols() const override { return columnCount(); }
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

    // Redraw: painting on or off while many cells change.
    void SetRedraw(bool on) { setUpdatesEnabled(on); }

    // The song lists' selection-change handler.
    std::function<void()> onSelChange;
};

// Colours as stored in the options: red in the low byte.
QColor ColorFromRgb(int rgb);
int RgbFromColor(const QColor& c);

}  // namespace zv::shell
