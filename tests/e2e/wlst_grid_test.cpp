// The song lists in the running program: a function key opens a database
// list in the song grid, the arrows and Enter on the grid load a song that
// then sounds on the MIDI port, dropped files become the quick list, and an
// arrow on the key sink brings the list frame back.

#include "tests/e2e/harness.h"

#include "core/core_state.h"
#include "database/add_data_row.h"
#include "platform/db/connection.h"
#include "playback/playback_state.h"
#include "playback/transport.h"
#include "shell/shell_state.h"
#include "shell/ui/mainw.h"
#include "shell/ui/song_grid.h"
#include "songlists/song_grid.h"
#include "songlists/songlists_state.h"
#include "tests/support/contrast.h"
#include "tests/support/media_fixtures.h"
#include "tests/support/song_library.h"

#include <gtest/gtest.h>

#include <QFont>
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
    explicit ListProgram(const std::vector<std::string>& titles = {"Bravo", "Alpha", "Charlie"},
                         HarnessOptions o = {}) {
        const std::string folder = songs.path().toStdString();
        std::vector<std::pair<std::string, std::string>> rows;
        for (const std::string& t : titles)
            rows.push_back({t, CopyTestFile("midi/twinkle.kar", folder, t + ".kar")});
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

// A MIDI song of one second: four notes of a quarter second at 120 bpm.
std::string ShortMidiSong(const std::string& path) {
    using namespace test;
    std::vector<SmfEv> t;
    for (uint8_t key : {60, 62, 64, 65}) {
        t.push_back(NoteOn(0, key, 100, 0));
        t.push_back(NoteOn(0, key, 0, 240));
    }
    return WriteFileBytes(path, SmfBytes({t}));
}

// Every song played from a list is marked in its cell once it has ended,
// whatever its kind: underlined, and on the played colour when the colour
// option is on. The songs not played stay as they were.
TEST(SongListsInTheProgram, ASongPlayedFromTheListIsMarkedInItsCell) {
    constexpr int kExec = 0x40C020;  // 0xBBGGRR: a green no other cell shows
    QTemporaryDir songs;
    const std::string folder = songs.path().toStdString();
    struct Song {
        const char* title;
        const char* type;
        std::string file;
    };
    std::vector<Song> list = {
        {"Midi song", "MID", ShortMidiSong(folder + "/midi.mid")},
        {"Wave song", "WAV", test::WriteFileBytes(folder + "/wave.wav", test::ToneWavBytes(44100, 440))},
        {"Left alone", "MID", ShortMidiSong(folder + "/alone.mid")},
    };
    HarnessOptions o;
    o.options = [](Settings& st) {
        st.ColorPlaying = true;
        st.ExecColor = kExec;
        st.AutoNext = false;
        st.Autostart = 1;
        st.AudioSilenceSkip = false;
    };
    o.prepareFolder = [&list](const std::string& programFolder) {
        const std::filesystem::path file = test::CreateTestLibrary(programFolder);
        auto c = platform::db::OpenConnection(file, platform::db::OpenMode::WorkerWrite);
        ASSERT_NE(c, nullptr);
        for (const Song& song : list) {
            DataRow r;
            r.list = 3;
            r.title = song.title;
            r.file = song.file;
            r.type = song.type;
            AddDataRow(c->db(), r);
        }
    };
    Harness h(o);
    shell::SongGridWidget& grid = h.mainw().grid();
    h.PressKey(Qt::Key_F3);
    ASSERT_EQ(h.app().lists.CurrentSongList, 3);
    const QRgb exec = FromOptionColour(kExec);
    auto underlined = [&](int row) {
        return grid.model()->data(grid.model()->index(row, 0), Qt::FontRole).value<QFont>().underline();
    };
    // Cells on the played colour, as the screen shows them (the current
    // cell shows the selection instead).
    auto coloured = [&](int row) {
        const QRect cell = grid.visualRect(grid.model()->index(row, 0));
        QRect box;
        CountColour(h.Grab(&grid).copy(cell.translated(grid.viewport()->pos())), exec, &box);
        return box.width() > cell.width() / 2;
    };
    for (int row = 0; row < 2; ++row) {
        SCOPED_TRACE(list[static_cast<size_t>(row)].title);
        ASSERT_FALSE(underlined(row));
        const QRect cell = grid.visualRect(grid.model()->index(row, 0));
        QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, cell.center());
        ASSERT_TRUE(h.RunUntil([&] { return h.app().play.CurrentSong.Title == list[static_cast<size_t>(row)].title; },
                               3000));
        // Played to its end; then the list is there again for the next choice.
        ASSERT_TRUE(h.RunUntil([&] { return RecentRms(h, 100) > 0.05f || h.NotesOn().size() > 0; }, 3000));
        ASSERT_TRUE(h.RunUntil([&] { return !IsAnythingPlaying(h.app()); }, 5000));
        h.RunFor(300);
        // A MIDI song's play hides the list; an arrow on the stage shows it.
        if (!grid.isVisible()) h.PressKey(Qt::Key_Down);
        ASSERT_TRUE(grid.isVisible());
        EXPECT_TRUE(underlined(row));
    }
    // The third song chosen: the two played show the colour, it does not.
    h.ClickWidget(grid.viewport(), Qt::LeftButton, grid.visualRect(grid.model()->index(2, 0)).center());
    EXPECT_TRUE(coloured(0));
    EXPECT_TRUE(coloured(1));
    EXPECT_FALSE(underlined(2));
}

