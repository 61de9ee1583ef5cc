// The library's file commands on a small stand-in schema: which chosen files
// are refused, the order of the swap, and what each command leaves behind
// (library content, backup, copies, names, boxes and window effects).

#include "core/language.h"
#include "core/services.h"
#include "database/file_commands.h"
#include "database/file_format.h"
#include "database/schema.h"
#include "database/staging.h"
#include "tests/support/db_file_ops.h"
#include "tests/support/file_commands_rig.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QTemporaryDir>

#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace zv::test {
namespace fcmd_test {

namespace fs = std::filesystem;

// Opens a read-only connection of its own for each call, so it sees only what has been committed
// to the file, and closes it again before the test goes on. The query has to yield a row, because
// execAndGet throws without one.
long long Scalar(const fs::path& file, const std::string& sql) {
    SQLite::Database db(file.string(), SQLite::OPEN_READONLY);
    return db.execAndGet(sql).getInt64();
}

// Fixture for the whole suite: SetUp builds a library of 30 songs in a temporary folder and hands
// the commands a fixed date, a fixed locale and recording file operations, so names and logs can
// be compared exactly.
class FileCommandsTest : public FileCommandsTestBase {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        fs::create_directories(root_ / "Database");
        main_ = root_ / "Database" / "ZV6.zv6pro";
        MakeStandInLibrary(main_, 30);
        // The lambda captures the fixture and reads ops_ when it runs. An env that is already
        // filled keeps the recorder it was given, so a test that swaps ops_ has to drop commands_
        // as well.
        configure_ = [this](FileCommandsEnv& env, FileCommandHooks&) {
            env.schema = StandInLibrarySchema();
            env.ops = ops_;
            // Named points go into the same log as the file operations, which lets one comparison
            // cover the order of both. Points starting with "row " are dropped, since their number
            // would depend on how many songs a test uses.
            env.point = [this](std::string_view p) {
                if (p.rfind("row ", 0) != 0) ops_->log.push_back("point " + std::string(p));
            };
            // Fixed so that the file name built from the date can be checked as a literal: 7 March
            // 2024 in US English gives the "3_7_24" expected by the new-database test.
            env.today = [] { return QDate(2024, 3, 7); };
            env.locale = [] { return QLocale(QLocale::English, QLocale::UnitedStates); };
        };
    }

    // Shared ownership lets the test read the log and set failures while the commands hold the
    // same recorder.
    std::shared_ptr<RecordingDbFileOps> ops_ = std::make_shared<RecordingDbFileOps>();
};

// --- the format check and the main file's identity ---------------------------------

TEST_F(FileCommandsTest, FormatCheckJudgesByTheFirstBytesAndReadsOnlyRegularFiles) {
    // The stream is a temporary that closes at the end of its statement, so the bytes are on disk
    // before the path is returned.
    auto write = [&](const char* name, const std::string& bytes) {
        std::ofstream(root_ / name, std::ios::binary) << bytes;
        return root_ / name;
    };
    // Both names are 15 characters long and sit at offset 4 behind zero bytes, so a check that
    // looked only at the very start of the file would miss them.
    std::string jet(64, '\0'), ace(64, '\0');
    jet.replace(4, 15, "Standard Jet DB");
    ace.replace(4, 15, "Standard ACE DB");
    ASSERT_EQ(::mkfifo((root_ / "fifo").c_str(), 0600), 0);
    // Two links that point at each other never resolve, so this path fails with an error instead
    // of leading to a file.
    fs::create_symlink(root_ / "loopB", root_ / "loopA");
    fs::create_symlink(root_ / "loopA", root_ / "loopB");
    // Two rows sit just beside the SQLite signature, which is 15 characters and a closing zero
    // byte: "short" stops after 13 bytes and "nonul" has an X where the zero belongs. A regular
    // file that can be read but is not recognised is Unsupported, while anything that cannot be
    // read as a regular file is Unreadable.
    struct Case {
        fs::path path;
        DbFileKind kind;
    } cases[] = {
        {main_, DbFileKind::Sqlite},
        {write("jet.zv6pro", jet), DbFileKind::Jet},
        {write("ace.zv6pro", ace), DbFileKind::Jet},
        {write("empty.zv6pro", ""), DbFileKind::Unsupported},
        {write("short.zv6pro", std::string("SQLite format", 13)), DbFileKind::Unsupported},
        {write("nonul.zv6pro", "SQLite format 3X and more"), DbFileKind::Unsupported},
        {write("text.zv6pro", "just words, no database"), DbFileKind::Unsupported},
        {root_ / "Database", DbFileKind::Unreadable},
        {root_ / "fifo", DbFileKind::Unreadable},  // never opened, so it cannot block
        {"/dev/null", DbFileKind::Unreadable},
        {root_ / "loopA", DbFileKind::Unreadable},
        {root_ / "missing.zv6pro", DbFileKind::Unreadable},
        {"", DbFileKind::Unreadable},
    };
    for (const Case& c : cases) {
        const DbFileFormat f = CheckDbFileFormat(c.path);
        EXPECT_EQ(f.kind, c.kind) << c.path;
        // The expected value is itself a condition: the reason must be empty for Sqlite and Jet,
        // and must be filled for the other two kinds.
        EXPECT_EQ(f.reason.empty(), c.kind == DbFileKind::Sqlite || c.kind == DbFileKind::Jet) << c.path;
    }
}

