#pragma once
// The rows of the database window's grid: a table model over Songs that
// holds only the shown songs' IDs in grid order (8 bytes a row) and reads
// the 17 shown columns a page at a time, through the page statement with
// the page's IDs bound, into a bounded cache. It never pages by OFFSET and
// never reads the columns of every row; a grid of 200,000 songs costs its
// ID vector and the few pages the screen has shown lately.
//
// Model row m is grid row m + 1 (grid row 0 is the header); column 0 is the
// marker column, columns 1-17 ID ... Key. The colours are derived when a
// cell is painted, from the window's state: the marker, the selection and
// select-all.

#include <QAbstractTableModel>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <unordered_map>
#include <vector>

namespace SQLite {
class Database;
class Column;
}

namespace zv {
struct DataBaseWState;
}

namespace zv::db {

// Colours as 0xRRGGBB.
inline constexpr int kGridRed = 0xFF0000;
inline constexpr int kGridMarkerGrey = (211 << 16) | (213 << 8) | 214;

// The text a cell shows for a stored value of grid column 1-17: integers in
// decimal, reals in their shortest round-trip form with ".", NULL empty,
// text that is not UTF-8 with replacement characters; the Key column
// (Extra1) decoded as Windows-1252, empty for the unknown key.
QString GridCellText(SQLite::Column& value, int gridColumn);

class DbGridModel : public QAbstractTableModel {
public:
    // The cell's back colour as 0xRRGGBB; no value for the grid's own.
    static constexpr int kCellBackRole = Qt::UserRole + 1;
    static constexpr int kPageRows = 128;
    static constexpr int kMaxPages = 48;

    // connection gives the library's UI connection at each fetch, or nullptr
    // while none is open (the cells are then empty).
    DbGridModel(const DataBaseWState& state, std::function<SQLite::Database*()> connection,
                QObject* parent = nullptr);
    ~DbGridModel() override;

    // A new result: the IDs in grid order. The cache is dropped.
    void SetIds(std::vector<std::int64_t> ids);
    const std::vector<std::int64_t>& Ids() const { return ids_; }
    // The grid row (from 1) showing id; 0 when it is not shown.
    int RowOfId(std::int64_t id) const;
    // The ID of grid row r (from 1); 0 outside the rows.
    std::int64_t IdOfRow(int gridRow) const;

    // The text of a cell by grid row (from 1) and column (0-17).
    QString CellText(int gridRow, int column) const;
    // Forgets every cached page (after the library was replaced).
    void DropCache();
    // Reads one row again (after a write to it) and repaints it.
    void ReloadRow(int gridRow);
    // Repaints rows whose colours changed (grid rows, inclusive).
    void RepaintRows(int firstGridRow, int lastGridRow);
    void RepaintAll();

    // How many pages were read from the library (for tests and benchmarks).
    int PagesRead() const { return pagesRead_; }
    int CachedPages() const { return static_cast<int>(pages_.size()); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    using RowTexts = std::array<QString, 17>;
    struct Page {
        std::vector<RowTexts> rows;
        std::list<int>::iterator lru;
    };
    const RowTexts& Row(int modelRow) const;
    Page& FetchPage(int page) const;
    void ReadRows(const std::vector<std::int64_t>& ids, std::vector<RowTexts>& out) const;

    const DataBaseWState& state_;
    std::function<SQLite::Database*()> connection_;
    std::vector<std::int64_t> ids_;
    mutable std::unordered_map<int, Page> pages_;
    mutable std::list<int> lru_;  // most recent first
    mutable int pagesRead_ = 0;
};

}  // namespace zv::db
