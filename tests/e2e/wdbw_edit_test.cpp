// Editing the library in the running program: the database window opened
// from its quick icon gets the editors and the preview at its load; a cell
// typed in edit mode, the Delete key on a clearable cell and the preview's
// Play reach the library file and the player.

#include "tests/e2e/harness.h"

#include "core/options.h"
#include "database/database_state.h"
#include "database/database_window_state.h"
#include "database/grid_model.h"
#include "database/song_db.h"
#include "database/ui/cell_editors.h"
#include "database/ui/cell_editors_parts.h"
#include "database/ui/data_grid.h"
#include "database/ui/database_window.h"
#include "database/ui/frame_mute.h"
#include "database/ui/preview_panel.h"
#include "platform/db/connection.h"
#include "platform/midifile/midi_file.h"
#include "shell/shell_state.h"
#include "tests/support/song_library.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

namespace zv::e2e {
namespace wdbw_edit {

constexpr int kTpq = 480;

void WriteKar(const std::string& path) {
    std::vector<platform::SmfWriteEvent> ev;
    ev.push_back({0, 0xFF, 0x51, 0, std::string("\x07\xA1\x20", 3)});
    for (int i = 0; i < 64; ++i) {
        const int64_t t = kTpq / 2 + i * kTpq / 2;
        ev.push_back({t, 0x90, 60, 100, {}});
        ev.push_back({t + kTpq / 4, 0x80, 60, 0, {}});
    }
    std::ofstream(path, std::ios::binary) << platform::WriteSmf(kTpq, {ev});
}

// The library the program opens at its start: ID 21 a KAR with stored
// tempo and mutes, ID 30 an MP3 row.
void MakeLibrary(const std::string& folder, const std::string& kar) {
    const auto file = test::CreateTestLibrary(folder);
    platform::db::Connection c(file, platform::db::OpenMode::WorkerWrite);
    SQLite::Statement add(c.db(), "INSERT INTO Songs (ID, Songlist, Title, Author, File, Type, Karaoke, Tempo, TempoP, ChOff) "
                                  "VALUES (?, 1, ?, 'Someone', ?, ?, 'Y', ?, ?, ?)");
    struct Row {
        std::int64_t id;
        const char* title;
        std::string file;
        const char* type;
        int tempo, tempoP;
        const char* choff;
    };
    for (const Row& r : {Row{21, "Stored", kar, "KAR", 120, 132, "2,10"}, Row{30, "Audio", "/none/a.mp3", "MP3", 0, 0, ""}}) {
        add.bind(1, r.id);
        add.bind(2, r.title);
        add.bind(3, r.file);
        add.bind(4, r.type);
        if (r.tempo) add.bind(5, r.tempo); else add.bind(5);
        if (r.tempoP) add.bind(6, r.tempoP); else add.bind(6);
        add.bind(7, r.choff);
        add.exec();
        add.reset();
    }
    c.checkpointTruncate();
}

db::DataBaseW* OpenDatabaseWindow(Harness& h) {
    h.Click("quickIco(7)");
    db::DataBaseW* found = nullptr;
    h.RunUntil(
        [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* d = qobject_cast<db::DataBaseW*>(w); d && d->isVisible()) found = d;
            return found != nullptr;
        },
        5000);
    return found;
}

std::string Cell(Harness& h, std::int64_t id, const char* column) {
    SQLite::Statement q(h.app().db.songDb.ui().db(), std::string("SELECT quote(") + column + ") FROM Songs WHERE ID = ?");
    q.bind(1, id);
    return q.executeStep() ? q.getColumn(0).getString() : "gone";
}

QPoint CellCentre(db::DataGrid& g, int row, int col) {
    return g.visualRect(g.model()->index(row - 1, col)).center();
}

TEST(WdbwEdit, TheWindowsEditorsReachTheLibraryFromTheRunningProgram) {
    QTemporaryDir songs;
    const std::string kar = songs.path().toStdString() + "/stored.kar";
    WriteKar(kar);
    HarnessOptions o;
    o.prepareFolder = [kar](const std::string& folder) { MakeLibrary(folder, kar); };
    Harness h(o);
    db::DataBaseW* w = OpenDatabaseWindow(h);
    ASSERT_NE(w, nullptr) << "quick icon 7 shows no database window";
    const db::EditingParts parts = db::EditingPartsOf(*w);
    ASSERT_NE(parts.editors, nullptr) << "the window was loaded without its editors";
    ASSERT_NE(parts.preview, nullptr);
    db::DataGrid& g = w->grid();
    const int row21 = g.RowOfId(21);
    ASSERT_GT(row21, 0);

    // Edit mode, a click on ID 21's Title, typing and Enter.
    auto* edit = qobject_cast<QRadioButton*>(w->Control("OptionEdit"));
    ASSERT_NE(edit, nullptr);
    edit->click();
    QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, CellCentre(g, row21, 3));
    QLineEdit* box = parts.editors->TextFlex();
    ASSERT_TRUE(box->isVisible()) << "no text box over the clicked cell";
    box->selectAll();
    QTest::keyClicks(box, "Rock 'n' Roll");
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(Cell(h, 21, "Title"), "'Rock ''n'' Roll'");

    // Delete on the Author cell asks, Yes clears it for ID 21 alone.
    qobject_cast<QRadioButton*>(w->Control("OptionSelection"))->click();
    g.SetCurrentCell(row21, 5);
    g.setFocus();
    h.boxes().answers = {MsgAnswer::Yes};
    QTest::keyClick(&g, Qt::Key_Delete);
    EXPECT_EQ(Cell(h, 21, "Author"), "''");
    EXPECT_EQ(Cell(h, 30, "Author"), "'Someone'");

    // The preview plays ID 21 with its stored tempo and mutes, Autostart
    // forced only during the load.
    g.SetCurrentCell(row21, 3);
    parts.preview->ShowSongInPreview();
    h.app().core.opt.Autostart = 0;
    auto* play = w->findChild<QPushButton*>("vbkPlay");
    ASSERT_NE(play, nullptr);
    QTest::mouseClick(play, Qt::LeftButton);
    EXPECT_EQ(h.app().core.opt.Autostart, 0);
    EXPECT_EQ(h.app().play.CurrentSong.ID, 21);
    EXPECT_EQ(h.app().play.CurrentSong.Type, "KAR");
    EXPECT_NEAR(h.app().seq.TickFactor.load(), 1.1, 1e-9);
    EXPECT_NE(h.app().seq.ChMute[2], 0);
    EXPECT_NE(h.app().seq.ChMute[10], 0);
    EXPECT_EQ(h.app().seq.ChMute[1], 0);

    // A row whose file is missing: one box, Autostart back.
    g.SetCurrentCell(g.RowOfId(30), 3);
    parts.preview->ShowSongInPreview();
    parts.preview->vbkPlay_Click();
    EXPECT_EQ(h.app().core.opt.Autostart, 0);
    ASSERT_FALSE(h.boxes().shown.empty());
    EXPECT_EQ(h.boxes().shown.back().text, "Error during preview for :/none/a.mp3");

    // The pop-up's Clear item reaches the same clearing through its command.
    QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, CellCentre(g, g.RowOfId(30), 5));
    h.boxes().answers = {MsgAnswer::Yes};
    h.ChooseMenuItemFrom("PopRemoveItem", g.viewport(), Qt::RightButton, CellCentre(g, g.RowOfId(30), 5));
    EXPECT_EQ(Cell(h, 30, "Author"), "''");
}

}  // namespace wdbw_edit
}  // namespace zv::e2e
