// The preloaded song lists: a fill from the cache runs no statement, the
// whole database is the lists in list order, each song is held once, and
// the build's progress and snapshot.

#include "songlists/list_cache.h"
#include "songlists/song_grid.h"
#include "songlists/songlists_state.h"

#include "core/app.h"
#include "core/core_state.h"
#include "core/options.h"
#include "database/add_data_row.h"
#include "database/database_state.h"
#include "database/song_db.h"
#include "platform/db/connection.h"
#include "shell/shell_state.h"
#include "tests/support/fake_services.h"
#include "tests/support/recording_song_list_window.h"
#include "tests/support/song_library.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <atomic>
#include <memory>

namespace zv::test::listcache {
namespace {

// A program state over a real library in a temporary folder, with preloading on and a counter of
// the SQL statements run. The folder is declared before the app, so it is destroyed after it, once
// the database is no longer held.
struct CacheRig {
    QTemporaryDir dir;
    App app;
    std::shared_ptr<RecordingSongListWindow> win = std::make_shared<RecordingSongListWindow>();
    std::shared_ptr<RecordingStatus> status = std::make_shared<RecordingStatus>();
    std::shared_ptr<std::atomic<int>> statements = std::make_shared<std::atomic<int>>(0);

    CacheRig() {
        app.core.paths.ProgramFolder = dir.path().toStdString();
        app.core.lang.UiText.assign(1100, "");
        app.core.lang.UiText[451] = "Pre-loading the song list ";
        std::string reason;
        if (!app.db.songDb.bind(CreateTestLibrary(app.core.paths.ProgramFolder), &reason)) ADD_FAILURE() << reason;
        // The trace holds its own share of the counter instead of a pointer to the rig, so the
        // count stays valid for as long as the trace exists.
        auto count = statements;
        app.db.songDb.setStatementTrace([count](std::string_view) { ++*count; });
        app.lists.window = win;
        app.core.services.status = status;
        app.core.opt.PreloadSongLists = true;
        app.core.opt.GridLayout = 1;
        RecreateSongGrid(app.lists, 24002, 5);
    }
    int64_t Add(int list, const std::string& title, const std::string& type = "MID", const std::string& kar = "N",
                int tempo = 0) {
        DataRow row;
        row.list = list;
        row.title = title;
        row.type = type;
        row.karaoke = kar;
        row.tempo = tempo;
        row.interpreter = "By " + title;
        row.file = "/s/" + title;
        return AddDataRow(app.db.songDb.ui().db(), row).id;
    }
    std::vector<std::string> Titles() {
        std::vector<std::string> t;
        for (const SongEntry& e : app.lists.SongGrid) t.push_back(e.Title);
        return t;
    }
};

TEST(SongListCache, ListsComeFromMemoryAndTheWholeDatabaseIsTheListsInOrder) {
    CacheRig r;
    r.Add(7, "Seven");
    r.Add(2, "Two b");
    r.Add(2, "Two a");
    r.Add(40, "Forty");
    r.Add(0, "Nowhere");      // outside 1-40: not cached
    r.Add(55, "Far away");
    // Order 2 sorts by title, which puts "Two a" ahead of "Two b" although it was added later.
    r.app.lists.SongListOrder[2] = 2;
    BuildSongListTable(r.app);
    ASSERT_NE(r.app.lists.cache, nullptr);
    // Six songs were added; those in lists 0 and 55 stay out, which leaves four.
    EXPECT_EQ(r.app.lists.cache->rows.size(), 4u);  // each song once
    std::vector<std::string> progress;
    for (const std::string& m : r.status->messages) progress.push_back(m);
    // One message per list, the empty ones included, so forty for a library with songs in three of
    // them.
    ASSERT_EQ(progress.size(), 40u);
    EXPECT_EQ(progress.front(), "Pre-loading the song list 1/40");
    EXPECT_EQ(progress.back(), "Pre-loading the song list 40/40");

    *r.statements = 0;
    for (int list : {2, 7, 40, 43, 3}) {
        // With no list marked as shown, each open has to fill the grid instead of taking the
        // shortcut for a list already on screen.
        r.app.lists.CurrentSongList = 0;
        OpenSongList(r.app, list);
    }
    EXPECT_EQ(*r.statements, 0);
    EXPECT_TRUE(r.app.lists.SongListEmpty);  // list 3 is empty
    EXPECT_EQ(r.app.lists.CurrentSongList, 3);
    // List 3 came last but has no songs, so the grid still holds the fill before it, list 43: the
    // lists in number order 2, 7, 40, each in its own sort order.
    EXPECT_EQ(r.Titles(), (std::vector<std::string>{"Two a", "Two b", "Seven", "Forty"}));  // list 43 stays shown
    r.app.lists.CurrentSongList = 0;
    OpenSongList(r.app, 2);
    EXPECT_EQ(r.Titles(), (std::vector<std::string>{"Two a", "Two b"}));
}

TEST(SongListCache, EntriesFollowTheirOwnListsRulesWhenBuilt) {
    CacheRig r;
    r.app.core.opt.ShowInfoLine = true;
    r.app.core.opt.GridInfoMode = 11;
    r.app.lists.SongListOrder[4] = 1;  // by ID: the ID is the Info
    r.app.lists.SongListOrder[5] = 6;  // by type: the type is the Info
    const int64_t id = r.Add(4, "ById", "MID", "N");
    // Written straight to the table to get a lower-case value next to the upper-case "Y" that
    // counts as karaoke.
    SQLite::Statement lower(r.app.db.songDb.ui().db(), "UPDATE Songs SET Karaoke = 'y' WHERE ID = ?");
    lower.bind(1, static_cast<int64_t>(id));
    lower.exec();
    r.Add(5, "ByType", "ytb", "N");
    // Sorted by type, 'kar' comes before 'ytb', so this row is entry 0 of list 5 although it was
    // inserted second. Its NULL title shows as "*".
    r.app.db.songDb.ui().db().exec("INSERT INTO Songs(Songlist, Title, File, Type) VALUES (5, NULL, '/s/n', 'kar')");
    BuildSongListTable(r.app);
    const SongListCache& c = *r.app.lists.cache;
    ASSERT_EQ(c.Count(4), 1);
    ASSERT_EQ(c.Count(5), 2);
    const SongEntry byId = c.Entry(c.lists[4][0]);
    EXPECT_EQ(byId.Info, std::to_string(id));
    EXPECT_FALSE(byId.Karaoke);  // "y" is not karaoke
    const SongEntry nul = c.Entry(c.lists[5][0]);
    EXPECT_EQ(nul.Title, "*");
    EXPECT_EQ(c.Entry(c.lists[5][1]).Info, "YTB");
    // The cache's YouTube picture is for karaoke songs only.
    EXPECT_EQ(GridCellIcon(r.app.core.opt, GridFiller::Cache, c.Entry(c.lists[5][1])), CellIcon::None);
    // Tempo modes.
    r.app.core.opt.GridInfoMode = 12;
    r.Add(6, "Fast", "MID", "N", 132);
    BuildSongListTable(r.app);
    // The second build picks up the song added since the first. The lookup goes through the app
    // again because c refers to the cache of the first build.
    EXPECT_EQ(r.app.lists.cache->Entry(r.app.lists.cache->lists[6][0]).Info, "132");
}

TEST(SongListCache, AnEmptyLibraryGivesEmptyListsAndAFullColumnStaysOneColumn) {
    CacheRig r;
    BuildSongListTable(r.app);
    for (int list = 1; list <= 40; ++list) EXPECT_EQ(r.app.lists.cache->Count(list), 0);
    OpenSongList(r.app, 5);
    EXPECT_TRUE(r.app.lists.SongListEmpty);
    EXPECT_FALSE(r.win->frameVisible);
    // Five songs exactly fill one column of five rows; a fill that opened the next column too
    // early would report 2.
    for (int i = 0; i < 5; ++i) r.Add(9, "S" + std::to_string(i));
    BuildSongListTable(r.app);
    OpenSongList(r.app, 9);
    EXPECT_EQ(r.app.lists.GridCols, 1);
    // A fill from the database sets this to the list number, as the database tests check; here it
    // keeps its initial 0.
    EXPECT_EQ(r.app.lists.GridListNo, 0);  // the cache fill leaves it
}

// Uses the progress messages as a way into the middle of a build: the status service inserts a
// song into list 30 when list 3 is announced, long before list 30 is reached. The count must stay
// at the three songs present at the start.
TEST(SongListCache, ABuildIsOneSnapshotWhateverOtherConnectionsWrite) {
    CacheRig r;
    for (int i = 0; i < 3; ++i) r.Add(30, "Late " + std::to_string(i));
    r.Add(2, "Early");
    // Another connection adds to list 30 while the build reads list 2.
    auto writer = r.app.db.songDb.openWorker(true);
    ASSERT_NE(writer, nullptr);
    bool written = false;
    r.status = std::make_shared<RecordingStatus>();
    struct Writing : IStatusMessage {
        std::function<void(const std::string&)> fn;
        void ShowStatusMessage(const std::string& t) override { fn(t); }
        void ShowColouredStatusMessage(const std::string& t, int) override { fn(t); }
    };
    auto writing = std::make_shared<Writing>();
    writing->fn = [&](const std::string& t) {
        // "3/40" also occurs in "13/40", "23/40" and "33/40"; the written flag limits the insert
        // to the first match, which is list 3.
        if (written || t.find("3/40") == std::string::npos) return;
        DataRow row;
        row.list = 30;
        row.title = "Inserted";
        row.file = "/s/i";
        row.type = "MID";
        AddDataRow(writer->db(), row);
        written = true;
    };
    r.app.core.services.status = writing;
    BuildSongListTable(r.app);
    // Without this check the count of 3 would also pass if the message never came and nothing was
    // inserted.
    ASSERT_TRUE(written);
    EXPECT_EQ(r.app.lists.cache->Count(30), 3);
}

}  // namespace
}  // namespace zv::test::listcache
