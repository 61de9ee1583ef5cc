// The orphan check's engine on a real library file: which shown songs have
// lost their file, the cap, a stop, the grouping under missing folders, and
// the deletion and new folder by ID list.

#include "core/app.h"
#include "core/core_state.h"
#include "core/helpers.h"
#include "core/language.h"
#include "core/services.h"
#include "database/database_state.h"
#include "database/grid_controller.h"
#include "database/song_db.h"
#include "database/statements.h"
#include "library/import/orphans.h"
#include "tests/support/fake_services.h"
#include "tests/support/recording_db_window_hooks.h"
#include "tests/support/songs_fixture.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <atomic>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <variant>
#include <vector>

namespace zv::library::orphans_test {
namespace {

using Ids = std::vector<std::int64_t>;

// Builds libraries whose songs have chosen File paths, then runs the orphan scan and the edits of
// selected songs on them. OrphanRig binds such a library to an App and puts recorders in place of
// the message boxes and window hooks. A test therefore sets the answer and the selection first,
// calls the edit, and then reads the database and what the hooks received. Scan wraps ScanOrphans
// with a fresh stop flag and checks the progress reports. The grouping and path tests work on
// plain values and need no library.
test::SongsFixtureRow SongAt(std::int64_t id, const std::string& file, const std::string& type = "MP3") {
    test::SongsFixtureRow r = test::TitledSong(id, "Song " + std::to_string(id), type, "Y");
    // Built in place: GCC 12's optimiser warns (falsely) that a temporary
    // pair's variant, copied in, might be read uninitialised.
    r.cells.emplace_back(std::piecewise_construct, std::forward_as_tuple(SongsColumn::File),
                         std::forward_as_tuple(std::in_place_type<std::string>, file));
    return r;
}

// Members are destroyed in reverse order, so their order here matters: the grid goes first, while
// the app, hooks and sort it was given still exist, and the temporary folder goes last, after the
// app that uses the library in it.
struct OrphanRig {
    QTemporaryDir dir;
    App app;
    std::shared_ptr<test::ScriptedMessageBox> boxes = std::make_shared<test::ScriptedMessageBox>();
    test::RecordingDbWindowHooks hooks;
    db::DbSortOrder sort;
    std::unique_ptr<db::DbGridController> grid;