TEST_F(FileCommandsTest, EverySpellingOfTheMainFileIsTheMainFile) {
    fs::create_symlink(main_, root_ / "alias.zv6pro");
    // A hard link shares no path with the main file even after links are resolved, so only the
    // identity of the file on disk can show that they are the same.
    fs::create_hard_link(main_, root_ / "hard.zv6pro");
    MakeStandInLibrary(root_ / "other.zv6pro", 1);
    const fs::path cwd = fs::current_path();
    // The working folder belongs to the whole process. It is needed for the relative row and has
    // to be put back before the test ends, or later tests would start inside a removed folder.
    fs::current_path(root_);
    struct Case {
        fs::path path;
        bool main;
    } cases[] = {
        {main_, true},
        {root_ / "Database" / ".." / "Database" / "ZV6.zv6pro", true},
        {root_ / "Database" / "." / "ZV6.zv6pro", true},
        {"Database/ZV6.zv6pro", true},  // relative to the working folder
        {root_ / "alias.zv6pro", true},
        {root_ / "hard.zv6pro", true},
        {root_ / "other.zv6pro", false},
        {root_ / "Database" / "zv6.zv6pro", false},  // another name on a case-sensitive disk
        {root_ / "Database" / "New.zv6pro", false},  // not on disk
        {"", false},
    };
    // EXPECT, not ASSERT, keeps a failing row from leaving the test before the working folder is
    // restored.
    for (const Case& c : cases) EXPECT_EQ(IsMainFile(c.path, main_), c.main) << c.path;
    fs::current_path(cwd);
    // With the main file missing, a path that is not on disk compares by its real folder.
    fs::remove(main_);
    EXPECT_TRUE(IsMainFile(root_ / "Database" / ".." / "Database" / "ZV6.zv6pro", main_));
    EXPECT_FALSE(IsMainFile(root_ / "Database" / "ZV7.zv6pro", main_));
}

TEST_F(FileCommandsTest, TheMainFileUnderAnotherSpellingChangesNothing) {
    fs::create_symlink(main_, root_ / "alias.zv6pro");
    fs::create_hard_link(main_, root_ / "hard.zv6pro");
    // Taken after the links are made and compared after each round, so one unwanted write by any
    // of the three commands shows up.
    const std::string before = FileBytes(main_);
    for (const fs::path& alias : {root_ / "Database" / ".." / "Database" / "ZV6.zv6pro", root_ / "alias.zv6pro",
                                  root_ / "hard.zv6pro"}) {
        // Boxes and hook calls pile up over the rounds, and the exact comparisons below need them
        // empty.
        boxes_->shown.clear();
        hooks_.log.clear();
        dialogs_->openAnswers = {alias.string()};
        Commands().cambiaDB();
        EXPECT_TRUE(BoxTexts().empty()) << alias;
        // Opening the main file over itself ends between the two grid calls: no window lock, no
        // busy flag and no CloseLibrary, so the live library is never disturbed.
        EXPECT_EQ(hooks_.log, (std::vector<std::string>{"SuspendGridDrawing true", "SuspendGridDrawing false"}));

        boxes_->shown.clear();
        dialogs_->saveAnswers = {alias.string()};
        Commands().salvaDB();
        // Saving a copy onto the library itself is answered with one message and no question about
        // replacing, unlike an ordinary existing target.
        EXPECT_EQ(BoxTexts(), std::vector<std::string>{"T157"}) << alias;

        boxes_->shown.clear();
        dialogs_->openAnswers = {alias.string()};
        Commands().PopDBadd_Click();
        ASSERT_EQ(boxes_->shown.size(), 1u);
        // Choosing the library as its own merge source gives the same text as cancelling the merge
        // dialog, here with an empty title.
        EXPECT_EQ(boxes_->shown[0].text, kMergeCancelledText);
        EXPECT_EQ(boxes_->shown[0].title, "");
        EXPECT_EQ(FileBytes(main_), before) << alias;
    }
    EXPECT_FALSE(Commands().Running());
}

// --- open and restore ----------------------------------------------------------------

