// The quick list, its files, pick and release, the search panel and the
// song-list manager in the running program: chosen from the menu form's own
// items and keys, they reach the grid's cells, the files on disk and the
// library.

#include "tests/e2e/harness.h"

#include "database/database_state.h"
#include "database/song_db.h"
#include "platform/db/connection.h"
#include "shell/command_registry.h"
#include "shell/layout.h"
#include "shell/menu_table.h"
#include "shell/shell.h"
#include "shell/shell_state.h"
#include "shell/ui/browsew.h"
#include "shell/ui/mainw.h"
#include "shell/ui/song_grid.h"
#include "songlists/song_grid.h"
#include "songlists/songlists_state.h"
#include "songlists/ui/search_ctl.h"
#include "songlists/ui/song_list_manager.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/song_library.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <string>

namespace zv::e2e {
namespace wlst_quick {

namespace fs = std::filesystem;


std::string Bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// What the grid widget shows in a cell.
std::string CellText(Harness& h, int col, int row) {
    QAbstractItemModel* m = h.mainw().grid().model();
    if (row >= m->rowCount() || col >= m->columnCount()) return "<outside>";
    return m->index(row, col).data().toString().toStdString();
}

// Makes a cell current, as a click on it does.
// The performer's text in a box: a click in it, the old text rubbed out, the
// new one typed.
void Type(Harness& h, QLineEdit* box, const QString& text) {
    h.ClickWidget(box);
    QTest::keyClick(box, Qt::Key_End);
    while (!box->text().isEmpty()) QTest::keyClick(box, Qt::Key_Backspace);
    QTest::keyClicks(box, text);
    h.RunFor(20);
}

void Select(shell::SongGridWidget& g, int col, int row) {
    g.SetRow(row);
    g.SetCol(col);
}

const char* const kShowList =
    "12,\"Vasco\",#TRUE#,\"Albachiara\",\"/m/alba.kar\",\"KAR\"\r\n"
    "0,\"\",#FALSE#,\"Intro\",\"/m/intro.mp3\",\"mp3\"\r\n"
    "0,\"\",#FALSE#,\"Finale\",\"/m/fin \"live\".mid\",\"mid\"\r\n";

TEST(WlstQuick, AListFileLoadsIntoTheGridAndSavesBackByteForByte) {
    HarnessOptions o;
    o.prepareFolder = [](const std::string& folder) { std::ofstream(fs::path(folder) / "show.f10list") << kShowList; };
    Harness h(o);
    auto dialogs = std::make_shared<test::ScriptedDialogs>();
    h.app().core.services.dialogs = dialogs;
    dialogs->openAnswers.push_back(h.folder() + "/show.f10list");
    h.ChooseMenuItem("PopLoadF10");
    const SongListsState& s = h.app().lists;
    EXPECT_EQ(s.CurrentSongList, kQuickList);
    ASSERT_EQ(s.QuickList.size(), 3u);
    EXPECT_EQ(CellText(h, 0, 0), "Albachiara");
    EXPECT_EQ(CellText(h, 0, 2), "Finale");
    EXPECT_EQ(CellText(h, 0, 3), "");  // the empty cell after the last song
    EXPECT_EQ(dialogs->fileRequests.back().filters.at(0).patterns, "*.f10list");

    // Saved under a typed name without extension.
    dialogs->saveAnswers.push_back(h.folder() + "/again");
    h.ChooseMenuItem("fileSf10");
    EXPECT_EQ(Bytes(fs::path(h.folder()) / "again.f10list"), kShowList);
    EXPECT_EQ(dialogs->fileRequests.back().folder, h.folder() + "/USER");

    // An invalid file: one box, the list whole, list 10 shown afresh.
    std::ofstream(fs::path(h.folder()) / "bad.f10list") << "0,\"\",#FALSE#,\"T\",\"/m/t.mid\"\r\n";
    dialogs->openAnswers.push_back(h.folder() + "/bad.f10list");
    const size_t boxes = h.boxes().shown.size();
    h.ChooseMenuItem("FileLoadF10");
    ASSERT_EQ(h.boxes().shown.size(), boxes + 1);
    EXPECT_EQ(h.boxes().shown.back().text, "*  - Invalid file");
    EXPECT_EQ(s.QuickList.size(), 3u);
    EXPECT_EQ(CellText(h, 0, 1), "Intro");
}

TEST(WlstQuick, AddRemovePickAndReleaseChangeTheGridsCells) {
    HarnessOptions o;
    o.prepareFolder = [](const std::string& folder) { std::ofstream(fs::path(folder) / "show.f10list") << kShowList; };
    Harness h(o);
    auto dialogs = std::make_shared<test::ScriptedDialogs>();
    h.app().core.services.dialogs = dialogs;
    dialogs->openAnswers.push_back(h.folder() + "/show.f10list");
    h.ChooseMenuItem("PopLoadF10");
    shell::SongGridWidget& g = h.mainw().grid();

    // Pick "Albachiara", release it on "Finale".
    Select(g, 0, 0);
    h.ChooseMenuItem("PopPick");
    EXPECT_EQ(h.app().lists.Pick.PickedTitle, "Albachiara");
    Select(g, 0, 2);
    h.ChooseMenuItem("PopRelease");
    EXPECT_FALSE(h.app().lists.Pick.picked());
    EXPECT_EQ(CellText(h, 0, 0), "Intro");
    EXPECT_EQ(CellText(h, 0, 2), "Albachiara");

    // The selected song again at the end, then the key removes "Intro".
    Select(g, 0, 2);
    h.ChooseMenuItem("PopAddToF10");
    EXPECT_EQ(CellText(h, 0, 3), "Albachiara");
    Select(g, 0, 0);
    QTest::keyClick(&g, Qt::Key_Delete);
    h.RunFor(30);
    EXPECT_EQ(h.app().lists.F10Count(), 3);
    EXPECT_EQ(CellText(h, 0, 0), "Finale");

    h.ChooseMenuItem("PopSvuotaF10");
    EXPECT_EQ(h.app().lists.F10Count(), 0);
    EXPECT_EQ(CellText(h, 0, 0), "");
}

// Files dropped on the window while the grid shows the quick list join its
// end, and the performer's place in the grid stays where it was instead of
// going back to the list's top.
TEST(WlstQuick, FilesDroppedOnTheShownQuickListKeepTheGridsView) {
    Harness h;
    QTemporaryDir songs;
    const std::string folder = songs.path().toStdString();
    auto copies = [&](std::initializer_list<const char*> names) {
        std::vector<std::string> files;
        for (const char* name : names) files.push_back(CopyTestFile("audio/tone440.mp3", folder, name));
        return files;
    };
    h.Drop(copies({"One.mp3", "Two.mp3", "Three.mp3", "Four.mp3", "Five.mp3"}));
    h.RunFor(50);
    ASSERT_EQ(h.app().lists.CurrentSongList, kQuickList);
    shell::SongGridWidget& g = h.mainw().grid();
    // The cell showing "Four", wherever the layout puts it.
    int col = -1, row = -1;
    for (int c = 0; c < g.model()->columnCount() && col < 0; ++c)
        for (int r = 0; r < g.model()->rowCount(); ++r)
            if (CellText(h, c, r) == "Four") {
                col = c;
                row = r;
                break;
            }
    ASSERT_GE(col, 0);
    Select(g, col, row);

    h.Drop(copies({"Six.mp3", "Seven.mp3"}));
    h.RunFor(50);
    EXPECT_EQ(h.StatusText(), "2 Files inserted in F10");
    EXPECT_EQ(h.app().lists.F10Count(), 7);
    EXPECT_EQ(g.Col(), col);
    EXPECT_EQ(g.Row(), row);
    EXPECT_EQ(CellText(h, g.Col(), g.Row()), "Four");
    EXPECT_EQ(h.app().lists.QuickList.back().Title, "Seven");
}

TEST(WlstQuick, TheSearchPanelFiltersAListAndFindsInTheGrid) {
    HarnessOptions o;
    o.prepareFolder = [](const std::string& folder) {
        const fs::path file = test::CreateTestLibrary(folder);
        auto c = platform::db::OpenConnection(file, platform::db::OpenMode::WorkerWrite);
        SQLite::Statement ins(c->db(), "INSERT INTO Songs(Songlist, Title, Interpreter, File, Type, Tempo) "
                                       "VALUES(5, ?, ?, ?, 'MID', ?)");
        const struct {
            const char *title, *artist;
            int tempo;
        } rows[] = {{"Amore mio", "Dalla", 100}, {"Moto", "Vasco", 120}, {"Sera", "Mina", 90}};
        for (const auto& r : rows) {
            ins.bind(1, r.title);
            ins.bind(2, r.artist);
            ins.bind(3, std::string("/m/") + r.title + ".mid");
            ins.bind(4, r.tempo);
            ins.exec();
            ins.reset();
        }
    };
    Harness h(o);
    h.PressKey(Qt::Key_F5);
    ASSERT_EQ(h.app().lists.CurrentSongList, 5);
    auto* panel = dynamic_cast<SearchCtl*>(h.Control("SearchCtl"));
    ASSERT_NE(panel, nullptr);
    h.Click("cmdRicerca");
    h.RunFor(50);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->LabelTot->text().toStdString(), "3 / 3");
    EXPECT_EQ(panel->labelStitle->text().toStdString(), "Search in F5");