    explicit OrphanRig(const std::vector<test::SongsFixtureRow>& rows) {
        LoadLanguageStrings(app, "EN");
        // Set before the bind below, which creates the library file in this folder.
        app.core.paths.ProgramFolder = dir.path().toStdString();
        app.core.services.messages = boxes;
        std::string reason;
        // A constructor cannot use the ASSERT macros, since they return from the function, so a
        // failed bind is recorded as a test failure with its reason.
        if (!app.db.songDb.bind(test::MakeSongsFixture(app.core.paths.ProgramFolder, rows), &reason))
            ADD_FAILURE() << reason;
        // The grid gets a function that looks the database up on each call. It captures this, so
        // the rig has to stay where it was built.
        grid = std::make_unique<db::DbGridController>(app, hooks, sort,
                                                      [this]() -> SQLite::Database& { return db(); });
    }
    SQLite::Database& db() { return app.db.songDb.ui().db(); }
    std::string Song(const std::string& name) {
        const std::string p = dir.path().toStdString() + "/" + name;
        std::ofstream(p) << "x";
        return p;
    }
    std::string Gone(const std::string& name) { return dir.path().toStdString() + "/gone/" + name; }
    // Returns the first column of each row in the query's own order, so a caller that compares a
    // list needs an ORDER BY.
    Ids IdsWhere(const char* sql) {
        Ids ids;
        SQLite::Statement q(db(), sql);
        while (q.executeStep()) ids.push_back(q.getColumn(0).getInt64());
        return ids;
    }
    std::string FileOf(std::int64_t id) {
        SQLite::Statement q(db(), "SELECT File FROM Songs WHERE ID = ?");
        q.bind(1, static_cast<int64_t>(id));
        // The marker tells a song that is gone from one whose File is empty.
        return q.executeStep() ? q.getColumn(0).getString() : "<none>";
    }
};

bool RealFile(const std::string& p) { return FileExists(p); }

// Runs a scan that nobody stops. The existence test can be replaced, so a large list need not
// touch the disk.
OrphanScan Scan(OrphanRig& r, const Ids& shown, std::function<bool(const std::string&)> exists = RealFile) {
    std::atomic<bool> stop{false};
    std::vector<int> progress;
    OrphanScanCalls calls{std::move(exists), [&](int done, int) { progress.push_back(done); }};
    OrphanScan s = ScanOrphans(r.db(), shown, stop, calls);
    // Only a scan that ran to its end has to report the full count; one that was stopped, capped
    // or failed may end earlier.
    if (!s.stopped && !s.capped && s.error.empty()) {
        EXPECT_FALSE(progress.empty());
        // EXPECT_FALSE above does not leave the function, and back() on an empty vector is
        // undefined.
        if (!progress.empty()) {
            EXPECT_EQ(progress.back(), static_cast<int>(shown.size()));
        }
    }
    return s;
}

TEST(OrphanScan, ListsTheMissingFilesOfTheShownRowsInGridOrder) {
    // Ten rows, three of them gone; the grid shows them in an order of its
    // own (a sort by title, say), which the list keeps.
    std::vector<test::SongsFixtureRow> rows;
    // A folder apart from the rig's own, because the rows and their files must exist before the
    // rig is built from them.
    QTemporaryDir files;
    auto existing = [&](int i) {
        const std::string p = files.path().toStdString() + "/s" + std::to_string(i) + ".mp3";
        std::ofstream(p) << "x";
        return p;
    };
    // This folder is not created, so a path below it names no file.
    const std::string gone = files.path().toStdString() + "/missing/";
    for (int i = 1; i <= 10; ++i)
        rows.push_back(SongAt(i, (i == 3 || i == 7 || i == 9) ? gone + "s" + std::to_string(i) + ".mp3" : existing(i)));
    OrphanRig r(rows);
    // Song 9 comes first here, so a result sorted by ID would be 3, 7, 9 and fail against the
    // expected 9, 3, 7.
    const Ids shown{9, 1, 2, 3, 4, 5, 6, 7, 8, 10};
    const OrphanScan s = Scan(r, shown);
    EXPECT_EQ(s.shown, 10);
    EXPECT_FALSE(s.capped);
    EXPECT_FALSE(s.stopped);
    EXPECT_EQ(s.orphans, (std::vector<OrphanRow>{{9, gone + "s9.mp3"}, {3, gone + "s3.mp3"}, {7, gone + "s7.mp3"}}));
    // Each ID is followed by a comma, the last one too.
    EXPECT_EQ(OrphanIdList(s.orphans), "9,3,7,");
    // Only the shown rows count: the same library with two rows shown.
    EXPECT_EQ(Scan(r, {1, 7}).orphans.size(), 1u);
}

TEST(OrphanScan, YoutubeRowsAreNeverOrphansAndAnEmptyPathIsOne) {
    struct Case {
        const char* type;
        const char* file;
        bool orphan;
    };
    const Case cases[] = {
        {"YTB", "dQw4w9WgXcQ", false},
        {"ytb", "", false},  // the type compares in upper case
        {"YTB", "/no/such/file.mp3", false},
        {"MP3", "", true},
        {"MID", "/no/such/file.mid", true},
        {"MP3", "C:\\Karaoke\\song.mp3", true},  // an old Windows path names nothing here
    };
    std::vector<test::SongsFixtureRow> rows;
    Ids shown;
    std::int64_t id = 1;
    for (const Case& c : cases) {
        rows.push_back(SongAt(id, c.file, c.type));
        // IDs count up from 1 in the order of the table, so the case at index i is song i + 1,
        // which the final loop relies on.
        shown.push_back(id++);
    }
    OrphanRig r(rows);
    const OrphanScan s = Scan(r, shown);
    std::set<std::int64_t> found;
    for (const OrphanRow& o : s.orphans) found.insert(o.id);
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(found.count(static_cast<std::int64_t>(i + 1)) == 1, cases[i].orphan)
            << cases[i].type << " '" << cases[i].file << "'";
}

TEST(OrphanScan, StopsListingAtTheCapAndKeepsWhatAStopFound) {
    std::vector<test::SongsFixtureRow> rows;
    Ids shown;
    for (int i = 1; i <= 6000; ++i) {
        rows.push_back(SongAt(i, "/gone/" + std::to_string(i) + ".mp3"));
        shown.push_back(i);
    }
    OrphanRig r(rows);
    // Answering false for each path makes all 6000 rows orphans, 1000 more than the list may hold.
    const OrphanScan capped = Scan(r, shown, [](const std::string&) { return false; });
    EXPECT_TRUE(capped.capped);
    // An ASSERT, because front() and back() below need a list that is not empty.
    ASSERT_EQ(capped.orphans.size(), static_cast<std::size_t>(kOrphanListCap));
    EXPECT_EQ(capped.orphans.front().id, 1);
    // The cap keeps the first 5000 in shown order, so the last one listed is song 5000.
    EXPECT_EQ(capped.orphans.back().id, 5000);

    // A stop asked while the 120th file is tested: the scan ends there and
    // keeps the orphans before it.
    std::atomic<bool> stop{false};
    int asked = 0;
    OrphanScanCalls calls{[&](const std::string&) {
                              // The flag goes up during the 120th question, whose answer is still
                              // used: 120 orphans are kept and no 121st file is asked about.
                              if (++asked == 120) stop = true;
                              return false;
                          },
                          [](int, int) {}};
    // Called directly, because Scan owns its stop flag and gives the caller no way to raise it.
    const OrphanScan stopped = ScanOrphans(r.db(), shown, stop, calls);
    EXPECT_TRUE(stopped.stopped);
    EXPECT_EQ(stopped.orphans.size(), 120u);
    EXPECT_EQ(asked, 120);
}

TEST(OrphanGroups, GroupUnderTheMissingFolderNearestTheExistingPart) {
    // /media/usb is the mount point (present), K on it is gone with the disk;
    // /home/me/songs exists but lost two files.
    const std::set<std::string> present{"/media", "/media/usb", "/home", "/home/me", "/home/me/songs", "C:"};
    auto folderExists = [&](const std::string& f) { return present.count(f) == 1; };
    std::vector<OrphanRow> orphans;
    std::int64_t id = 1;
    // Fifteen songs in pop and five in rock share the missing parent K, so they are counted as one
    // group of 20 and not as two groups.
    for (int i = 0; i < 15; ++i) orphans.push_back({id++, "/media/usb/K/pop/" + std::to_string(i) + ".mp3"});
    for (int i = 0; i < 5; ++i) orphans.push_back({id++, "/media/usb/K/rock/" + std::to_string(i) + ".mid"});
    // The folder of these two exists and only the files are gone, so they form no group.
    orphans.push_back({id++, "/home/me/songs/a.mp3"});
    orphans.push_back({id++, "/home/me/songs/b.mp3"});
    for (int i = 0; i < 3; ++i) orphans.push_back({id++, "C:\\Karaoke\\old\\" + std::to_string(i) + ".kar"});
    // An empty path has no folder and joins no group either.
    orphans.push_back({id++, ""});
    const std::vector<MissingFolder> groups = GroupByMissingFolder(orphans, folderExists);
    EXPECT_EQ(groups, (std::vector<MissingFolder>{{"/media/usb/K", 20}, {"C:\\Karaoke", 3}}));
    EXPECT_TRUE(NeedsMissingFolderWarning(groups));
    // The warning looks at each group by itself: one group of 20 is enough, while two of 19 are
    // not, although they add up to 38.
    EXPECT_FALSE(NeedsMissingFolderWarning({{"/media/usb/K", 19}, {"/x", 19}}));

    App app;
    LoadLanguageStrings(app, "EN");
    EXPECT_EQ(MissingFolderWarningText(app.core.lang, groups),
              "These folders do not exist (a disk or share not connected?):\r\n"
              "/media/usb/K (20 songs)\r\nC:\\Karaoke (3 songs)\r\n\r\nDelete these songs anyway?");
}

TEST(OrphanEdits, RelocatedPathKeepsTheNameUnderTheNewFolder) {
    struct Case {
        const char* folder;
        const char* old;
        const char* want;
    };
    // The name is what follows the last slash or backslash of the old path, so Windows paths work
    // too. A separator is added only if the folder does not end in one, and an empty old path
    // leaves just the folder with its slash.
    const Case cases[] = {
        {"/music/new", "/old/place/song.mp3", "/music/new/song.mp3"},
        {"/music/new/", "/old/song.mp3", "/music/new/song.mp3"},
        {"/", "/old/song.mp3", "/song.mp3"},  // no "//" from a root folder
        {"/music", "C:\\Karaoke\\Bella ciao.kar", "/music/Bella ciao.kar"},
        {"/music", "", "/music/"},
    };
    for (const Case& c : cases) EXPECT_EQ(RelocatedPath(c.folder, c.old), c.want) << c.old;
}

TEST(OrphanEdits, DeletionAsksAndOnYesRemovesSongsAndLocatorsTogether) {
    OrphanRig r({SongAt(1, "/a.mp3"), SongAt(2, "/b.mp3"), SongAt(3, "/c.mp3"), SongAt(4, "/d.mp3")});
    // Song 4 has a locator but is not selected, which shows that only the locators of the deleted
    // songs go. Song 1 has none.
    r.db().exec("INSERT INTO Locatori (ID_Song) VALUES (2), (3), (4)");
    r.hooks.selected = {2, 3};

    // No: nothing deleted, the selection mode ends all the same.
    r.boxes->answers = {MsgAnswer::No};
    EXPECT_EQ(DeleteSelectedSongs(r.app, r.hooks, *r.grid), OrphanEdit::Declined);
    EXPECT_EQ(r.IdsWhere("SELECT ID FROM Songs ORDER BY ID"), (Ids{1, 2, 3, 4}));
    // Declining has to clear both selection flags, just as it has to leave the rows alone.
    EXPECT_FALSE(r.hooks.allSelected);
    EXPECT_FALSE(r.hooks.ctrlSelecting);
    // Stops here if no box was shown, since the lines below read the first one.
    ASSERT_EQ(r.boxes->shown.size(), 1u);
    EXPECT_EQ(r.boxes->shown[0].title, "Warning!");
    EXPECT_EQ(r.boxes->shown[0].text, "Delete the selected songs from the database?");
    EXPECT_EQ(r.boxes->shown[0].buttons, MsgButtons::YesNo);

    r.boxes->answers = {MsgAnswer::Yes};
    EXPECT_EQ(DeleteSelectedSongs(r.app, r.hooks, *r.grid), OrphanEdit::Done);
    EXPECT_EQ(r.IdsWhere("SELECT ID FROM Songs ORDER BY ID"), (Ids{1, 4}));
    EXPECT_EQ(r.IdsWhere("SELECT ID_Song FROM Locatori ORDER BY ID_Song"), (Ids{4}));
    EXPECT_EQ(r.hooks.rows, (Ids{1, 4}));  // the grid re-queried

    // Both tables or neither: a failing locator delete keeps the songs.
    r.db().exec("CREATE TEMP TRIGGER refuse BEFORE DELETE ON Locatori BEGIN SELECT RAISE(ABORT, 'refused'); END");
    // Song 4 is the one that still has a locator. A song without one would not fire the trigger,
    // and its deletion would succeed.
    r.hooks.selected = {4};
    r.boxes->answers = {MsgAnswer::Yes};
    std::string why;
    EXPECT_EQ(DeleteSelectedSongs(r.app, r.hooks, *r.grid, &why), OrphanEdit::Failed);
    // The database's own message must reach the caller through the optional last argument.
    EXPECT_NE(why.find("refused"), std::string::npos) << why;
    EXPECT_EQ(r.IdsWhere("SELECT ID FROM Songs ORDER BY ID"), (Ids{1, 4}));
}

TEST(OrphanEdits, NewFolderRewritesTheListedRowsAndShowWritesNothing) {
    OrphanRig r({SongAt(1, "/old/a.mp3"), SongAt(2, "C:\\K\\b.kar", "KAR"), SongAt(3, "/old/c.mp3"),
                 SongAt(4, "/keep/d.mp3")});
    // Taken before either call, so that the show can be compared with it cell by cell.
    const test::SongsDump before = test::DumpSongs(r.db());
    // Deliberately out of order: the rows below come back as 1, 2, 3, so the selection's order
    // does not decide the grid's.
    r.hooks.selected = {3, 1, 2};
    // With true the selected songs are only put in the grid, and the folder may be empty because
    // no path is built.
    EXPECT_EQ(RelocateSelectedSongs(r.app, r.hooks, "", true), OrphanEdit::Done);
    EXPECT_EQ(r.hooks.rows, (Ids{1, 2, 3}));  // the database's own order
    EXPECT_TRUE(test::ChangedCells(before, test::DumpSongs(r.db())).empty());

    // With false the paths are rewritten: each selected song keeps its file name and moves under
    // the new folder, song 2 from a Windows path.
    EXPECT_EQ(RelocateSelectedSongs(r.app, r.hooks, "/found", false), OrphanEdit::Done);
    EXPECT_EQ(r.FileOf(1), "/found/a.mp3");
    EXPECT_EQ(r.FileOf(2), "/found/b.kar");
    EXPECT_EQ(r.FileOf(3), "/found/c.mp3");
    // Not selected, so its path stays although the other three changed.
    EXPECT_EQ(r.FileOf(4), "/keep/d.mp3");
    EXPECT_EQ(r.hooks.rows, (Ids{1, 2, 3}));
}

}  // namespace
}  // namespace zv::library::orphans_test