TEST_F(FileCommandsTest, RefusedSourcesLeaveTheLibraryByteIdentical) {
    const std::string before = FileBytes(main_);
    // Builds a sound library of five songs and lets the caller break one thing in it. The
    // connection closes when the lambda returns, so the command later meets a finished file.
    auto lib = [&](const char* name, const std::function<void(SQLite::Database&)>& spoil) {
        const fs::path p = root_ / name;
        MakeStandInLibrary(p, 5);
        SQLite::Database db(p.string(), SQLite::OPEN_READWRITE);
        spoil(db);
        return p;
    };
    const fs::path truncated = root_ / "truncated.zv6pro";
    // With 400 songs the file is meant to reach well past its first 4096 bytes. The damage loop
    // below starts at byte 4196 and would change nothing in a shorter file.
    MakeStandInLibrary(root_ / "whole.zv6pro", 400);
    {
        const std::string whole = FileBytes(root_ / "whole.zv6pro");
        // Half the file keeps its opening bytes intact, so the signature still matches and the
        // refusal has to come from a deeper look.
        std::ofstream(truncated, std::ios::binary) << whole.substr(0, whole.size() / 2);
    }
    const fs::path corrupt = root_ / "corrupt.zv6pro";
    {
        std::string bytes = FileBytes(root_ / "whole.zv6pro");
        // Changes one byte in every 997 from offset 4196 on (4196, 5193, 6190 and so forth) and
        // leaves the first 4096 alone. XOR with a nonzero value always alters the byte, so no step
        // is wasted.
        for (std::size_t i = 4096 + 100; i < bytes.size(); i += 997) bytes[i] = static_cast<char>(bytes[i] ^ 0x5A);
        std::ofstream(corrupt, std::ios::binary) << bytes;
    }
    const fs::path foreign = root_ / "foreign.zv6pro";
    MakeStandInLibrary(foreign, 3, 1, 0x12345678);
    ASSERT_EQ(::mkfifo((root_ / "fifo.zv6pro").c_str(), 0600), 0);
    fs::create_symlink(root_ / "loopB", root_ / "loopA");
    fs::create_symlink(root_ / "loopA", root_ / "loopB");
    fs::create_directories(root_ / "folder.zv6pro");
    std::ofstream(root_ / "empty.zv6pro").close();
    // The cases differ in how far a file gets before it is refused. "newer" is one above the known
    // user_version, and "renamed" still has the full number of columns, so counting them would not
    // be enough. An empty file is reported as foreign, not as damaged.
    struct Case {
        fs::path path;
        std::string reason;
    } cases[] = {
        {foreign, kReasonForeign},
        {lib("newer.zv6pro",
             [](SQLite::Database& db) { db.exec("PRAGMA user_version = " + std::to_string(kUserVersion + 1)); }),
         kReasonNewer},
        {lib("view.zv6pro",
             [](SQLite::Database& db) {
                 // The view answers every SELECT just as the table would, so the refusal depends
                 // on looking at what kind of object Songs is, not only at its columns.
                 db.exec("ALTER TABLE Songs RENAME TO RealSongs; CREATE VIEW Songs AS SELECT * FROM RealSongs");
             }),
         kReasonForeign},
        {lib("nocolumn.zv6pro", [](SQLite::Database& db) { db.exec("ALTER TABLE Songs DROP COLUMN TrackVol"); }),
         kReasonForeign},
        {lib("renamed.zv6pro",
             [](SQLite::Database& db) { db.exec("ALTER TABLE Songs RENAME COLUMN File TO Path"); }),
         kReasonForeign},
        {truncated, kReasonDamaged},
        {corrupt, kReasonDamaged},
        {root_ / "empty.zv6pro", kReasonForeign},
        {root_ / "fifo.zv6pro", kReasonUnreadable},  // never opened, so it cannot block
        {root_ / "loopA", kReasonUnreadable},
        {root_ / "folder.zv6pro", kReasonUnreadable},
    };
    for (const Case& c : cases) {
        boxes_->shown.clear();
        dialogs_->openAnswers = {c.path.string()};
        Commands().cambiaDB();
        ASSERT_EQ(boxes_->shown.size(), 1u) << c.path;
        EXPECT_EQ(boxes_->shown[0].text, RefusedFileText(c.path.string(), c.reason)) << c.path;
        EXPECT_EQ(boxes_->shown[0].title, "T123");
        EXPECT_EQ(FileBytes(main_), before) << c.path;
        // A refusal must come before the live library is closed, so a bad choice never interrupts
        // it.
        EXPECT_FALSE(hooks_.Logged("CloseLibrary")) << c.path;
    }
    // Nothing of the staging files stays behind, and the library still takes writes.
    for (const auto& e : fs::directory_iterator(root_ / "Database"))
        EXPECT_EQ(e.path().filename(), "ZV6.zv6pro");
    // This write comes last because it changes the file that the loop compares byte for byte.
    SQLite::Database db(main_.string(), SQLite::OPEN_READWRITE);
    // exec returns the number of changed rows, so 1 proves that the update reached song 1 and that
    // no lock was left behind.
    EXPECT_EQ(db.exec("UPDATE Songs SET Title = 'still writable' WHERE ID = 1"), 1);
}

