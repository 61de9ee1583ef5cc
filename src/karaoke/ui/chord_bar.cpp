/*
 * Shows chords as a one-row table in one of two modes. Layout fixes the mode, cell count, sizes
 * and colours, UpdateCells fills in the texts, and SelectCursorColumn moves the highlight in paged
 * mode only. The mode is remembered from the last accepted Layout, so Layout comes before the
 * other two.
 */
#include "karaoke/ui/chord_bar.h"

#include <QtWidgets/QHeaderView>

#include <algorithm>

namespace zv {

namespace {

QColor FromColorRef(int c) {
    const auto v = static_cast<unsigned>(c);
    return QColor(static_cast<int>(v & 0xFF), static_cast<int>((v >> 8) & 0xFF), static_cast<int>((v >> 16) & 0xFF));
}

}  // namespace

ChordBar::ChordBar(QWidget* parent) : QTableWidget(1, 4, parent) {
    setObjectName("ChordFlex");
    horizontalHeader()->hide();
    verticalHeader()->hide();
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::NoFocus);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setFrameShape(QFrame::NoFrame);
}

void ChordBar::Layout(int size, int cells, int width, bool scrolling, const std::array<int, 4>& colors) {
    // Also keeps the division by cells below from meeting zero, and the count within the nine
    // texts UpdateCells takes.
    if (cells < 1 || cells > 9) return;
    scrolling_ = scrolling;
    const int b = std::max(size, 1);
    // Size 30 gives 10 + 30 + 8 = 48 pixels.
    const int height = b / 3 + b + 8;
    resize(std::max(width, 0), height);
    if (columnCount() != cells) setColumnCount(cells);
    QFont f = font();
    // Size 30 gives 28 * 4 / 3, rounded to 37 pixels; the lower bound matters for sizes up to 2,
    // as a pixel size must be above zero.
    f.setPixelSize(std::max(1, static_cast<int>(std::lround((b - 2) * 4.0 / 3.0))));
    setFont(f);
    setRowHeight(0, height);
    // Whole pixels only: 800 over 9 cells gives 88 each and leaves 8 pixels at the right.
    const int columnWidth = std::max(width, 0) / cells;
    for (int i = 0; i < cells; ++i) {
        setColumnWidth(i, columnWidth);
        QTableWidgetItem* it = item(0, i);
        if (!it) {
            it = new QTableWidgetItem();
            setItem(0, i, it);
        }
        it->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        QFont cf = f;
        if (scrolling) {
            const int bg = i == 0 ? colors[3] : i == 1 ? colors[1] : colors[0];
            it->setBackground(FromColorRef(bg));
            if (i == 1) {
                it->setForeground(FromColorRef(colors[2]));
                cf.setPixelSize(std::max(1, static_cast<int>(std::lround((b + 2) * 4.0 / 3.0))));
            }
        } else {
            it->setBackground(FromColorRef(colors[0]));
        }
        it->setFont(cf);
    }
    QPalette p = palette();
    p.setColor(QPalette::Highlight, scrolling ? Qt::transparent : FromColorRef(colors[2]));
    setPalette(p);
    setSelectionMode(scrolling ? QAbstractItemView::NoSelection : QAbstractItemView::SingleSelection);
    if (scrolling) {
        clearSelection();
        // Forgets the column so that the next paged bar selects its cell even if the number is the
        // same as before.
        selected_ = -1;
    }
}

int ChordBar::UpdateCells(const std::array<std::string, 9>& texts) {
    int n = 0;
    for (int i = 0; i < columnCount() && i < 9; ++i) {
        QTableWidgetItem* it = item(0, i);
        if (!it) {
            it = new QTableWidgetItem();
            setItem(0, i, it);
        }
        const QString t = QString::fromStdString(texts[static_cast<size_t>(i)]);
        if (it->text() != t) {
            it->setText(t);
            ++n;
        }
    }
    writes_ += n;
    return n;
}

void ChordBar::SelectCursorColumn(int cursor) {
    const int n = columnCount();
    if (scrolling_ || n < 1) return;
    // The second modulo brings negative cursors into range: with 4 columns, -1 gives -1, then 3.
    const int col = ((cursor % n) + n) % n;
    if (col == selected_) return;
    selected_ = col;
    setCurrentCell(0, col);
}

std::string ChordBar::CellText(int i) const {
    const QTableWidgetItem* it = item(0, i);
    return it ? it->text().toStdString() : std::string();
}

}  // namespace zv
