/*
 * Shows the grid model as a table and translates between Qt's rows from 0 and the grid's rows from
 * 1. Mouse, key and focus events end in calls to the handlers struct. Changes of the current cell
 * arrive in currentChanged, which reports them unless quiet_ marks them as the program's own.
 * Column widths are held in twips, and the pixel widths of the header are derived from them until
 * the user drags a border.
 */
#include "database/ui/data_grid.h"

#include "core/rounding.h"
#include "database/grid_model.h"

#include <QColor>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>

namespace zv::db {

namespace {

// Paints a cell's derived back colour (marker, selection) under its text.
class GridCellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    // The base call assigns backgroundBrush from the model's own background role, so the derived
    // colour has to be set after it. An invalid value leaves that background as it is.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        const QVariant back = index.data(DbGridModel::kCellBackRole);
        if (back.isValid()) option->backgroundBrush = QColor::fromRgb(static_cast<QRgb>(back.toInt()));
    }
};

// Bits add up: Shift 1, Ctrl 2, Alt 4, so Ctrl+Shift gives 3.
int ShiftState(Qt::KeyboardModifiers m) {
    return (m & Qt::ShiftModifier ? 1 : 0) | (m & Qt::ControlModifier ? 2 : 0) | (m & Qt::AltModifier ? 4 : 0);
}

}  // namespace

DataGrid::DataGrid(DbGridModel& model, QWidget* parent) : QTableView(parent), model_(model) {
    setObjectName("DataGrid");
    setModel(&model_);
    setItemDelegate(new GridCellDelegate(this));
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTabKeyNavigation(false);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    horizontalHeader()->setHighlightSections(false);
    // The marker column is 20 pixels and presets go narrower than the
    // style's own minimum.
    horizontalHeader()->setMinimumSectionSize(0);
    horizontalHeader()->setSectionsClickable(false);
    for (int c = 0; c < kDbGridColumnCount; ++c) SetColWidth(c, twips_[static_cast<size_t>(c)]);
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int c, int, int px) {
        // Only a drag by hand is stored from pixels. Without the flag, SetColWidth(c, 100) would
        // show 7 pixels and this handler would then overwrite the 100 twips with 105.
        if (settingWidth_ || c < 0 || c >= kDbGridColumnCount) return;
        twips_[static_cast<size_t>(c)] = px * kDbTwipsPerPixel;
    });
}

int DataGrid::Rows() const { return model_.rowCount() + 1; }

int DataGrid::Row() const {
    const QModelIndex i = currentIndex();
    return i.isValid() ? i.row() + 1 : 0;
}

// Gives 0 both for the first column and for no current cell; Row() being 0 tells the two apart.
int DataGrid::Col() const {
    const QModelIndex i = currentIndex();
    return i.isValid() ? i.column() : 0;
}

QString DataGrid::Text() const { return TextMatrix(Row(), Col()); }

QString DataGrid::TextMatrix(int row, int col) const {
    if (row == 0) return col >= 0 && col < kDbGridColumnCount ? model_.headerData(col, Qt::Horizontal, Qt::DisplayRole).toString() : QString();
    return model_.CellText(row, col);
}

void DataGrid::SetRedraw(bool on) {
    redraw_ = on;
    setUpdatesEnabled(on);
    if (on) viewport()->update();
}

int DataGrid::ColWidth(int col) const {
    if (col < 0 || col >= kDbGridColumnCount) return 0;
    return twips_[static_cast<size_t>(col)];
}

void DataGrid::SetColWidth(int col, int twips) {
    if (col < 0 || col >= kDbGridColumnCount) return;
    // A negative width counts as 0 and hides the column. The exact twips are kept, so ColWidth
    // returns what was set and not the rounded pixels.
    twips = std::max(0, twips);
    twips_[static_cast<size_t>(col)] = twips;
    settingWidth_ = true;
    if (twips == 0) {
        setColumnHidden(col, true);
    } else {
        setColumnHidden(col, false);
        setColumnWidth(col, roundHalfEvenTo<int>(twips / static_cast<double>(kDbTwipsPerPixel)));
    }
    settingWidth_ = false;
}