TEST_F(FileCommandsTest, OpenReplacesTheContentThroughStagingAndTheSwapInOrder) {
    const fs::path copy = root_ / "copy.zv6pro";
    // Twelve songs numbered from 500, against 30 numbered from 1 in the library, so old and new
    // content cannot be mistaken for each other.
    MakeStandInLibrary(copy, 12, 500);
    {
        // Text in a byte-coded column arrives as its Windows-1252 bytes.
        SQLite::Database db(copy.string(), SQLite::OPEN_READWRITE);
        // As UTF-8 the text would be the bytes 31 32 E2 82 AC. In Windows-1252 the euro sign is
        // the single byte 80, which gives the 313280 expected after the open.
        db.exec("UPDATE Songs SET TrackVol = '12€' WHERE ID = 501");
    }
    const std::string oldContent = LibraryContentHash(main_);
    const std::string wanted = LibraryContentHash(copy);
    dialogs_->openAnswers = {copy.string()};
    Commands().cambiaDB();

    ASSERT_EQ(BoxTexts(), std::vector<std::string>{"Loaded: " + copy.string()});
    EXPECT_EQ(boxes_->shown[0].title, "T128");
    EXPECT_EQ(Scalar(main_, "SELECT count(*) FROM Songs"), 12);
    EXPECT_EQ(Scalar(main_, "SELECT hex(TrackVol) = '313280' FROM Songs WHERE ID = 501"), 1);
    {
        // The chosen file still holds the text form, since opening converts only the library's
        // copy. Giving the source the same bytes makes the two hashes comparable.
        SQLite::Database db(copy.string(), SQLite::OPEN_READWRITE);
        db.exec("UPDATE Songs SET TrackVol = x'313280' WHERE ID = 501");
    }
    EXPECT_EQ(LibraryContentHash(main_), LibraryContentHash(copy));
    EXPECT_NE(LibraryContentHash(main_), oldContent);
    (void)wanted;
    // The previous generation is the old library, whole.
    EXPECT_EQ(LibraryContentHash(root_ / "Database" / kPreviousLibraryName), oldContent);
    EXPECT_EQ(hooks_.dbName, "copy.zv6pro");

    // The order is what protects the data. The staging file is filled, checked and synced while
    // the old library is still open, the old file gets its second name before the rename takes its
    // place, and the folder is synced last so that the new name survives a crash.
    const std::vector<std::string> swap = {
        "point staging created", "point filled",      "point checked",
        "fsync staging",         "point synced",      "point live closed",
        "link ZV6.zv6pro",       "rename previous-tmp -> ZV6.previous.zv6pro",
        "point linked",          "rename staging -> ZV6.zv6pro",
        "point renamed",         "fsync folder",      "point reopened"};
    EXPECT_EQ(ops_->log, swap);
    // The window effects nest: what is switched on first is released last, with the grid
    // outermost. The library is reopened before the busy flag is cleared, and the new name and
    // LibraryReplaced follow only once the window is unlocked.
    const std::vector<std::string> window = {
        "SuspendGridDrawing true", "mousePause",           "LockDatabaseWindow true", "SetLibraryBusy true",
        "CloseLibrary",            "ReopenLibrary",        "SetLibraryBusy false",    "LockDatabaseWindow false",
        "mouseReady",              "CurrentDbName copy.zv6pro", "LibraryReplaced",    "SuspendGridDrawing false"};
    EXPECT_EQ(hooks_.log, window);
}

TEST_F(FileCommandsTest, OpenTakesAnyFileNameTheDiskHolds) {
    // Not UTF-8, URI characters, blanks and percent signs: the name reaches
    // SQLite as bytes, never as a query.
    for (const std::string& name : {std::string("caf\xE9.zv6pro"), std::string("a?mode=rw#x.zv6pro"),
                                   std::string("two  words %41.zv6pro")}) {
        // Read as a URI, the ? and # would cut the name short and %41 would become A, so a
        // different file would be opened or none at all.
        const fs::path copy = root_ / name;
        MakeStandInLibrary(copy, 4, 300);
        boxes_->shown.clear();
        dialogs_->openAnswers = {copy.string()};
        Commands().cambiaDB();
        EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Loaded: " + copy.string()});
        EXPECT_EQ(LibraryContentHash(main_), LibraryContentHash(copy));
        fs::remove(copy);  // QTemporaryDir cannot name a file that is not UTF-8
    }
}

TEST_F(FileCommandsTest, AChosenFileInWalModeLeavesNothingBesideItself) {
    // Lists the companion files in a fixed order, which is why a later check can expect exactly
    // "-wal" and then "-shm".
    auto beside = [](const fs::path& p) {
        std::vector<std::string> found;
        for (const char* suffix : {"-wal", "-shm", "-journal"})
            if (fs::exists(p.string() + suffix)) found.push_back(suffix);
        return found;
    };
    // A library whose header says WAL, its journal folded in when it closed.
    const fs::path wal = root_ / "wal.zv6pro";
    MakeStandInLibrary(wal, 6, 700);
    {
        // The WAL mode is stored in the file itself and outlasts this connection. Closing the last
        // connection folds the journal in and removes both companion files.
        SQLite::Database db(wal.string(), SQLite::OPEN_READWRITE);
        db.exec("PRAGMA journal_mode = WAL");
    }
    // The signature and a header whose version bytes ask for WAL, nothing more.
    const fs::path head = root_ / "head.zv6pro";
    // The explicit length of 20 keeps the zero bytes; without it the string would end after the 15
    // visible characters.
    std::ofstream(head, std::ios::binary) << std::string("SQLite format 3\0\0\0\xFF\x02", 20);
    ASSERT_TRUE(beside(wal).empty());
    struct Case {
        fs::path path;
        std::string box;
    } cases[] = {
        {wal, "Loaded: " + wal.string()},
        {head, RefusedFileText(head.string(), kReasonForeign)},
    };
    for (const Case& c : cases) {
        boxes_->shown.clear();
        dialogs_->openAnswers = {c.path.string()};
        Commands().cambiaDB();
        EXPECT_EQ(BoxTexts(), std::vector<std::string>{c.box}) << c.path;
        // SQLite normally creates -wal and -shm beside a WAL file even to read it, so this holds
        // only if the command avoids or removes them, for a refused file too.
        EXPECT_EQ(beside(c.path), std::vector<std::string>{}) << c.path;
    }
    EXPECT_EQ(LibraryContentHash(main_), LibraryContentHash(wal));

    // A file still being written holds songs in its -wal: they come along.
    SQLite::Database writer(wal.string(), SQLite::OPEN_READWRITE);
    // Without automatic checkpoints the deletion stays in the -wal for as long as this connection
    // is open, and the connection stays open through the command below.
    writer.exec("PRAGMA wal_autocheckpoint = 0");
    // The IDs run from 700 to 705, so 700, 701 and 702 remain. A reader that ignored the -wal
    // would still find six songs.
    writer.exec("DELETE FROM Songs WHERE ID > 702");
    ASSERT_EQ(beside(wal), (std::vector<std::string>{"-wal", "-shm"}));
    boxes_->shown.clear();
    dialogs_->openAnswers = {wal.string()};
    Commands().cambiaDB();
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Loaded: " + wal.string()});
    EXPECT_EQ(Scalar(main_, "SELECT count(*) FROM Songs"), 3);
}

