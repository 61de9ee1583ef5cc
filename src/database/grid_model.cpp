/*
 * Serves the grid's texts and colours to Qt from a vector of song IDs and a small cache of text
 * pages. A text request goes from data through CellText and Row to FetchPage, which calls ReadRows
 * when the page is not cached. Pages are numbered by position in ids_, so a new ID list must empty
 * the cache. pages_ and lru_ describe the same set of pages and have to change together; both are
 * mutable because painting fills them through const methods.
 */
#include "database/grid_model.h"

#include "database/database_window_state.h"
#include "database/statements.h"
#include "database/view_options.h"
#include "songsettings/songs_cell_codec.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <sqlite3.h>

#include <algorithm>
#include <charconv>
#include <exception>

namespace zv::db {

namespace {

songset::Cell ToCell(SQLite::Column& v) {
    switch (v.getType()) {
    case SQLITE_INTEGER:
        return songset::Cell::Int(v.getInt64());
    case SQLITE_FLOAT:
        return songset::Cell::Float(v.getDouble());
    case SQLITE_TEXT:
        // The length is passed along, so text with a NUL inside is not cut short there.
        return songset::Cell::Text(std::string(v.getText(), static_cast<std::size_t>(v.getBytes())));
    case SQLITE_BLOB:
        return songset::Cell::Blob(
            std::string(static_cast<const char*>(v.getBlob()), static_cast<std::size_t>(v.getBytes())));
    default:
        return songset::Cell::Null();
    }
}

std::string ShortestReal(double d) {
    char buf[64];
    // Without a precision, to_chars writes the shortest text that reads back as the same double,
    // independent of locale: 0.5 gives "0.5". That form fits easily in 64 bytes.
    auto r = std::to_chars(buf, buf + sizeof buf, d);
    return std::string(buf, r.ptr);
}

}  // namespace

QString GridCellText(SQLite::Column& value, int gridColumn) {
    const songset::Cell c = ToCell(value);
    // Column 17 is decoded by its own rule, and a decoded "-" is shown as an empty cell.
    if (gridColumn == 17) {
        if (c.kind == songset::Cell::Kind::Null) return {};
        const std::string key = songset::DecodeExtra1(c);
        return key == "-" ? QString() : QString::fromStdString(key);
    }
    switch (c.kind) {
    case songset::Cell::Kind::Null:
        return {};
    case songset::Cell::Kind::Integer:
        return QString::number(c.integer);
    case songset::Cell::Kind::Real:
        return QString::fromStdString(ShortestReal(c.real));
    default:
        return QString::fromStdString(songset::DecodeText(c));
    }
}

DbGridModel::DbGridModel(const DataBaseWState& state, std::function<SQLite::Database*()> connection, QObject* parent)
    : QAbstractTableModel(parent), state_(state), connection_(std::move(connection)) {}

DbGridModel::~DbGridModel() = default;

// The cache is emptied between the begin and end of the reset, so a view that asks again
// afterwards cannot get texts of the old list.
void DbGridModel::SetIds(std::vector<std::int64_t> ids) {
    beginResetModel();
    ids_ = std::move(ids);
    pages_.clear();
    lru_.clear();
    endResetModel();
}

int DbGridModel::RowOfId(std::int64_t id) const {
    for (std::size_t i = 0; i < ids_.size(); ++i)
        if (ids_[i] == id) return static_cast<int>(i) + 1;
    return 0;
}

std::int64_t DbGridModel::IdOfRow(int gridRow) const {
    if (gridRow < 1 || gridRow > static_cast<int>(ids_.size())) return 0;
    return ids_[static_cast<std::size_t>(gridRow - 1)];
}

// The marker column 0 and positions outside the grid give an empty text. Text column c sits at
// index c - 1 of the row's array.
QString DbGridModel::CellText(int gridRow, int column) const {
    if (gridRow < 1 || gridRow > static_cast<int>(ids_.size()) || column < 1 || column >= kDbGridColumnCount)
        return {};
    return Row(gridRow - 1)[static_cast<std::size_t>(column - 1)];
}

void DbGridModel::DropCache() {
    pages_.clear();
    lru_.clear();
    RepaintAll();
}

void DbGridModel::ReloadRow(int gridRow) {
    const int m = gridRow - 1;
    if (m < 0 || m >= static_cast<int>(ids_.size())) return;
    auto it = pages_.find(m / kPageRows);
    // A row whose page is not cached needs no read here, since the next request fetches it. Grid
    // row 130 is model row 129, so it lies in page 1 at index 1.
    if (it != pages_.end()) {
        std::vector<RowTexts> one;
        ReadRows({ids_[static_cast<std::size_t>(m)]}, one);
        it->second.rows[static_cast<std::size_t>(m % kPageRows)] = one.empty() ? RowTexts{} : one[0];
    }
    Q_EMIT dataChanged(index(m, 0), index(m, kDbGridColumnCount - 1));
}

void DbGridModel::RepaintRows(int firstGridRow, int lastGridRow) {
    if (ids_.empty()) return;
    // The ends may come in either order, and ends outside the grid are pulled to the nearest row.
    // Only the back colour role is announced, as the texts have not changed.
    if (firstGridRow > lastGridRow) std::swap(firstGridRow, lastGridRow);
    const int last = static_cast<int>(ids_.size()) - 1;
    const int a = std::clamp(firstGridRow - 1, 0, last), b = std::clamp(lastGridRow - 1, 0, last);
    Q_EMIT dataChanged(index(a, 0), index(b, kDbGridColumnCount - 1), {kCellBackRole});
}

void DbGridModel::RepaintAll() {
    if (!ids_.empty()) RepaintRows(1, static_cast<int>(ids_.size()));
}

// The reference points into a cached page and lasts only until that page is evicted or the cache
// is cleared; CellText copies the text at once.
const DbGridModel::RowTexts& DbGridModel::Row(int modelRow) const {
    Page& p = FetchPage(modelRow / kPageRows);
    return p.rows[static_cast<std::size_t>(modelRow % kPageRows)];
}

DbGridModel::Page& DbGridModel::FetchPage(int page) const {
    auto it = pages_.find(page);
    if (it != pages_.end()) {
        // splice moves the page's node to the front without invalidating the iterator stored in
        // the page.
        lru_.splice(lru_.begin(), lru_, it->second.lru);
        return it->second;
    }
    // Room is made before the new page goes in, so the page about to be returned is never the one
    // dropped. The limit of 48 pages of 128 rows keeps at most 6,144 rows of text.
    while (static_cast<int>(pages_.size()) >= kMaxPages) {
        pages_.erase(lru_.back());
        lru_.pop_back();
    }
    const std::size_t first = static_cast<std::size_t>(page) * kPageRows;
    // The last page may be short: with 300 IDs, page 2 covers positions 256 to 299 and holds 44
    // rows.
    const std::size_t end = std::min(ids_.size(), first + kPageRows);
    std::vector<std::int64_t> ids(ids_.begin() + static_cast<std::ptrdiff_t>(first),
                                  ids_.begin() + static_cast<std::ptrdiff_t>(end));
    Page p;
    ReadRows(ids, p.rows);
    lru_.push_front(page);
    // A list iterator stays valid when the Page holding it is moved into the map.
    p.lru = lru_.begin();
    ++pagesRead_;
    return pages_.emplace(page, std::move(p)).first->second;
}

// Fills out in the order of ids, whatever order the statement returns its rows in. An ID the
// library no longer has, or a missing connection, leaves empty texts in its place, so out has the
// same length as ids in each case.
void DbGridModel::ReadRows(const std::vector<std::int64_t>& ids, std::vector<RowTexts>& out) const {
    out.assign(ids.size(), RowTexts{});
    SQLite::Database* db = connection_ ? connection_() : nullptr;
    if (!db || ids.empty()) return;
    // The IDs travel as one bound JSON array, such as [5,9,12], so the SQL stays the same for
    // short and full pages.
    std::string json = "[";
    for (std::size_t i = 0; i < ids.size(); ++i) {
        if (i) json += ',';
        json += std::to_string(ids[i]);
    }
    json += ']';
    std::unordered_map<std::int64_t, std::size_t> where;
    where.reserve(ids.size());
    // emplace keeps the first position of a repeated ID, so the IDs of a page are expected to be
    // distinct.
    for (std::size_t i = 0; i < ids.size(); ++i) where.emplace(ids[i], i);
    try {
        SQLite::Statement q(*db, SongDbStatements::kPage);
        q.bind(1, json);
        while (q.executeStep()) {
            auto it = where.find(q.getColumn(0).getInt64());
            if (it == where.end()) continue;
            RowTexts& r = out[it->second];
            for (int c = 0; c < 17; ++c) {
                SQLite::Column v = q.getColumn(c);
                r[static_cast<std::size_t>(c)] = GridCellText(v, c + 1);
            }
        }
    } catch (const std::exception&) {
        // A page that cannot be read shows empty cells; the next re-query
        // or scroll reads it again.
        out.assign(ids.size(), RowTexts{});
    }
}

int DbGridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(ids_.size());
}

int DbGridModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kDbGridColumnCount; }

QVariant DbGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const int gridRow = index.row() + 1, col = index.column();
    if (role == Qt::DisplayRole) {
        if (col == 0) return {};
        return CellText(gridRow, col);
    }
    if (role == kCellBackRole) {
        // The marker column depends on the marked row alone. For the other columns, select-all
        // reddens 1 to 17 and is tested first, while a single selected song reddens 1 to 15 only.
        if (col == 0) return gridRow == state_.MarkedRow ? kGridRed : kGridMarkerGrey;
        if (state_.AllSelected && col <= 17) return kGridRed;
        if (col <= 15 && !state_.selection.Empty() && state_.selection.Contains(IdOfRow(gridRow))) return kGridRed;
        return {};
    }
    return {};
}

QVariant DbGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal) return {};
    if (section < 0 || section >= kDbGridColumnCount) return {};
    return QString::fromLatin1(kDbGridHeaders[static_cast<std::size_t>(section)]);
}

Qt::ItemFlags DbGridModel::flags(const QModelIndex& index) const {
    // Cells are not selectable for Qt, because the selection is kept in the window's state and
    // shown through the back colour.
    return index.isValid() ? Qt::ItemIsEnabled : Qt::NoItemFlags;
}

}  // namespace zv::db