// On the dark stage the search panel's captions and counter and the next
// song's title in the bottom bar read, the title of a KAR song too (its type
// colour is black unless the performer chose one).
TEST(SongListsInTheProgram, TheSearchPanelAndTheNextTitleReadOnTheStage) {
    ListProgram p;
    Harness& h = *p.h;
    p.Press(&h.mainw(), Qt::Key_F3);
    const QRect first = p.grid().visualRect(p.grid().model()->index(0, 0));
    QTest::mouseDClick(p.grid().viewport(), Qt::LeftButton, {}, first.center());
    ASSERT_TRUE(h.RunUntil([&] { return h.app().play.NextSong.Title == "Alpha"; }, 3000));
    h.RunFor(100);
    auto readable = [&](const char* name) {
        QWidget* w = h.Control(name);
        if (!w) w = h.mainw().findChild<QWidget*>(name);
        EXPECT_NE(w, nullptr) << name;
        if (!w) return;
        EXPECT_TRUE(w->isVisible()) << name;
        const QRect r(w->mapTo(&h.mainw(), QPoint(0, 0)), w->size());
        EXPECT_GE(test::TextContrast(h.Grab(), r), 4.5) << name;
    };
    readable("labelTitleNext");
    h.Click("cmdRicerca");
    ASSERT_TRUE(h.RunUntil([&] { return h.app().shell.view.SearchActive; }, 2000));
    for (const char* name : {"labelStitle", "LabelTotalSong", "LabelTot", "LabelText"}) readable(name);
}

