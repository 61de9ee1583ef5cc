// The song lists in the running program: a function key opens a database
// list in the song grid, the arrows and Enter on the grid load a song that
// then sounds on the MIDI port, dropped files become the quick list, and an
// arrow on the key sink brings the list frame back.

#include "tests/e2e/harness.h"

#include "core/core_state.h"
#include "database/add_data_row.h"
#include "platform/db/connection.h"
#include "playback/playback_state.h"
#include "shell/shell_state.h"
#include "shell/ui/mainw.h"
#include "shell/ui/song_grid.h"
#include "songlists/song_grid.h"
#include "songlists/songlists_state.h"
#include "tests/support/song_library.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTest>

#include <filesystem>
#include <algorithm>
#include <string>
#include <vector>

namespace zv::e2e {
namespace wlst_grid {

struct ListProgram {
    QTemporaryDir songs;
    std::vector<int64_t> ids;
    std::unique_ptr<Harness> h;

    // List 3 holds Bravo, Alpha and Charlie (in that ID order), each a real
    // karaoke file.
    ListProgram() {
        HarnessOptions o;
        const std::string folder = songs.path().toStdString();
        std::vector<std::pair<std::string, std::string>> rows;
        for (const char* t : {"Bravo", "Alpha", "Charlie"})
            rows.push_back({t, CopyTestFile("midi/twinkle.kar", folder, std::string(t) + ".kar")});
        o.prepareFolder = [this, rows](const std::string& programFolder) {
            const std::filesystem::path file = test::CreateTestLibrary(programFolder);
            auto c = platform::db::OpenConnection(file, platform::db::OpenMode::WorkerWrite);
            ASSERT_NE(c, nullptr);
            for (const auto& [title, path] : rows) {
                DataRow r;
                r.list = 3;
                r.title = title;
                r.file = path;
                r.type = "KAR";
                r.karaoke = "Y";
                r.interpreter = "Singer of " + title;
                ids.push_back(AddDataRow(c->db(), r).id);
            }
        };
        h = std::make_unique<Harness>(o);
    }
    shell::SongGridWidget& grid() { return h->mainw().grid(); }
    Control& control(const char* name) { return h->mainw().shell().controls().at(name); }
    void Press(QWidget* w, Qt::Key key) {
        QTest::keyClick(w, key);
        h->RunFor(30);
    }
};

TEST(SongListsInTheProgram, F3OpensTheListAndEnterOnTheGridPlaysTheChosenSong) {
    ListProgram p;
    Harness& h = *p.h;
    // Load step 27: the list label names "no list" until one opens.
    EXPECT_EQ(p.control("LabelSongListName").caption, "No song list open");
    EXPECT_EQ(h.app().lists.CurrentSongList, 0);

    p.Press(&h.mainw(), Qt::Key_F3);
    ASSERT_EQ(h.app().lists.CurrentSongList, 3);
    EXPECT_TRUE(p.control("FrameList").visible);
    EXPECT_EQ(p.control("LabelSongListName").caption, "Song list 3 - 3");
    ASSERT_EQ(p.grid().Rows(), h.app().lists.RowsPerColumn);
    EXPECT_EQ(p.grid().CellText(0, 0).toStdString(), "Bravo");
    EXPECT_EQ(p.grid().CellText(0, 2).toStdString(), "Charlie");
    EXPECT_EQ(CountGridSongs(h.app().lists), 3);
    // The columns share the list frame's width as it stands, not the width
    // the grid had when the layout was first computed.
    if (h.app().core.opt.GridLayout == 1) {
        const int across = std::max(1, h.app().core.opt.MainGridColumns);
        const int width = p.grid().viewport()->width();
        EXPECT_NEAR(p.grid().columnWidth(0), width / across, 1) << "of " << width << " px";
    }

    // Down on the grid selects Alpha: the status label follows the selection.
    p.Press(&p.grid(), Qt::Key_Down);
    EXPECT_EQ(p.grid().Row(), 1);
    EXPECT_EQ(p.control("LbList").caption, "Alpha - ");
    EXPECT_EQ(h.app().lists.GridListNo, 3);

    const size_t before = h.NotesOn().size();
    p.Press(&p.grid(), Qt::Key_Return);
    EXPECT_EQ(h.app().play.CurrentSong.ID, p.ids[1]);
    EXPECT_EQ(h.app().play.CurrentSong.Title, "Alpha");
    EXPECT_TRUE(h.RunUntil([&] { return h.NotesOn().size() >= before + 2; }, 5000));
}

TEST(SongListsInTheProgram, DroppedFilesBecomeTheQuickListShownInTheGrid) {
    ListProgram p;
    Harness& h = *p.h;
    p.Press(&h.mainw(), Qt::Key_F3);
    ASSERT_EQ(h.app().lists.CurrentSongList, 3);
    const std::string folder = p.songs.path().toStdString();
    std::vector<std::string> files;
    for (const char* name : {"One.mp3", "Two.mp3", "Three.mp3", "Disc.cdg"})
        files.push_back(CopyTestFile("audio/tone440.mp3", folder, name));
    h.Drop(files);
    h.RunFor(50);
    EXPECT_EQ(h.StatusText(), "3 Files inserted in F10");
    EXPECT_EQ(h.app().lists.CurrentSongList, kQuickList);
    EXPECT_EQ(p.grid().CellText(0, 0).toStdString(), "One");
    EXPECT_EQ(p.grid().CellText(0, 2).toStdString(), "Three");
    EXPECT_EQ(p.grid().CellText(0, 3).toStdString(), "");
    EXPECT_EQ(p.control("LabelSongListName").caption, "Song list TEMP - 10");
    // The running order reads the entries the grid shows.
    EXPECT_EQ(h.app().play.window->GridEntry(0, 1).File, files[1]);
    EXPECT_EQ(h.app().play.window->CountGridSongs(), 3);
}

TEST(SongListsInTheProgram, AnArrowOnTheKeySinkShowsTheHiddenListAgain) {
    ListProgram p;
    Harness& h = *p.h;
    p.Press(&h.mainw(), Qt::Key_F3);
    p.control("FrameList").visible = false;
    h.mainw().PushControls();
    QWidget* sink = h.Control("Picture1");
    ASSERT_NE(sink, nullptr);
    sink->setFocus();
    p.Press(sink, Qt::Key_Down);
    EXPECT_TRUE(p.control("FrameList").visible);
    EXPECT_EQ(p.grid().CellText(0, 1).toStdString(), "Alpha");
}

}  // namespace wlst_grid
}  // namespace zv::e2e
