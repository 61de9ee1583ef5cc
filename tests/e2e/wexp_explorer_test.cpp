// The media explorer in the running program: shown by the View menu along
// the bottom, its files played, booked and added to the quick list by the
// performer's keys, found by Tab, scrolled by the wheel, left by Ctrl+Alt+P
// through the shortcut keys; the favourites read by the window's load and
// the view commands stopping a scan.

#include "tests/e2e/harness.h"

#include "media/media_state.h"
#include "shell/command_registry.h"
#include "shell/layout.h"
#include "shell/shell.h"
#include "shell/shell_state.h"
#include "shell/ui/mainw.h"
#include "songlists/explorer_files.h"
#include "songlists/songlists_state.h"
#include "songlists/ui/media_explorer_ctl.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QTreeView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace zv::e2e {
namespace wexp_explorer {

namespace fs = std::filesystem;

struct ExplorerProgram {
    QTemporaryDir songs;
    fs::path folder{songs.path().toStdString()};
    std::unique_ptr<Harness> h;

    explicit ExplorerProgram(HarnessOptions o = {}) {
        o.options = [](Settings& s) { s.MediaExplorerPattern = "*.mid;*.kar;*.mp3;*.wav;"; };
        h = std::make_unique<Harness>(o);
    }
    MediaExplorerCtl& panel() { return *dynamic_cast<MediaExplorerCtl*>(h->Control("MediaExplorer")); }
    Control& control(const char* name) { return h->mainw().shell().controls().at(name); }
    void ShowExplorer() {
        h->ChooseMenuItem("PopExplorer");
        ASSERT_TRUE(h->RunUntil([&] { return h->app().shell.view.MediaExplorerVisible; }, 3000));
        ASSERT_TRUE(h->RunUntil([&] { return !panel().listing().Running(); }, 5000));
    }
    void List(const fs::path& f) {
        panel().SetFolder(f.string());
        ASSERT_TRUE(h->RunUntil([&] { return !panel().listing().Running(); }, 5000));
        h->RunFor(20);
    }
    int RowOf(const std::string& name) {
        const auto& rows = panel().model().rows();
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (rows[i].name == name) return static_cast<int>(i);
        return -1;
    }
    void Select(const std::string& name) {
        const int row = RowOf(name);
        ASSERT_GE(row, 0) << name;
        panel().Flex_Media->setCurrentIndex(panel().model().index(row, 0));
    }
    void Press(QWidget* w, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::keyClick(w, key, mods);
        h->RunFor(30);
    }
};

TEST(ExplorerInTheProgram, TheViewMenuShowsItAlongTheBottomAndThePerformanceViewHidesIt) {
    ExplorerProgram p;
    Harness& h = *p.h;
    EXPECT_FALSE(h.app().shell.view.MediaExplorerVisible);
    p.ShowExplorer();
    Shell& s = h.mainw().shell();
    EXPECT_FALSE(p.control("FrameList").visible);
    EXPECT_FALSE(p.control("MelodyBarPICALL").visible);
    EXPECT_TRUE(p.control("MediaExplorer").visible);
    // Along the bottom, on the bottom bar, the picture above it.
    EXPECT_DOUBLE_EQ(p.control("MediaExplorer").top + p.control("MediaExplorer").height, p.control("FrameBottom").top);
    EXPECT_DOUBLE_EQ(p.control("ImageCDG").height, p.control("MediaExplorer").top);
    EXPECT_LT(p.control("FrameBottom").top, s.size().H);
    EXPECT_EQ(p.panel().Flex_Media->columnWidth(0), 300);
    EXPECT_EQ(p.panel().Flex_Media->width(), p.panel().width() - p.panel().Frame1->width() - 3);
    QApplication::setActiveWindow(&h.mainw());
    const bool focused = h.RunUntil([&] { return p.panel().Flex_Media->hasFocus(); }, 2000);
    // Offscreen, the window may never be the active one; where it is, the
    // grid has the focus after the delay.
    if (QApplication::activeWindow() == &h.mainw()) {
        EXPECT_TRUE(focused);
    }

    h.app().lists.explorer.StopScan = false;
    h.ChooseMenuItem("PopPerformanceView");
    h.RunFor(30);
    EXPECT_FALSE(h.app().shell.view.MediaExplorerVisible);
    EXPECT_FALSE(p.panel().isVisible());
    EXPECT_TRUE(h.app().lists.explorer.StopScan) << "a view command stops a scan";
}

TEST(ExplorerInTheProgram, EnterPlaysByTypeSpaceBooksAndInsertAddsToTheQuickList) {
    ExplorerProgram p;
    Harness& h = *p.h;
    const std::string mp3 = CopyTestFile("audio/tone440.mp3", p.folder.string(), "x.MP3");
    std::ofstream(p.folder / "X.cdg") << std::string(24 * 300, '\0');
    const std::string wav = CopyTestFile("audio/tone440.mp3", p.folder.string(), "Next Song.mp3");
    p.ShowExplorer();
    p.List(p.folder);
    ASSERT_EQ(p.panel().model().rows().size(), 2u);
    EXPECT_EQ(p.panel().LabelTotal->text().toStdString(), "Total : 2");
    // No type box lists CD+G files; a saved scan (or the import's walk
    // through ADD_ROW) can hold one.
    p.panel().ADD_ROW("X.cdg", (p.folder / "X.cdg").string());

    // Enter on the CD+G file plays its MP3; nothing follows it.
    p.Select("X.cdg");
    p.Press(p.panel().Flex_Media, Qt::Key_Return);
    EXPECT_TRUE(h.RunUntil([&] { return h.app().media.AudioFilePath == mp3; }, 3000)) << h.app().media.AudioFilePath;
    EXPECT_EQ(p.control("labelTitleNext").caption, "STOP");

    // Space books the file as the next song and keeps the grid's focus.
    p.Select("Next Song.mp3");
    p.Press(p.panel().Flex_Media, Qt::Key_Space);
    const SongEntry& e = h.app().play.ExplorerSong;
    EXPECT_EQ(e.Title, "Next Song");
    EXPECT_EQ(e.File, wav);
    EXPECT_EQ(e.Type, "mp3");
    EXPECT_EQ(e.ID, 0);
    EXPECT_EQ(h.app().play.NextSong.File, wav);
    EXPECT_NE(p.control("labelTitleNext").caption, "STOP");

    // Insert on the main window reaches the explorer while it shows: the
    // quick list gains the file, the list shown stays.
    const int list = h.app().lists.CurrentSongList;
    const std::size_t before = h.app().lists.QuickList.size();
    p.Press(&h.mainw(), Qt::Key_Insert);
    ASSERT_EQ(h.app().lists.QuickList.size(), before + 1);
    EXPECT_EQ(h.app().lists.QuickList.back().File, wav);
    EXPECT_EQ(h.app().lists.CurrentSongList, list);
}

TEST(ExplorerInTheProgram, TabFindsTheNextMatchAndTheWheelScrollsTheGrid) {
    ExplorerProgram p;
    Harness& h = *p.h;
    for (int i = 0; i < 120; ++i) std::ofstream(p.folder / ("song" + std::to_string(1000 + i) + ".mid"));
    std::ofstream(p.folder / "Target one.mid");
    p.ShowExplorer();
    p.List(p.folder);
    p.panel().titoloRic->setText("targetONE");
    p.Select("song1000.mid");
    QTest::keyPress(&h.mainw(), Qt::Key_Tab);
    EXPECT_TRUE(h.RunUntil([&] { return p.panel().Flex_Media->currentIndex().row() == p.RowOf("Target one.mid"); },
                           2000));
    QTest::keyRelease(&h.mainw(), Qt::Key_Tab);
    h.RunFor(50);

    QScrollBar* bar = p.panel().Flex_Media->verticalScrollBar();
    bar->setValue(40);
    h.mainw().MouseWheel(0, -120, 10, 10);
    EXPECT_EQ(bar->value(), 45);
    h.mainw().MouseWheel(0, 120, 10, 10);
    EXPECT_EQ(bar->value(), 40);
}

TEST(ExplorerInTheProgram, CtrlAltPOnTheGridGoesToTheShortcutKeysWhichLeaveTheExplorer) {
    ExplorerProgram p;
    Harness& h = *p.h;
    std::ofstream(p.folder / "song.mid");
    p.ShowExplorer();
    p.List(p.folder);
    p.Press(p.panel().Flex_Media, Qt::Key_P, Qt::ControlModifier);
    EXPECT_TRUE(h.app().shell.view.MediaExplorerVisible) << "Ctrl+P stays in the grid";
    p.Press(p.panel().Flex_Media, Qt::Key_P, Qt::ControlModifier | Qt::AltModifier);
    // The grid hid under the keys, so their releases never reached it: they
    // go to the window, or Ctrl and Alt would stay down for the tests after.
    QTest::keyRelease(h.Control("Picture1"), Qt::Key_Alt, Qt::ControlModifier);
    QTest::keyRelease(h.Control("Picture1"), Qt::Key_Control);
    h.RunFor(30);
    EXPECT_FALSE(h.app().shell.view.MediaExplorerVisible);
    EXPECT_FALSE(p.panel().isVisible());
}

TEST(ExplorerInTheProgram, TheWindowsLoadReadsTheFavouritesIntoTheMenu) {
    HarnessOptions o;
    o.prepareFolder = [](const std::string& folder) {
        std::ofstream(fs::path(folder) / "zvfav.pathlist", std::ios::binary) << "\r\n/fav/one\r\n\r\n/fav/three\r\n";
    };
    ExplorerProgram p(o);
    Harness& h = *p.h;
    EXPECT_EQ(h.app().lists.FavoriteFolders[1], "/fav/one");
    EXPECT_EQ(h.app().lists.FavoriteFolders[2], "");
    EXPECT_EQ(h.app().lists.FavoriteFolders[3], "/fav/three");
}

// What stops a performer from reaching a visible widget: it lies (partly)
// outside its window, or something else is drawn over its middle.
std::string Unreachable(QWidget* window, QWidget* w) {
    if (!w->isVisible()) return "hidden";
    const QRect r(w->mapTo(window, QPoint(0, 0)), w->size());
    if (!window->rect().contains(r)) {
        return "outside the window: " + std::to_string(r.x()) + "," + std::to_string(r.y()) + " " +
               std::to_string(r.width()) + "x" + std::to_string(r.height()) + " in " +
               std::to_string(window->width()) + "x" + std::to_string(window->height());
    }
    QWidget* top = window->childAt(r.center());
    if (top != w && !w->isAncestorOf(top))
        return std::string("covered by ") + (top ? top->objectName().toStdString() + " (" + top->metaObject()->className() + ")" : "nothing");
    return {};
}

// At every screen size the performer plays on, every control of the explorer
// lies inside the main window and above the bottom bar, and works: "+" adds
// the shown folder to the favourites.
TEST(ExplorerInTheProgram, EveryControlCanBeClickedAtEveryScreenSize) {
    const std::pair<int, int> sizes[] = {{1024, 600}, {1280, 800}, {1920, 1080}};
    for (const auto& [width, height] : sizes) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        HarnessOptions o;
        o.width = width;
        o.height = height;
        ExplorerProgram p(o);
        Harness& h = *p.h;
        p.ShowExplorer();
        h.RunFor(50);
        MediaExplorerCtl& panel = p.panel();
        std::vector<QWidget*> controls = {panel.CmdAddFav, panel.CmdDelFav, panel.CmdFav, panel.titoloRic,
                                          panel.CmdFindNext, panel.cmdPrenota, panel.ButtonToF10, panel.CmdImport,
                                          panel.DiscardButton, panel.Flex_Media, panel.Dir1, panel.Drive1};
        for (QCheckBox* box : panel.Check_TipoFile) controls.push_back(box);
        for (QWidget* w : controls) EXPECT_EQ(Unreachable(&h.mainw(), w), "") << w->objectName().toStdString();
        h.boxes().answers.push_back(MsgAnswer::Yes);  // "Add to favourites?"
        h.ClickWidget(panel.CmdAddFav);
        EXPECT_EQ(h.app().lists.FavoriteFolders[1], panel.Folder());
        SaveArtifact(h.Grab(), "explorer_" + std::to_string(width) + "x" + std::to_string(height));
    }
}

}  // namespace wexp_explorer
}  // namespace zv::e2e