void DataGrid::SetCurrentCell(int row, int col) {
    if (row < 1 || row >= Rows() || col < 0 || col >= kDbGridColumnCount) return;
    // setCurrentIndex calls currentChanged before it returns, so the flag covers just this move.
    quiet_ = true;
    selectionModel()->setCurrentIndex(model_.index(row - 1, col), QItemSelectionModel::NoUpdate);
    quiet_ = false;
}

const std::vector<std::int64_t>& DataGrid::RowIds() const { return model_.Ids(); }

int DataGrid::RowOfId(std::int64_t id) const { return model_.RowOfId(id); }

void DataGrid::SetGridRows(std::vector<std::int64_t> ids) {
    // A change of the current cell caused by the new rows is not the user's move, so SelChange
    // stays silent.
    quiet_ = true;
    model_.SetIds(std::move(ids));
    quiet_ = false;
}

int DataGrid::RowAtY(int y) const {
    const int r = rowAt(y);
    return r < 0 ? 0 : r + 1;
}

void DataGrid::ScrollRows(int rows) {
    QScrollBar* bar = verticalScrollBar();
    // One step of the bar is one row because the constructor sets ScrollPerItem; the bar itself
    // stops at both ends.
    bar->setValue(bar->value() + rows);
}

int DataGrid::TopRow() const {
    const int r = rowAt(0);
    return r < 0 ? 0 : r + 1;
}

void DataGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    if (quiet_ || !current.isValid()) return;
    if (handlers.SelChange) handlers.SelChange(current.row() + 1, current.column());
}

void DataGrid::mousePressEvent(QMouseEvent* e) {
    const QModelIndex i = indexAt(e->position().toPoint());
    if (e->button() == Qt::RightButton) {
        if (handlers.RightPress) handlers.RightPress(Row(), Col());
        e->accept();
        return;
    }
    if (e->button() != Qt::LeftButton) return;
    setFocus(Qt::MouseFocusReason);
    // A press on the cell that is already current changes nothing and runs no SelChange; the
    // release still runs Click.
    if (i.isValid()) selectionModel()->setCurrentIndex(i, QItemSelectionModel::NoUpdate);
    e->accept();
}

void DataGrid::mouseMoveEvent(QMouseEvent* e) {
    if (e->buttons() != Qt::LeftButton) return;
    const int row = RowAtY(e->position().toPoint().y());
    // The current row follows the pointer, as the user's own move.
    if (row > 0 && row != Row()) selectionModel()->setCurrentIndex(model_.index(row - 1, std::max(Col(), 0)), QItemSelectionModel::NoUpdate);
    // Also runs when the pointer is over no row, with row 0, so the handler has to test for it.
    if (handlers.DragMove) handlers.DragMove(row);
    e->accept();
}

void DataGrid::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton && handlers.Click) handlers.Click();
    e->accept();
}

void DataGrid::mouseDoubleClickEvent(QMouseEvent* e) {
    // A double click is a press and a release to the grid.
    mousePressEvent(e);
}

void DataGrid::keyPressEvent(QKeyEvent* e) {
    // The window's handler has the first say. Of the keys it leaves, only the navigation keys
    // reach Qt; the rest are ignored so that they pass to the parent instead of starting the
    // view's search by typed text.
    if (handlers.KeyDown && handlers.KeyDown(e->key(), ShiftState(e->modifiers()))) {
        e->accept();
        return;
    }
    switch (e->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
        QTableView::keyPressEvent(e);
        return;
    default:
        e->ignore();
    }
}

void DataGrid::focusInEvent(QFocusEvent* e) {
    QTableView::focusInEvent(e);
    if (handlers.GotFocus) handlers.GotFocus();
}

void DataGrid::focusOutEvent(QFocusEvent* e) {
    QTableView::focusOutEvent(e);
    if (handlers.LostFocus) handlers.LostFocus();
}

void DataGrid::wheelEvent(QWheelEvent* e) {
    // The window's wheel rule scrolls the grid (five rows a notch); the
    // window sees the event first and takes it.
    e->ignore();
}

}  // namespace zv::db