// With no song loaded the stage logo shows, and the list opened over it
// stays in front: every filled cell can be seen and clicked, at every screen
// size the performer plays on.
TEST(SongListsInTheProgram, TheLogoLiesUnderTheOpenedList) {
    for (const auto& [width, height] : {std::pair{1024, 600}, {1280, 800}, {1920, 1080}}) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        QTemporaryDir songs;
        HarnessOptions o;
        o.width = width;
        o.height = height;
        Harness h(o);
        QWidget* logo = h.Control("ImageLogo");
        ASSERT_TRUE(logo && logo->isVisible());
        h.Drop({CopyTestFile("midi/twinkle.kar", songs.path().toStdString(), "One.kar"),
                CopyTestFile("midi/twinkle.kar", songs.path().toStdString(), "Two.kar")});
        h.RunFor(100);
        shell::SongGridWidget& grid = h.mainw().grid();
        ASSERT_TRUE(grid.isVisible());
        EXPECT_TRUE(logo->isVisible());
        for (int row = 0; row < 2; ++row) {
            const QPoint at = grid.viewport()->mapTo(&h.mainw(), grid.visualRect(grid.model()->index(row, 0)).center());
            QWidget* top = h.mainw().childAt(at);
            EXPECT_TRUE(top == grid.viewport() || grid.isAncestorOf(top))
                << "row " << row << " under " << (top ? top->objectName().toStdString() : "nothing");
        }
        // Where the logo and the list frame overlap, the list is in front.
        QWidget* frame = h.Control("FrameList");
        const QRect frameRect(frame->mapTo(&h.mainw(), QPoint(0, 0)), frame->size());
        const QRect logoRect(logo->mapTo(&h.mainw(), QPoint(0, 0)), logo->size());
        const QRect both = frameRect.intersected(logoRect);
        if (!both.isEmpty()) {
            QWidget* top = h.mainw().childAt(both.center());
            EXPECT_TRUE(top == frame || frame->isAncestorOf(top))
                << "the list's frame under " << (top ? top->objectName().toStdString() : "nothing");
        }
        SaveArtifact(h.Grab(), "grid_two_songs_" + std::to_string(width) + "x" + std::to_string(height));
    }
}

// A list of one song: the grid still spans its frame with the columns
// across, their cells drawn empty with their lines, not one narrow column of
// cells beside a blank field.
TEST(SongListsInTheProgram, AOneSongListStillDrawsTheGridAcrossItsFrame) {
    HarnessOptions o;
    o.width = 1280;
    o.height = 800;
    o.options = [](Settings& s) {
        s.GridLayout = 1;
        s.MainGridColumns = 5;
    };
    ListProgram p({"Only"}, o);
    Harness& h = *p.h;
    p.Press(&h.mainw(), Qt::Key_F3);
    ASSERT_EQ(h.app().lists.CurrentSongList, 3);
    shell::SongGridWidget& grid = p.grid();
    ASSERT_TRUE(grid.isVisible());
    ASSERT_EQ(grid.CellText(0, 0).toStdString(), "Only");
    ASSERT_EQ(grid.Cols(), 1) << "the model keeps to the filled column";
    const QImage shot = h.Grab();
    SaveArtifact(shot, "grid_one_song_1280x800");
    const qreal dpr = shot.devicePixelRatio();
    QWidget* vp = grid.viewport();
    const QColor base = vp->palette().color(QPalette::Base);
    auto at = [&](int x, int y) { return shot.pixelColor(vp->mapTo(&h.mainw(), QPoint(x, y)) * dpr); };
    const int cellW = grid.columnWidth(0);
    const int cellH = grid.rowHeight(0);
    ASSERT_GT(cellW, 10);
    ASSERT_GT(cellH, 4);
    ASSERT_GE(vp->width(), 4 * cellW) << "the frame holds the columns across";
    // The line under each row runs past the filled column to the frame's
    // right edge, and each empty column ends in a line of its own.
    for (int row = 0; row < h.app().lists.RowsPerColumn && (row + 1) * cellH <= vp->height(); ++row) {
        SCOPED_TRACE("row " + std::to_string(row));
        int unlined = 0;
        for (int x = cellW + 2; x < vp->width() - 2; x += 3)
            if (at(x, (row + 1) * cellH - 1) == base) ++unlined;
        EXPECT_EQ(unlined, 0) << "of the line under the row beside the song";
    }
    for (int col = 1; col < 4; ++col) {
        SCOPED_TRACE("column " + std::to_string(col));
        EXPECT_NE(at((col + 1) * cellW - 1, cellH / 2), base) << "no line at the empty column's edge";
        EXPECT_EQ(at(col * cellW + cellW / 2, cellH / 2), base) << "the empty cell is not drawn in the list's face";
    }
}

}  // namespace wlst_grid
}  // namespace zv::e2e
