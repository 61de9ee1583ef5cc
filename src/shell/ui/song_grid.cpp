/*
 * Shows a Qt item model as a table of equal-sized cells and reports cell changes, keys, mouse
 * presses and focus through optional callbacks. The cell setters go through the selection model,
 * as the view's own key and mouse moves do, so both end in the handler connected in setModel,
 * which calls onLeaveCell and then SelChange. Columns are sized from columnsAcross_ and the
 * viewport width, again on each resize, and paintEvent extends the grid lines over the space right
 * of the last column. Colours cross the interface as integers with red in the lowest byte.
 */
#include "shell/ui/song_grid.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QResizeEvent>
#include <QScrollBar>

#include <algorithm>

namespace zv::shell {

// 255 is pure red and 16711680 (255 * 65536) pure blue; bits above the lowest 24 are dropped.
QColor ColorFromRgb(int rgb) { return QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF); }
int RgbFromColor(const QColor& c) { return c.red() + 256 * c.green() + 65536 * c.blue(); }

SongGridWidget::SongGridWidget(QWidget* parent) : QTableView(parent) {
    // Scrolling per item makes the scroll bar values count rows and columns, which TopRow, LeftCol
    // and their setters rely on; per pixel they would be pixel offsets.
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerItem);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setTabKeyNavigation(false);
    horizontalHeader()->hide();
    verticalHeader()->hide();
    // Every row and column the same size: the view then never measures the
    // 120,000 rows of a long list one by one.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
}

void SongGridWidget::setModel(QAbstractItemModel* m) {
    QTableView::setModel(m);
    // The base call installs a new selection model, so the connection below has to come after it.
    if (!selectionModel()) return;
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& now, const QModelIndex& before) {
                // With no current cell before, as on the first selection, there is nothing to
                // leave and only SelChange runs.
                if (before.isValid() && now != before && onLeaveCell) onLeaveCell();
                SelChange();
            });
    // A new shape: the current cell goes back to the top left.
    connect(m, &QAbstractItemModel::modelReset, this, [this] {
        if (model() && model()->rowCount() > 0 && model()->columnCount() > 0)
            selectionModel()->setCurrentIndex(model()->index(0, 0), QItemSelectionModel::ClearAndSelect);
    });
}

int SongGridWidget::Rows() const { return model() ? model()->rowCount() : 0; }
int SongGridWidget::Cols() const { return model() ? model()->columnCount() : 0; }

int SongGridWidget::TopRow() const { return verticalScrollBar()->value(); }
void SongGridWidget::SetTopRow(int row) { verticalScrollBar()->setValue(row); }
// Without a current cell the index gives -1, reported here as 0, so 0 does not prove that a cell
// is selected.
int SongGridWidget::Row() const { return std::max(0, currentIndex().row()); }
int SongGridWidget::Col() const { return std::max(0, currentIndex().column()); }

void SongGridWidget::SetCell(int col, int row) {
    // A position outside the model is ignored, not clamped: with 10 rows, row 10 leaves the
    // current cell as it is.
    if (!model() || row < 0 || col < 0 || row >= Rows() || col >= Cols()) return;
    selectionModel()->setCurrentIndex(model()->index(row, col), QItemSelectionModel::ClearAndSelect);
}
void SongGridWidget::SetRow(int row) { SetCell(Col(), row); }
void SongGridWidget::SetCol(int col) { SetCell(col, Row()); }
int SongGridWidget::LeftCol() const { return horizontalScrollBar()->value(); }
void SongGridWidget::SetLeftCol(int col) { horizontalScrollBar()->setValue(col); }

QString SongGridWidget::CellText(int col, int row) const {
    if (!model() || row < 0 || col < 0 || row >= Rows() || col >= Cols()) return {};
    return model()->index(row, col).data(Qt::DisplayRole).toString();
}