TEST_F(FileCommandsTest, AFailureBeforeTheRenameReopensTheOldLibrary) {
    const fs::path copy = root_ / "copy.zv6pro";
    MakeStandInLibrary(copy, 3, 900);
    const std::string before = FileBytes(main_);
    // The two failures fall on either side of closing the library: the first fsync is that of the
    // staging file, while the library is still open, and the rename comes after it has been
    // closed.
    for (const char* failing : {"fsync", "rename"}) {
        ops_->log.clear();
        hooks_.log.clear();
        boxes_->shown.clear();
        ops_->failOn = failing;
        ops_->failOnCount = std::string(failing) == "rename" ? 2 : 1;  // the staging rename, after the link's
        dialogs_->openAnswers = {copy.string()};
        Commands().cambiaDB();
        ASSERT_EQ(boxes_->shown.size(), 1u) << failing;
        // rfind with position 0 looks only at the start, so this tests the beginning of the text
        // and leaves the error number open.
        EXPECT_EQ(boxes_->shown[0].text.rfind("Failed - Error #", 0), 0u) << boxes_->shown[0].text;
        EXPECT_EQ(FileBytes(main_), before) << failing;
        EXPECT_FALSE(hooks_.Logged("CurrentDbName copy.zv6pro"));
        EXPECT_FALSE(hooks_.Logged("LibraryReplaced"));
        for (const auto& e : fs::directory_iterator(root_ / "Database"))
            EXPECT_EQ(e.path().filename().string().rfind(kStagingPrefix, 0), std::string::npos) << e.path();
        // A new recorder starts without the failure setting and its count. The commands object
        // still holds the old one, so it is dropped too and the next Commands() call works with
        // the new recorder.
        ops_ = std::make_shared<RecordingDbFileOps>();
        commands_.reset();
    }
}

TEST_F(FileCommandsTest, WhatAnInterruptedCommandLeftGoesAndNothingElse) {
    // The four leftovers cover three name prefixes and two folders. The last lies one level above
    // the library's folder, so the cleanup has to work out both places from the library's path
    // alone.
    std::ofstream(root_ / "Database" / ".zv6-staging-open-abc") << "half";
    std::ofstream(root_ / "Database" / ".zv6-staging-open-abc-journal") << "half";
    std::ofstream(root_ / "Database" / ".zv6-previous-xyz") << "half";
    std::ofstream(root_ / ".zv6-tmp-xyz-backupDB.zv60bk") << "half";
    std::ofstream(root_ / "Database" / "keep.zv6pro") << "mine";
    // The result counts files, not commands: the staging file and its -journal count separately,
    // which makes 4.
    EXPECT_EQ(RemoveInterruptedCopies(main_), 4);
    EXPECT_TRUE(fs::exists(root_ / "Database" / "keep.zv6pro"));
    EXPECT_TRUE(fs::exists(main_));
}

// --- save a copy ---------------------------------------------------------------------

TEST_F(FileCommandsTest, SaveCopyAsksBeforeReplacingAndKeepsTheNameOnNo) {
    const fs::path target = root_ / "Database" / "mine.zv6pro";
    std::ofstream(target) << "existing";
    dialogs_->saveAnswers = {target.string()};
    // No has to stop the command before it touches the target or shows the new name.
    boxes_->answers = {MsgAnswer::No};
    Commands().salvaDB();
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"T245"});
    EXPECT_EQ(FileBytes(target), "existing");
    EXPECT_EQ(hooks_.dbName, "start.zv6pro");
    EXPECT_FALSE(hooks_.Logged("DBSalvaOpzioni"));
    // The dialog proposes the current name in the library's folder.
    ASSERT_EQ(dialogs_->fileRequests.size(), 1u);
    EXPECT_EQ(dialogs_->fileRequests[0].fileName, (root_ / "Database" / "start.zv6pro").string());
    EXPECT_EQ(dialogs_->fileRequests[0].filters[0].caption, "Zavora Database  (*.zv6pro)");

    // Cancel: silent.
    boxes_->shown.clear();
    // The one queued path was used by the first call, so the dialog has no answer here and that
    // stands for Cancel.
    Commands().salvaDB();
    EXPECT_TRUE(BoxTexts().empty());

    // Yes: a compacted copy with the same content, the name shown and saved.
    boxes_->shown.clear();
    hooks_.log.clear();
    dialogs_->saveAnswers = {target.string()};
    boxes_->answers = {MsgAnswer::Yes};
    Commands().salvaDB();
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"T245", "T247"}));
    // Compared by content, because a compacted copy may lay out its pages differently from the
    // library.
    EXPECT_EQ(LibraryContentHash(target), LibraryContentHash(main_));
    EXPECT_EQ(hooks_.savedName, "mine.zv6pro");
    EXPECT_TRUE(hooks_.Logged("LabelDBName mine.zv6pro"));
    // The log has not been cleared since the test began, so this exact match also proves that No
    // and Cancel caused no file operation. The copy is written under a temporary name and synced
    // before it takes the target's name, so the old target stays whole until then.
    EXPECT_EQ(ops_->log, (std::vector<std::string>{"point temp filled", "fsync tmp", "point temp synced",
                                                   "rename tmp -> mine.zv6pro", "point temp renamed",
                                                   "fsync folder"}));
}

