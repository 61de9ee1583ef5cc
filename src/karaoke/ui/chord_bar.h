#pragma once
// The karaoke monitor's chord bar ChordFlex: one row of up to nine cells. A
// scrolling bar emphasises its second cell; a paged bar highlights the cell
// of the current chord. Cell texts are written only when they change.

#include <QtWidgets/QTableWidget>

#include <array>
#include <string>

namespace zv {

class ChordBar : public QTableWidget {
    Q_OBJECT
public:
    explicit ChordBar(QWidget* parent = nullptr);

    // LayoutMonitorChordBar: size B (Chrdbarsize), N cells (1..9; other
    // counts leave the bar as it is), the bar's width, the mode and the four
    // colours (red in the low byte).
    void Layout(int size, int cells, int width, bool scrolling, const std::array<int, 4>& colors);

    // Writes the cells whose text differs; returns how many were written.
    int UpdateCells(const std::array<std::string, 9>& texts);
    // Paged bar: selects column `cursor mod N` when it moved.
    void SelectCursorColumn(int cursor);

    int Cells() const { return columnCount(); }
    std::string CellText(int i) const;
    int SelectedColumn() const { return selected_; }
    int CellWrites() const { return writes_; }

private:
    int writes_ = 0;
    int selected_ = -1;
    bool scrolling_ = true;
};

}  // namespace zv