int SongGridWidget::CellForeColor() const {
    if (model() && currentIndex().isValid()) {
        const QVariant v = currentIndex().data(Qt::ForegroundRole);
        if (v.canConvert<QBrush>()) {
            const QBrush b = v.value<QBrush>();
            // A brush without a style carries no colour of its own, so the palette's text colour
            // is used instead.
            if (b.style() != Qt::NoBrush) return RgbFromColor(b.color());
        }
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

void SongGridWidget::keyPressEvent(QKeyEvent* e) {
    if (formKeyDown) formKeyDown(e);
    // The modifiers add up as bits: Shift with Ctrl gives 3.
    int shift = 0;
    if (e->modifiers() & Qt::ShiftModifier) shift |= 1;
    if (e->modifiers() & Qt::ControlModifier) shift |= 2;
    if (e->modifiers() & Qt::AltModifier) shift |= 4;
    // Up and Down are passed as 38 and 40, other keys with Qt's own code.
    const int key = e->key() == Qt::Key_Up ? 38 : e->key() == Qt::Key_Down ? 40 : e->key();
    // After a column wrap the view's own arrow movement is left out, so one
    // press moves one cell.
    const bool moved = onKeyDown && onKeyDown(key, shift);
    if (!moved) QTableView::keyPressEvent(e);
    const QString text = e->text();
    // Runs after the view has handled the key, so the callback sees the cell already moved to.
    // Return or Enter without text still reports 13.
    if (onKeyPress && !text.isEmpty()) onKeyPress(text.at(0).unicode());
    else if (onKeyPress && (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)) onKeyPress(13);
    // A key the base view ignored would otherwise travel on to the parent widget, although
    // formKeyDown has already had it.
    e->accept();
}

void SongGridWidget::mousePressEvent(QMouseEvent* e) {
    // The base call comes first so that onMouseDown finds the pressed cell already current.
    QTableView::mousePressEvent(e);
    if (onMouseDown) onMouseDown(e->button() == Qt::RightButton ? 2 : e->button() == Qt::MiddleButton ? 4 : 1);
}

void SongGridWidget::mouseDoubleClickEvent(QMouseEvent* e) {
    QTableView::mouseDoubleClickEvent(e);
    if (e->button() != Qt::LeftButton) return;
    if (onDoubleClick) onDoubleClick();
    Q_EMIT doubleClickedCell();
}

void SongGridWidget::focusInEvent(QFocusEvent* e) {
    QTableView::focusInEvent(e);
    if (onFocus) onFocus(true);
}

void SongGridWidget::focusOutEvent(QFocusEvent* e) {
    QTableView::focusOutEvent(e);
    if (onFocus) onFocus(false);
}

void SongGridWidget::SetColumnsAcross(int columns) {
    // Zero or less turns off both the fitting and the extra grid lines; the column width set last
    // stays.
    columnsAcross_ = std::max(0, columns);
    FitColumns();
}

void SongGridWidget::FitColumns() {
    if (columnsAcross_ <= 0) return;
    // Whole pixels only: 1000 across 3 columns gives 333 each and leaves one over. The minimum of
    // 1 covers a viewport narrower than the column count.
    horizontalHeader()->setDefaultSectionSize(std::max(1, viewport()->width() / columnsAcross_));
}

void SongGridWidget::paintEvent(QPaintEvent* e) {
    QTableView::paintEvent(e);
    // The model holds only the columns the list fills; the frame is laid out
    // for the columns across. The cells past the last column are drawn empty
    // with their lines, so a short list reads as a grid over the whole frame
    // and not as one narrow column beside a blank field.
    if (columnsAcross_ <= 0 || !model() || !showGrid() || Rows() <= 0 || Cols() <= 0) return;
    const int lastCol = Cols() - 1;
    const int width = columnWidth(0);
    const int x0 = columnViewportPosition(lastCol) + columnWidth(lastCol);
    // A zero width would also keep the loop over x below from ever advancing.
    if (width <= 0 || x0 >= viewport()->width()) return;
    const int top = rowAt(0);
    // rowAt gives -1 when no row lies at the top edge; the lines then start from 0.
    const int y0 = top < 0 ? 0 : rowViewportPosition(top);
    QPainter p(viewport());
    const QStyleOptionViewItem option;
    p.setPen(QPen(QColor::fromRgba(static_cast<QRgb>(style()->styleHint(QStyle::SH_Table_GridLineColor, &option, this))),
                  0, gridStyle()));
    const int rowHeight = std::max(1, verticalHeader()->defaultSectionSize());
    // The lines end with the last row or the viewport, whichever comes first, so the area below a
    // short list stays blank.
    const int bottom = std::min(viewport()->height(), rowViewportPosition(Rows() - 1) + rowHeight);
    // Each line sits on the last pixel of its column: with one 200-pixel column at 0 and a
    // 600-pixel viewport, at 399 and 599; the one at 799 is clipped.
    for (int x = x0 + width - 1; x < viewport()->width() + width; x += width) p.drawLine(x, 0, x, bottom - 1);
    for (int y = y0 + rowHeight - 1; y < bottom; y += rowHeight) p.drawLine(x0, y, viewport()->width(), y);
}

void SongGridWidget::resizeEvent(QResizeEvent* e) {
    QTableView::resizeEvent(e);
    FitColumns();
}

}  // namespace zv::shell