TEST_F(FileCommandsTest, SaveCopyIntoAFolderThatCannotTakeItFails) {
    // A folder that is not there fails for every user.
    dialogs_->saveAnswers = {(root_ / "gone" / "copy.zv6pro").string()};
    Commands().salvaDB();
    ASSERT_EQ(BoxTexts(), std::vector<std::string>{"T276"});
    EXPECT_EQ(boxes_->shown[0].title, "T126");
    EXPECT_EQ(hooks_.dbName, "start.zv6pro");
    // A failed command must give up its running state too, or all later commands would be refused.
    EXPECT_FALSE(Commands().Running());
}

TEST_F(FileCommandsTest, SaveCopyIntoAReadOnlyFolderFailsAndTheLibraryStaysWritable) {
    // The superuser may write despite the folder's permissions, so the copy would succeed and the
    // test would fail for no good reason.
    if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind the superuser";
    fs::create_directories(root_ / "ro");
    // Read and execute without write: the folder can be listed and entered, but no file can be
    // created in it.
    fs::permissions(root_ / "ro", fs::perms::owner_read | fs::perms::owner_exec);
    dialogs_->saveAnswers = {(root_ / "ro" / "copy.zv6pro").string()};
    Commands().salvaDB();
    // The rights come back before the first ASSERT, which may leave the test early, so the
    // temporary folder can still be removed.
    fs::permissions(root_ / "ro", fs::perms::owner_all);
    ASSERT_EQ(BoxTexts(), std::vector<std::string>{"T276"});
    EXPECT_EQ(boxes_->shown[0].title, "T126");
    EXPECT_EQ(hooks_.dbName, "start.zv6pro");
    EXPECT_TRUE(fs::is_empty(root_ / "ro"));
    SQLite::Database db(main_.string(), SQLite::OPEN_READWRITE);
    EXPECT_EQ(db.exec("UPDATE Songs SET Title = 'x' WHERE ID = 2"), 1);
}

// --- new database ----------------------------------------------------------------------

TEST_F(FileCommandsTest, NewDatabaseEmptiesTheSongsAndKeepsListsPadsAndTheSequence) {
    const std::string before = FileBytes(main_);
    // Two questions are asked, and No to the first does not end the command. Only the answer to
    // the second decides whether the songs go, as the later run with No and Yes shows.
    boxes_->answers = {MsgAnswer::No, MsgAnswer::No};
    Commands().CMD_SVUOTA_Click();
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"T172\r\nT173", "T174"}));
    EXPECT_EQ(FileBytes(main_), before);

    {
        SQLite::Database db(main_.string(), SQLite::OPEN_READWRITE);
        // The doubled quotes are SQL escapes, so the stored name is Rock 'n' Roll. It would break
        // any copy that pasted names into SQL text unescaped.
        db.exec("UPDATE SongList SET Nome = 'Rock ''n'' Roll' WHERE ID = 2; UPDATE SAMPLES SET Vol = 7");
        db.exec("DELETE FROM Songs WHERE ID = 30");  // the highest ID stays taken
    }
    const long long lists = Scalar(main_, "SELECT count(*) FROM SongList");
    boxes_->shown.clear();
    boxes_->answers = {MsgAnswer::No, MsgAnswer::Yes};
    Commands().CMD_SVUOTA_Click();
    EXPECT_EQ(Scalar(main_, "SELECT count(*) FROM Songs"), 0);
    EXPECT_EQ(Scalar(main_, "SELECT count(*) FROM Locatori"), 0);
    EXPECT_EQ(Scalar(main_, "SELECT count(*) FROM SongList"), lists);
    EXPECT_EQ(Scalar(main_, "SELECT count(*) FROM SongList WHERE Nome = 'Rock ''n'' Roll'"), 1);
    // Two pads at volume 7 each give 14; a lost or reset pad would change the sum.
    EXPECT_EQ(Scalar(main_, "SELECT sum(Vol) FROM SAMPLES"), 14);
    {
        SQLite::Database db(main_.string(), SQLite::OPEN_READWRITE);
        db.exec("INSERT INTO Songs (Title) VALUES ('next')");
        // IDs ran to 30 and song 30 was deleted beforehand, yet the next song gets 31. The
        // sequence has to be carried over, because an emptied table without it would start again
        // at 1.
        EXPECT_EQ(db.getLastInsertRowid(), 31);
    }
    // The date comes from the fixed day and locale, with underscores where the slashes of 3/7/24
    // would not be allowed in a file name.
    EXPECT_EQ(hooks_.dbName, "3_7_24Zv6Database.zv6pro");
    EXPECT_TRUE(hooks_.Logged("ShowDatabaseStats"));
    for (const auto& e : fs::directory_iterator(root_ / "Database")) {
        const std::string name = e.path().filename().string();
        // The swap leaves the old library behind as the previous generation, so that name is
        // allowed beside the main file and nothing else is.
        EXPECT_TRUE(name == "ZV6.zv6pro" || name == kPreviousLibraryName) << name;
    }
}

// --- backup and restore ------------------------------------------------------------------

