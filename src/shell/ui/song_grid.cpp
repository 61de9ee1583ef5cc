#include "shell/ui/song_grid.h"

#include <QHeaderView>
#include <QScrollBar>

#include <algorithm>

namespace zv::shell {

QColor ColorFromRgb(int rgb) { return QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF); }
int RgbFromColor(const QColor& c) { return c.red() + 256 * c.green() + 65536 * c.blue(); }

SongGridWidget::SongGridWidget(QWidget* parent) : QTableWidget(parent) {
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerItem);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    horizontalHeader()->hide();
    verticalHeader()->hide();
    connect(this, &QTableWidget::currentCellChanged, this, [this] { SelChange(); });
}

void SongGridWidget::SetBounds(int rows, int cols) {
    setRowCount(std::max(0, rows));
    setColumnCount(std::max(0, cols));
}

int SongGridWidget::TopRow() const { return verticalScrollBar()->value(); }
void SongGridWidget::SetTopRow(int row) { verticalScrollBar()->setValue(row); }
int SongGridWidget::Row() const { return std::max(0, currentRow()); }
void SongGridWidget::SetRow(int row) {
    if (row >= 0 && row < rowCount()) setCurrentCell(row, std::max(0, currentColumn()));
}
int SongGridWidget::LeftCol() const { return horizontalScrollBar()->value(); }
void SongGridWidget::SetLeftCol(int col) { horizontalScrollBar()->setValue(col); }
int SongGridWidget::Col() const { return std::max(0, currentColumn()); }
void SongGridWidget::SetCol(int col) {
    if (col >= 0 && col < columnCount()) setCurrentCell(std::max(0, currentRow()), col);
}

int SongGridWidget::CellForeColor() const {
    if (const QTableWidgetItem* it = currentItem()) {
        const QBrush b = it->foreground();
        if (b.style() != Qt::NoBrush) return RgbFromColor(b.color());
    }
    return RgbFromColor(palette().color(QPalette::Text));
}

void SongGridWidget::SetBackColorSel(int color) {
    QPalette p = palette();
    p.setColor(QPalette::Highlight, ColorFromRgb(color));
    setPalette(p);
}

int SongGridWidget::BackColorSel() const { return RgbFromColor(palette().color(QPalette::Highlight)); }

void SongGridWidget::LineUp() { verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub); }
void SongGridWidget::LineDown() { verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd); }
void SongGridWidget::LineLeft() { horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub); }
void SongGridWidget::LineRight() { horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd); }

void SongGridWidget::SelChange() {
    if (onSelChange) onSelChange();
}

IGrid::ScreenRect SongGridWidget::RectOnScreen() const {
    const QPoint tl = mapToGlobal(QPoint(0, 0));
    return {static_cast<double>(tl.x()), static_cast<double>(tl.y()),
            static_cast<double>(tl.x() + width()), static_cast<double>(tl.y() + height())};
}

}  // namespace zv::shell
