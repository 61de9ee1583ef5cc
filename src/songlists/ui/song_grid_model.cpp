/*
 * Answers the song grid's questions from app.lists, keeping no copy of the entries. A view asks
 * for the counts, then calls data() for a cell and a role; data() finds the entry and works out
 * the answer from it, the options and the played marks. The model does not watch app.lists, so a
 * change to the lists must be followed by Reset(), and a change of looks alone by LooksChanged().
 */
#include "songlists/ui/song_grid_model.h"

#include "core/app.h"
#include "core/core_state.h"
#include "core/options.h"
#include "core/pictures.h"
#include "songlists/song_grid.h"
#include "songlists/songlists_state.h"

#include <QBrush>
#include <QColor>
#include <QImage>
#include <QPixmap>

namespace zv {

namespace {

// The lowest byte is red: 0xFF8000 gives red 0, green 128 and blue 255.
QColor Bgr(int rgb) { return QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF); }

}  // namespace

SongGridModel::SongGridModel(App& app, QObject* parent) : QAbstractTableModel(parent), app_(app) {}

int SongGridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : std::max(0, app_.lists.GridRows);
}

int SongGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : std::max(0, app_.lists.GridCols);
}

QVariant SongGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const SongListsState& s = app_.lists;
    if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    const SongEntry* e = GridEntryAt(s, index.column(), index.row());
    if (!e) return {};
    const Settings& opt = app_.core.opt;
    // Entries run down one column before the next starts: with 20 rows per column, column 2, row 3
    // is entry 2 * 20 + 3 = 43. An index past the end of PlayedMark counts as not played.
    const size_t k = static_cast<size_t>(index.column()) * static_cast<size_t>(s.RowsPerColumn) +
                     static_cast<size_t>(index.row());
    const bool played = k < s.PlayedMark.size() && s.PlayedMark[k];
    switch (role) {
    case Qt::DisplayRole: {
        QString text = QString::fromStdString(GridCellText(opt, s.Filler, *e));
        text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        return text;
    }
    case Qt::ForegroundRole: {
        // A negative colour means the type has none, and the empty answer leaves the view its own
        // text colour.
        const int c = TypeColor(opt, e->Type);
        return c < 0 ? QVariant() : QVariant(QBrush(Bgr(c)));
    }
    case Qt::BackgroundRole:
        return played && opt.ColorPlaying ? QVariant(QBrush(Bgr(opt.ExecColor))) : QVariant();
    case Qt::FontRole: {
        if (!played) return {};
        QFont f = font_;
        f.setUnderline(true);
        return f;
    }
    case Qt::DecorationRole: {
        const CellIcon icon = GridCellIcon(opt, s.Filler, *e);
        const Picture& p = icon == CellIcon::Karaoke   ? app_.core.pictures.PicKar
                           : icon == CellIcon::YouTube ? app_.core.pictures.PicYtb
                                                       : Picture();
        if (icon == CellIcon::None || !p || p->isNull()) return {};
        return QPixmap::fromImage(*p);
    }
    case kSongFileRole: return QString::fromStdString(e->File);
    case kSongTypeRole: return QString::fromStdString(e->Type);
    case kSongIdRole: return static_cast<qlonglong>(e->ID);
    default: return {};
    }
}

// The data lives outside the model, so nothing happens between the two calls. A reset also makes a
// view drop its selection and current cell.
void SongGridModel::Reset() {
    beginResetModel();
    endResetModel();
}

void SongGridModel::LooksChanged() {
    // An empty grid has no corner cells to name in the signal.
    if (rowCount() == 0 || columnCount() == 0) return;
    Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

}  // namespace zv