TEST_F(FileCommandsTest, BackupThenRestoreGivesBackTheExactContent) {
    const std::string saved = LibraryContentHash(main_);
    boxes_->answers = {MsgAnswer::Yes};
    Commands().BackUpDB();
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"T318", "T320"}));
    ASSERT_TRUE(fs::exists(root_ / kBackupFileName));
    // The log starts and ends with the cursor calls, so the wait cursor spans the whole backup and
    // is always taken back.
    EXPECT_EQ(hooks_.log.front(), "mousePause");
    EXPECT_TRUE(hooks_.Logged("LockDatabaseWindow true"));
    EXPECT_EQ(hooks_.log.back(), "mouseReady");

    {
        SQLite::Database db(main_.string(), SQLite::OPEN_READWRITE);
        // Deletes and alters rows, so a restore that did nothing could not pass the hash check
        // below.
        db.exec("DELETE FROM Songs WHERE ID > 3; UPDATE SongList SET Nome = 'changed'");
    }
    const std::string backupBytes = FileBytes(root_ / kBackupFileName);
    boxes_->shown.clear();
    hooks_.log.clear();
    boxes_->answers = {MsgAnswer::Yes};
    Commands().CmdRestore_Click();
    ASSERT_EQ(boxes_->shown.size(), 2u);
    EXPECT_EQ(boxes_->shown[0].text.rfind("T321", 0), 0u);
    // "T321" is four characters long, so a longer text means that something was added to it
    // without tying the test to a clock time.
    EXPECT_GT(boxes_->shown[0].text.size(), 4u);  // the backup's time follows
    EXPECT_EQ(boxes_->shown[1].text, "T322");
    EXPECT_EQ(LibraryContentHash(main_), saved);
    // Restoring must only read the backup, so it can be used again.
    EXPECT_EQ(FileBytes(root_ / kBackupFileName), backupBytes);
    // Unlike opening another file, a restore keeps the database name that was shown before.
    EXPECT_EQ(hooks_.dbName, "start.zv6pro");
    EXPECT_TRUE(hooks_.Logged("LibraryReplaced"));
}

TEST_F(FileCommandsTest, RestoreWithoutABackupAndABackupThatFailsItsCheck) {
    const std::string before = FileBytes(main_);
    Commands().CmdRestore_Click();
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"T323"});
    EXPECT_EQ(FileBytes(main_), before);

    // A backup that is not a library is refused and changes nothing.
    std::ofstream(root_ / kBackupFileName, std::ios::binary) << "the old backup";
    boxes_->answers = {MsgAnswer::Yes};
    Commands().CmdRestore_Click();
    // The boxes were not cleared: the first is the missing-backup message from above, the second
    // the restore question and the third the refusal.
    ASSERT_EQ(boxes_->shown.size(), 3u);
    EXPECT_EQ(boxes_->shown[2].text, RefusedFileText((root_ / kBackupFileName).string(), kReasonForeign));
    EXPECT_EQ(FileBytes(main_), before);

    // A second commands object is built by hand with a schema check that always reports a failure.
    // It shares the same folder, boxes and recorder, so its effects can be read in the usual
    // places.
    FileCommandsEnv env;
    env.programFolder = root_;
    env.mainFile = main_;
    env.services = &services_;
    env.lang = &lang_;
    env.schema = StandInLibrarySchema();
    env.schema.check = [](SQLite::Database&) -> std::string { return "injected check failure"; };
    env.ops = ops_;
    FileCommands failing(std::move(env), hooks_.Make());
    boxes_->shown.clear();
    boxes_->answers = {MsgAnswer::Yes};
    failing.BackUpDB();
    // The new backup fails its check before it may take the name, so the existing file stays
    // exactly as it was, even though it is not a library.
    EXPECT_EQ(FileBytes(root_ / kBackupFileName), "the old backup");
    ASSERT_EQ(boxes_->shown.size(), 2u);
    EXPECT_EQ(boxes_->shown[1].text.rfind("Failed - Error #", 0), 0u);
    for (const auto& e : fs::directory_iterator(root_))
        EXPECT_EQ(e.path().filename().string().rfind(".zv6-tmp-", 0), std::string::npos);
}

// --- merge -----------------------------------------------------------------------------

