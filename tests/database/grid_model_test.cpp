// The grid's rows: the texts odd cells show, the pages read only for rows
// that are looked at, the bounded cache, and the colours derived from the
// marker, the selection and select-all.

#include "core/app.h"
#include "database/database_state.h"
#include "database/database_window_state.h"
#include "database/grid_model.h"
#include "database/song_db.h"
#include "platform/db/connection.h"
#include "tests/support/songs_fixture.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QTemporaryDir>

#include <string>
#include <vector>

namespace zv::db::grid_model_test {
namespace {

using test::SongsFixtureRow;
using C = SongsColumn;

// Runs the grid model against a real SQLite file built from the rows each test passes in. The rig
// binds the song database to that file, and the model fetches the connection through a callback
// when it needs one, so it can be constructed before the bind. Tests hand over IDs with SetIds,
// then read cells by 1-based row, where row 0 means not found and gives empty text. Members are
// destroyed in reverse order, so the model goes before the app it points into and the directory
// goes last. A failed bind is reported with ADD_FAILURE because a fatal assertion cannot be used
// in a constructor.
struct ModelRig {
    QTemporaryDir dir;
    App app;
    DbGridModel model{app.db.window, [this]() -> SQLite::Database* { return &app.db.songDb.ui().db(); }};
    explicit ModelRig(const std::vector<SongsFixtureRow>& rows) {
        const auto file = test::MakeSongsFixture(dir.path().toStdString(), rows);
        std::string reason;
        if (!app.db.songDb.bind(file, &reason)) ADD_FAILURE() << reason;
    }
    QString Cell(std::int64_t id, int col) { return model.CellText(model.RowOfId(id), col); }
};

TEST(GridModel, OddCellsShowWithoutACrashAndAsStored) {
    // Neither odd byte is valid UTF-8 here: C3 needs a continuation byte but is followed by "t",
    // and FF cannot occur at all. Each must become one replacement character, with the letters
    // around it kept.
    const std::string bad = "Ti\xC3tle \xFF";
    ModelRig rig({
        {1, {{C::Title, DbValue{std::string("Rock 'n' Roll")}}, {C::Tempo, DbValue{std::int64_t{120}}},
             {C::Ordine, DbValue{3.5}}, {C::Songlist, DbValue{std::int64_t{12}}}}},
        {2, {{C::Title, DbValue{bad}}, {C::Tempo, DbValue{0.1}}, {C::Extra1, DbValue{DbBytes{std::string(4, '\xFF')}}}}},
        {3, {{C::Title, DbValue{DbBytes{"blob title"}}}, {C::Extra1, DbValue{DbBytes{"E m "}}},
             {C::Volume, DbValue{std::int64_t{-2147483648LL}}}}},
        {4, {{C::Extra1, DbValue{DbBytes{"F\xA3"}}}, {C::Tempo, DbValue{std::string("fast")}},
             {C::Songlist, DbValue{std::string("ten")}}, {C::Karaoke, DbValue{std::string("Yes")}}}},
        {5, {{C::Title, DbValue{std::string(1 << 20, 'a')}}, {C::Author, DbValue{std::string("a\tb\r\nc")}}}},
    });
    rig.model.SetIds({1, 2, 3, 4, 5, 999});
    // The count follows the IDs handed over, not the rows found, so 999 still takes a row.
    EXPECT_EQ(rig.model.rowCount(), 6);
    // Column 0 is the marker and 1 to 17 hold the song's fields.
    EXPECT_EQ(rig.model.columnCount(), 18);
    EXPECT_EQ(rig.Cell(1, 1), "1");
    EXPECT_EQ(rig.Cell(1, 2), "12");
    EXPECT_EQ(rig.Cell(1, 3), "Rock 'n' Roll");
    EXPECT_EQ(rig.Cell(1, 9), "120");
    EXPECT_EQ(rig.Cell(1, 16), "3.5");
    EXPECT_EQ(rig.Cell(1, 6), "");  // NULL
    EXPECT_EQ(rig.Cell(2, 3), QString::fromUtf8("Ti\xEF\xBF\xBDtle \xEF\xBF\xBD"));
    EXPECT_EQ(rig.Cell(2, 9), "0.1");  // shortest round trip
    EXPECT_EQ(rig.Cell(2, 17), "");    // the unknown key
    EXPECT_EQ(rig.Cell(3, 3), "blob title");
    // The trailing space stays, since the key is shown byte for byte and not trimmed.
    EXPECT_EQ(rig.Cell(3, 17), "E m ");
    EXPECT_EQ(rig.Cell(3, 13), "-2147483648");
    // A lone A3 is not valid UTF-8. In a key blob it is read as Windows-1252 and gives the pound
    // sign, whereas the bad bytes in the text title above were replaced.
    EXPECT_EQ(rig.Cell(4, 17), QString::fromUtf8("F\xC2\xA3"));  // Windows-1252 bytes
    EXPECT_EQ(rig.Cell(4, 9), "fast");
    EXPECT_EQ(rig.Cell(4, 2), "ten");
    EXPECT_EQ(rig.Cell(4, 8), "Yes");
    // A text of 1,048,576 characters comes back at full length.
    EXPECT_EQ(rig.Cell(5, 3).size(), 1 << 20);
    EXPECT_EQ(rig.Cell(5, 5), "a\tb\r\nc");
    // A shown ID with no row (deleted since the query) shows empty cells.
    EXPECT_EQ(rig.model.CellText(6, 1), "");
    // Rows 0 and 7 lie just outside the six rows and must give empty text instead of reading past
    // the list.
    EXPECT_EQ(rig.model.CellText(0, 1), "");
    EXPECT_EQ(rig.model.CellText(7, 1), "");
    EXPECT_EQ(rig.model.headerData(4, Qt::Horizontal, Qt::DisplayRole).toString(), "Artist");
    EXPECT_EQ(rig.model.headerData(17, Qt::Horizontal, Qt::DisplayRole).toString(), "Key");
}

TEST(GridModel, ReadsOnlyThePagesLookedAtAndKeepsTheCacheBounded) {
    std::vector<SongsFixtureRow> rows;
    std::vector<std::int64_t> ids;
    // Ten pages more than the cache can hold, and an exact multiple of the page size, so the last
    // page is full and older ones have to be dropped.
    const int n = DbGridModel::kPageRows * (DbGridModel::kMaxPages + 10);
    for (int i = 1; i <= n; ++i) {
        rows.push_back(test::TitledSong(i, "T" + std::to_string(i)));
        // Row 1 holds ID n and row n holds ID 1, so code that confuses a row with an ID fails.
        ids.push_back(n + 1 - i);  // grid order is not ID order
    }
    ModelRig rig(rows);
    // Count the statements the model runs.
    int statements = 0;
    // SQLite calls this when a statement starts to run, passing the address of the counter as
    // context.
    sqlite3_trace_v2(
        rig.app.db.songDb.ui().db().getHandle(), SQLITE_TRACE_STMT,
        [](unsigned, void* self, void*, void*) {
            ++*static_cast<int*>(self);
            return 0;
        },
        &statements);
    rig.model.SetIds(ids);
    EXPECT_EQ(statements, 0);  // taking a result reads no rows
    EXPECT_EQ(rig.model.RowOfId(n), 1);
    EXPECT_EQ(rig.model.IdOfRow(n), 1);
    EXPECT_EQ(rig.model.RowOfId(n + 1), 0);
    EXPECT_EQ(rig.model.CellText(1, 3), "T" + QString::number(n));
    // The last row of the first page, holding ID n + 1 - kPageRows. With the read of row 1 it must
    // cost a single page, which fixes the page as rows 1 to kPageRows.
    EXPECT_EQ(rig.model.CellText(DbGridModel::kPageRows, 3), "T" + QString::number(n + 1 - DbGridModel::kPageRows));
    EXPECT_EQ(rig.model.PagesRead(), 1);
    EXPECT_EQ(statements, 1);
    EXPECT_EQ(rig.model.CellText(n, 1), "1");
    EXPECT_EQ(rig.model.PagesRead(), 2);
    // One cell from each page is enough to load it, so this walks through kMaxPages + 10 pages.
    for (int r = 1; r <= n; r += DbGridModel::kPageRows) rig.model.CellText(r, 1);
    EXPECT_EQ(rig.model.CachedPages(), DbGridModel::kMaxPages);
    // The first page was dropped long ago; the last one is still there.
    const int read = rig.model.PagesRead();
    // A different column of a cached page costs no read, because a page holds whole rows.
    rig.model.CellText(n, 2);
    EXPECT_EQ(rig.model.PagesRead(), read);
    rig.model.CellText(1, 2);
    EXPECT_EQ(rig.model.PagesRead(), read + 1);
    // The counter is a local declared after the rig and dies first, so the hook has to be removed
    // before the connection closes.
    sqlite3_trace_v2(rig.app.db.songDb.ui().db().getHandle(), 0, nullptr, nullptr);
}

// A title changed behind the model's back, with its values bound.
void SetTitle(SQLite::Database& db, std::int64_t id, const std::string& title) {
    SQLite::Statement q(db, "UPDATE Songs SET Title = ? WHERE ID = ?");
    q.bind(1, title);
    q.bind(2, id);
    q.exec();
}

TEST(GridModel, AReloadedRowShowsWhatIsStoredNow) {
    ModelRig rig({test::TitledSong(4, "Old"), test::TitledSong(7, "Other")});
    rig.model.SetIds({4, 7});
    EXPECT_EQ(rig.Cell(4, 3), "Old");
    SetTitle(rig.app.db.songDb.ui().db(), 4, "New");
    EXPECT_EQ(rig.Cell(4, 3), "Old");  // cached until told
    // Takes the 1-based row, so 1 is ID 4.
    rig.model.ReloadRow(1);
    EXPECT_EQ(rig.Cell(4, 3), "New");
    SetTitle(rig.app.db.songDb.ui().db(), 7, "Newer");
    // Drops the cached cells but keeps the ID list; the lookup of ID 7 on the next line still
    // depends on it.
    rig.model.DropCache();
    EXPECT_EQ(rig.Cell(7, 3), "Newer");
}

TEST(GridModel, ColoursComeFromTheMarkerTheSelectionAndSelectAll) {
    ModelRig rig({test::TitledSong(4, "a"), test::TitledSong(7, "b"), test::TitledSong(12, "c")});
    rig.model.SetIds({4, 7, 12});
    DataBaseWState& st = rig.app.db.window;
    auto back = [&](int row, int col) {
        // Qt's model index counts rows from 0, while the marker and the model's own calls count
        // from 1. The lambda returns -1 for a cell with no background of its own.
        const QVariant v = rig.model.data(rig.model.index(row - 1, col), DbGridModel::kCellBackRole);
        return v.isValid() ? v.toInt() : -1;
    };
    // The marker is a row number and the selection holds song IDs: row 2 is ID 7, and ID 12 is row
    // 3. Setting the fields is enough, as the colours are worked out from this state when asked
    // for.
    st.MarkedRow = 2;
    st.selection.Assign({12});
    for (int col = 0; col <= 17; ++col) {
        const int marker = col == 0 ? kGridMarkerGrey : -1;
        EXPECT_EQ(back(1, col), marker) << col;
        EXPECT_EQ(back(2, col), col == 0 ? kGridRed : -1) << col;
        // A selected row is red in columns 1 to 15 only; 16 and 17 keep the default background.
        EXPECT_EQ(back(3, col), col == 0 ? kGridMarkerGrey : col <= 15 ? kGridRed : -1) << col;
    }
    // Select-all differs from a selected row: it also reddens columns 16 and 17, and it reaches
    // row 1, which is not in the selection. The marker column keeps its grey.
    st.AllSelected = true;
    for (int col = 1; col <= 17; ++col) EXPECT_EQ(back(1, col), kGridRed) << col;
    EXPECT_EQ(back(1, 0), kGridMarkerGrey);
}

}  // namespace
}  // namespace zv::db::grid_model_test