    // Ctrl+T's kind: titles holding "mo".
    Type(h, panel->Text1, "mo");
    h.ClickWidget(panel->VbkTitle);
    EXPECT_EQ(panel->LabelTot->text().toStdString(), "2 / 3");
    EXPECT_EQ(CellText(h, 0, 0), "Amore mio");
    // The tempo kind: 100-120.
    Type(h, panel->Text1, "100-120");
    h.ClickWidget(panel->vbkTempo);
    EXPECT_EQ(panel->LabelTot->text().toStdString(), "2 / 3");
    // Nothing by that ID: the no-result label.
    Type(h, panel->Text1, "abc");
    h.ClickWidget(panel->vbkID);
    EXPECT_TRUE(panel->LabelNoMatch->isVisible());
}

TEST(WlstQuick, TheSongListEditorSavesNamesIntoTheLibraryAndTheMenus) {
    HarnessOptions o;
    o.prepareFolder = [](const std::string& folder) { test::CreateTestLibrary(folder); };
    Harness h(o);
    QTimer::singleShot(0, [&h] {
        auto* w = dynamic_cast<SongListManager*>(QApplication::activeModalWidget());
        if (!w) return;
        w->NameSongList[2]->setText("  Rock  ");
        w->cmdOK_Click();
    });
    h.ChooseMenuItem("SongListEditor");
    EXPECT_FALSE(h.app().core.derived.ModalDialogOpen);
    EXPECT_EQ(h.app().lists.SongListNames[3], "Rock");
    SQLite::Statement q(h.app().db.songDb.ui().db(), "SELECT Nome FROM SongList WHERE ID = 3");
    ASSERT_TRUE(q.executeStep());
    EXPECT_EQ(q.getColumn(0).getString(), "Rock");
}

}  // namespace wlst_quick
}  // namespace zv::e2e