TEST_F(FileCommandsTest, MergeAppendsTheSourceSongsWithNewIdsAndNoLocators) {
    // The 30-song library is replaced before the first command runs, so the existing IDs go from 1
    // to 1000 and the first merged song must become 1001.
    fs::remove(main_);
    MakeStandInLibrary(main_, 1000);
    const fs::path source = root_ / "other.zv6pro";
    // The source IDs run from 7 to 346 and all of them exist in the library as well, so they could
    // not be kept without a clash.
    MakeStandInLibrary(source, 340, 7);
    {
        SQLite::Database db(source.string(), SQLite::OPEN_READWRITE);
        db.exec("UPDATE Songs SET Songlist = 12 WHERE ID = 7");
    }
    dialogs_->openAnswers = {source.string()};
    Commands().PopDBadd_Click();
    EXPECT_TRUE(BoxTexts().empty());
    // This caption has two blanks after the first word where the save dialog has one, so the two
    // texts cannot share a constant.
    EXPECT_EQ(dialogs_->fileRequests[0].filters[0].caption, "Zavora  Database  (*.zv6pro)");
    EXPECT_EQ(Scalar(main_, "SELECT count(*) FROM Songs"), 1340);
    // New IDs above every old one, in the source's order; list and position kept.
    EXPECT_EQ(Scalar(main_, "SELECT min(ID) FROM Songs WHERE File = '/m/7.mid' AND ID > 1000"), 1001);
    EXPECT_EQ(Scalar(main_, "SELECT Songlist FROM Songs WHERE ID = 1001"), 12);
    // Pairs each merged song with the next one and counts the pairs whose position does not rise.
    // Zero means that the source's order was kept throughout.
    EXPECT_EQ(Scalar(main_, "SELECT count(*) FROM Songs a JOIN Songs b ON b.ID = a.ID + 1 "
                            "WHERE a.ID > 1000 AND b.Ordine <= a.Ordine"),
              0);
    // The locator flag travels; the source's locator rows do not.
    EXPECT_EQ(Scalar(main_, "SELECT Locators FROM Songs WHERE ID = 1001"), 1);
    EXPECT_EQ(Scalar(main_, "SELECT count(*) FROM Locatori"), 1);
    EXPECT_TRUE(hooks_.Logged("LockDatabaseWindow true"));
    EXPECT_TRUE(hooks_.Logged("LibraryReplaced"));
    EXPECT_FALSE(hooks_.Logged("RefreshList"));  // the replaced-database hooks run it once
    // The last progress text counts 340 of 340 and names the last file, since 7 + 340 - 1 = 346.
    EXPECT_TRUE(hooks_.Logged("LabelInfoWait 340 / 340 : /m/346.mid"));

    // Cancel in the dialog, and a source without one of our columns.
    boxes_->shown.clear();
    // No path is queued, so this counts as Cancel. Merging reports that with a message, whereas
    // saving a copy stays silent.
    Commands().PopDBadd_Click();
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{kMergeCancelledText});
    const fs::path lacking = root_ / "lacking.zv6pro";
    MakeStandInLibrary(lacking, 2);
    {
        SQLite::Database db(lacking.string(), SQLite::OPEN_READWRITE);
        // Only one column is missing and the rest is sound, and still the whole file is refused
        // instead of being merged with a gap.
        db.exec("ALTER TABLE Songs DROP COLUMN Ordine");
    }
    boxes_->shown.clear();
    const std::string before = FileBytes(main_);
    dialogs_->openAnswers = {lacking.string()};
    Commands().PopDBadd_Click();
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{RefusedFileText(lacking.string(), kReasonForeign)});
    EXPECT_EQ(FileBytes(main_), before);
    // A file that does not exist does nothing.
    boxes_->shown.clear();
    dialogs_->openAnswers = {(root_ / "gone.zv6pro").string()};
    Commands().PopDBadd_Click();
    EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(FileCommandsTest, WhileAMergeRunsOtherCommandsAreRefusedAndCancelLeavesNothing) {
    // A runner that keeps the job until the test lets it go, as a slow merge would.
    std::function<void()> pendingWork, pendingDone;
    // Takes both halves of the job and returns at once, so the command stays in its running state
    // until the test calls them.
    runner_ = [&](std::function<void()> work, std::function<void()> done) {
        pendingWork = std::move(work);
        pendingDone = std::move(done);
    };
    const fs::path source = root_ / "other.zv6pro";
    MakeStandInLibrary(source, 50, 100);
    const std::string before = LibraryContentHash(main_);
    // Called with a path directly, so no file dialog is involved and the check further down that
    // none was opened stays meaningful.
    Commands().MergeDatabase(source.string());
    ASSERT_TRUE(Commands().Running());
    EXPECT_TRUE(hooks_.Logged("SetLibraryBusy true"));
    EXPECT_TRUE(hooks_.Logged("LockDatabaseWindow true"));

    // With Yes ready, a command that slipped past the running check would go on to do its work and
    // betray itself by different boxes.
    boxes_->answers = {MsgAnswer::Yes, MsgAnswer::Yes};
    Commands().BackUpDB();
    Commands().CmdRestore_Click();
    Commands().cambiaDB();
    Commands().CMD_SVUOTA_Click();
    Commands().PopDBadd_Click();
    Commands().CommandSAVECOPY_Click();
    // One refusal for each of the six calls, and nothing beyond it: no question, and as the next
    // line checks, no file dialog either.
    EXPECT_EQ(BoxTexts(), std::vector<std::string>(6, "T960"));
    EXPECT_TRUE(dialogs_->asked.empty());

    // The cancel comes before the work has started, so the work has to notice it on its own. The
    // work must then run before the completion step, which releases the window and the running
    // state.
    Commands().CancelMerge();
    pendingWork();
    pendingDone();
    EXPECT_FALSE(Commands().Running());
    EXPECT_EQ(LibraryContentHash(main_), before);
    // The merge gives up before the swap, so the live library was never closed.
    EXPECT_FALSE(hooks_.Logged("CloseLibrary"));
    // Only the last five calls are compared, because the start of the merge and the refused
    // commands have logged others before them. No replacement took place, so the list is refreshed
    // here directly.
    const std::vector<std::string> tail(hooks_.log.end() - 5, hooks_.log.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"SetLibraryBusy false", "RefreshList", "GridVisible true",
                                              "LockDatabaseWindow false", "mouseReady"}));
    // Not even a previous generation may exist, since no swap took place.
    for (const auto& e : fs::directory_iterator(root_ / "Database"))
        EXPECT_EQ(e.path().filename(), "ZV6.zv6pro");
}

}  // namespace fcmd_test
}  // namespace zv::test
