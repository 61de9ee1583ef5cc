// The song grid's own terms: rows from 1 under the header row, widths kept
// in twips, moves of the window's own that run no handler, and the user's
// press, drag and release as the window's handlers see them.

#include "core/app.h"
#include "database/database_state.h"
#include "database/database_window_state.h"
#include "database/grid_model.h"
#include "database/song_db.h"
#include "database/ui/data_grid.h"
#include "tests/support/songs_fixture.h"

#include <SQLiteCpp/Database.h>
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QTemporaryDir>
#include <QTest>

#include <string>
#include <vector>

namespace zv::db::data_grid_test {
namespace {

// A shown grid over a bound library of songs 4, 7 and 12, with four handlers that write what they
// are told into events. The member order matters: the model is built on app and the grid on the
// model, so each must be declared after what it uses and is destroyed before it.
struct GridRig {
    QTemporaryDir dir;
    App app;
    // The connection is fetched through a lambda because the model is built before the constructor
    // body binds the library.
    DbGridModel model{app.db.window, [this]() -> SQLite::Database* { return &app.db.songDb.ui().db(); }};
    DataGrid grid{model};
    std::vector<std::string> events;

    GridRig() {
        std::vector<test::SongsFixtureRow> rows;
        for (std::int64_t id : {4, 7, 12}) rows.push_back(test::TitledSong(id, "T" + std::to_string(id)));
        const auto file = test::MakeSongsFixture(dir.path().toStdString(), rows);
        if (!app.db.songDb.bind(file)) ADD_FAILURE() << "no library";
        grid.resize(800, 300);
        grid.show();
        // The handlers are in place before the rows are set, so a test that finds events empty
        // also shows that filling the grid called none of them.
        grid.handlers.SelChange = [this](int r, int c) { events.push_back("sel " + std::to_string(r) + "," + std::to_string(c)); };
        grid.handlers.Click = [this] { events.push_back("click"); };
        grid.handlers.DragMove = [this](int r) { events.push_back("drag " + std::to_string(r)); };
        grid.handlers.RightPress = [this](int r, int c) { events.push_back("right " + std::to_string(r) + "," + std::to_string(c)); };
        // The order differs from the ID order on purpose of the checks: grid row 1 is ID 12, row 2
        // is ID 4 and row 3 is ID 7, so a row cannot pass for a sorted position.
        grid.SetGridRows({12, 4, 7});
    }
    // Grid row 1 is model row 0, hence the minus one. The point is in viewport coordinates, so the
    // mouse events must go to the viewport and not to the grid.
    QPoint Cell(int row, int col) { return grid.visualRect(model.index(row - 1, col)).center(); }
};

TEST(DataGrid, SpeaksInGridRowsUnderTheHeaderRow) {
    GridRig rig;
    EXPECT_EQ(rig.grid.Rows(), 4);
    EXPECT_EQ(rig.grid.TextMatrix(0, 3), "Title");
    EXPECT_EQ(rig.grid.TextMatrix(0, 0), "");
    EXPECT_EQ(rig.grid.TextMatrix(1, 1), "12");
    EXPECT_EQ(rig.grid.TextMatrix(3, 3), "T7");
    EXPECT_EQ(rig.grid.RowOfId(4), 2);
    // 0 can stand for "not found" because row 0 is the header and holds no song.
    EXPECT_EQ(rig.grid.RowOfId(5), 0);
    EXPECT_EQ(rig.grid.RowIds(), (std::vector<std::int64_t>{12, 4, 7}));
    rig.grid.SetGridRows({});
    EXPECT_EQ(rig.grid.Rows(), 1);
    EXPECT_EQ(rig.grid.Row(), 0);
}

TEST(DataGrid, WidthsStayInTwipsThroughThePixelsShown) {
    GridRig rig;
    struct Case {
        int twips, px;
    };
    // A pixel is 15 twips, rounded to the nearest: 1000 / 15 = 66.7 shows as 67, 500 / 15 = 33.3
    // as 33 and 7 / 15 as 0. ColWidth must return the twips that were set, since 67 x 15 would
    // give 1005 and not 1000.
    for (const Case& c : {Case{1000, 67}, Case{1020, 68}, Case{500, 33}, Case{7, 0}, Case{22, 1}, Case{30000, 2000}}) {
        rig.grid.SetColWidth(5, c.twips);
        EXPECT_EQ(rig.grid.ColWidth(5), c.twips);
        if (c.px > 0) {
            EXPECT_FALSE(rig.grid.isColumnHidden(5)) << c.twips;
            EXPECT_EQ(rig.grid.columnWidth(5), c.px) << c.twips;
        }
    }
    rig.grid.SetColWidth(5, 0);
    EXPECT_TRUE(rig.grid.isColumnHidden(5));
    EXPECT_EQ(rig.grid.ColWidth(5), 0);
    rig.grid.SetColWidth(5, 1000);
    EXPECT_FALSE(rig.grid.isColumnHidden(5));
    // A width the user drags becomes pixels x 15.
    rig.grid.horizontalHeader()->resizeSection(5, 90);
    EXPECT_EQ(rig.grid.ColWidth(5), 1350);
    // The columns run from 0 to 17, so 18 and -1 are just outside at either end and read as width
    // 0.
    EXPECT_EQ(rig.grid.ColWidth(18), 0);
    EXPECT_EQ(rig.grid.ColWidth(-1), 0);
}

TEST(DataGrid, TheWindowsOwnMovesRunNoHandlerButTheUsersDo) {
    GridRig rig;
    rig.grid.SetCurrentCell(2, 3);
    rig.grid.SetCurrentCell(9, 3);  // outside: ignored
    EXPECT_TRUE(rig.events.empty());
    EXPECT_EQ(rig.grid.Row(), 2);
    EXPECT_EQ(rig.grid.Col(), 3);
    // Text reads the current cell: row 2 is ID 4, whose title is T4.
    EXPECT_EQ(rig.grid.Text(), "T4");
    QTest::mouseClick(rig.grid.viewport(), Qt::LeftButton, {}, rig.Cell(3, 4));
    // The order counts: the selection change comes first, so the click handler runs with the new
    // cell already announced.
    EXPECT_EQ(rig.events, (std::vector<std::string>{"sel 3,4", "click"}));
    rig.events.clear();
    QTest::keyClick(&rig.grid, Qt::Key_Up);
    EXPECT_EQ(rig.events, (std::vector<std::string>{"sel 2,4"}));  // keys move, no Click
    rig.events.clear();
    // The press lands on cell 1,2, yet the handler is given the current cell, 2,4.
    QTest::mouseClick(rig.grid.viewport(), Qt::RightButton, {}, rig.Cell(1, 2));
    EXPECT_EQ(rig.events, (std::vector<std::string>{"right 2,4"}));  // the current cell stays
    EXPECT_EQ(rig.grid.Row(), 2);
}

}  // namespace
}  // namespace zv::db::data_grid_test
