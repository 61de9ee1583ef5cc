/*
 * Mirrors one page of the main song grid in a strip on the karaoke monitor. The view and its page
 * model are built once, on first use, and found again by object name. Layout sizes the strip,
 * picks the page and ends by calling the sync step, which can also run alone when just the current
 * cell moves. The model stores no texts: it shifts column numbers by the page base and reads
 * through to the main grid's model, passing on its resets and data changes.
 */
#include "songlists/ui/monitor_grid.h"

#include "core/app.h"
#include "core/core_state.h"
#include "core/options.h"
#include "shell/ui/mainw.h"
#include "shell/ui/song_grid.h"
#include "songlists/monitor_grid.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QTableView>

#include <algorithm>

namespace zv {

namespace {

constexpr double kMonitorTwipsPerPixel = 15.0;

// The monitor's strip and the view inside it, made on first use.
QTableView* MonitorView(shell::Mainw& w, QWidget** strip) {
    // The widgets are looked up by object name on each call. A missing monitor or strip gives
    // null, and both callers then return without doing anything.
    QWidget* monitor = w.findChild<QWidget*>("KarMonitor");
    if (!monitor) return nullptr;
    QWidget* s = monitor->findChild<QWidget*>("MSfilesGrid");
    if (!s) return nullptr;
    *strip = s;
    if (auto* v = s->findChild<QTableView*>("MonitorSongGrid")) return v;
    auto* view = new QTableView(s);
    view->setObjectName("MonitorSongGrid");
    view->horizontalHeader()->hide();
    view->verticalHeader()->hide();
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setFocusPolicy(Qt::NoFocus);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    auto* layout = new QHBoxLayout(s);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view);
    // setModel takes no ownership, so the view is made the model's parent and the two die
    // together. Both callers static_cast view->model() to MonitorPageModel; setting another model
    // type here would break them.
    view->setModel(new MonitorPageModel(*w.grid().model(), view));
    return view;
}

}  // namespace

MonitorPageModel::MonitorPageModel(QAbstractItemModel& source, QObject* parent)
    : QAbstractTableModel(parent), source_(&source) {
    connect(&source, &QAbstractItemModel::modelReset, this, [this] {
        beginResetModel();
        endResetModel();
    });
    // The changed range is not translated to the page: the whole page is announced instead.
    // Without rows there is no valid bottom right index, hence the check.
    connect(&source, &QAbstractItemModel::dataChanged, this, [this] {
        if (rowCount() > 0) Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columns_ - 1));
    });
}

int MonitorPageModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() || !source_ ? 0 : source_->rowCount();
}

int MonitorPageModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : columns_; }

// With base_ 5, column 2 reads main column 7. A page may run past the source's last column, and
// those cells stay blank.
QVariant MonitorPageModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || !source_) return {};
    if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    if (role != Qt::DisplayRole) return {};
    const int m = base_ + index.column();
    if (m >= source_->columnCount()) return {};
    return source_->index(index.row(), m).data(Qt::DisplayRole);
}

void MonitorPageModel::SetPage(int base, int columns) {
    columns = std::max(1, columns);
    // A new width changes the model's shape, which dataChanged can't announce, so the view gets a
    // full reset. A new base alone keeps the shape and only the cells are refreshed.
    if (columns != columns_) {
        beginResetModel();
        base_ = base;
        columns_ = columns;
        endResetModel();
        return;
    }
    if (base == base_) return;
    base_ = base;
    if (rowCount() > 0) Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columns_ - 1));
}

void LayoutMonitorSongGrid(App& app, shell::Mainw& w) {
    QWidget* strip = nullptr;
    QTableView* view = MonitorView(w, &strip);
    if (!view) return;
    QWidget* monitor = strip->parentWidget();
    // At least 1, because p is a divisor in the sync step's col % p.
    const int p = std::max(1, app.core.opt.MonitorListColumns);
    const int stripHeight = static_cast<int>(kMonitorGridHeightTwips / kMonitorTwipsPerPixel);
    // Pixels to twips: a frame 800 pixels wide gives 12000.
    const int W = static_cast<int>(monitor->frameGeometry().width() * kMonitorTwipsPerPixel);
    // A little wider than the window: only the p columns are seen.
    strip->setGeometry(0, monitor->height() - stripHeight, monitor->width() + p + 6, stripHeight);
    QFont f = view->font();
    f.setPointSizeF(w.grid().font().pointSizeF());
    view->setFont(f);
    auto* model = static_cast<MonitorPageModel*>(view->model());
    model->SetPage(MonitorPageBase(w.grid().Col(), p), p);
    // Back to pixels, so 2400 twips become 160; the floor of 1 keeps a very narrow monitor from
    // giving empty sections.
    const int colPx = std::max(1, static_cast<int>(MonitorColumnWidthTwips(W, p) / kMonitorTwipsPerPixel));
    view->horizontalHeader()->setDefaultSectionSize(colPx);
    view->verticalHeader()->setDefaultSectionSize(std::max(1, w.grid().verticalHeader()->defaultSectionSize()));
    strip->setVisible(w.grid().isVisible());
    strip->raise();
    // The page is already set, so SetPage returns early there and what remains is placing the
    // current cell, which a reset above would have cleared.
    SyncMonitorSongGrid(app, w);
}

void SyncMonitorSongGrid(App& app, shell::Mainw& w) {
    QWidget* strip = nullptr;
    QTableView* view = MonitorView(w, &strip);
    if (!view) return;
    const int p = std::max(1, app.core.opt.MonitorListColumns);
    auto* model = static_cast<MonitorPageModel*>(view->model());
    // Painting is held so that the page turn and the cell move appear together.
    view->setUpdatesEnabled(false);
    model->SetPage(MonitorPageBase(w.grid().Col(), p), p);
    // The column within the page: main column 7 with p = 5 is monitor column 2.
    const int row = w.grid().Row(), col = w.grid().Col() % p;
    if (row < model->rowCount() && col < model->columnCount())
        view->setCurrentIndex(model->index(row, col));
    view->setUpdatesEnabled(true);
}

}  // namespace zv
