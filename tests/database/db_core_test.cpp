// The library file: its creation at the first start, the schema every open
// checks, the service's connections, Busy and the replaced-file hooks, and
// the row builder AddDataRow.

#include "core/app.h"
#include "core/core_state.h"
#include "core/language.h"
#include "database/add_data_row.h"
#include "database/database_state.h"
#include "database/schema.h"
#include "database/song_db.h"
#include "platform/db/connection.h"
#include "tests/support/fake_services.h"
#include "tests/support/song_library.h"
#include "zv_paths.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace zv::test {
inline namespace db_core_test {

namespace fs = std::filesystem;
using platform::db::Connection;
using platform::db::OpenMode;

// QTemporaryDir replaces the X's with random characters, creates the folder and deletes it with
// its content on destruction. library() only forms the path: neither the Database folder nor the
// file exists until a test makes them.
class TempProgram {
public:
    TempProgram() : dir_(QDir::tempPath() + "/zv-dbcore-XXXXXX") {}
    fs::path folder() const { return fs::path(dir_.path().toStdString()); }
    fs::path library() const { return folder() / "Database" / "ZV6.zv6pro"; }

private:
    QTemporaryDir dir_;
};

// An App whose program folder is temporary and whose message boxes are recorded in boxes. No
// library is created or bound here; each test picks its own way. tmp is declared first so that it
// is destroyed last, after app has let go of its files.
struct DbRig {
    TempProgram tmp;
    App app;
    std::shared_ptr<ScriptedMessageBox> boxes = std::make_shared<ScriptedMessageBox>();
    explicit DbRig(const char* language = "EN") {
        app.core.paths.ProgramFolder = tmp.folder();
        app.core.paths.ResFolder = fs::path(ZV_SOURCE_DIR) / "res";
        app.core.services.messages = boxes;
        LoadLanguageStrings(app, language);
    }
};

// Used to show that a file was not touched by a byte. A file that cannot be opened gives an empty
// array, which equals no real digest, so a file that vanished between two calls shows up as a
// difference.
QByteArray FileHash(const fs::path& p) {
    QFile f(QString::fromStdString(p.string()));
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// The length comes from getBytes(), so zero bytes inside the cell are kept instead of ending the
// string.
std::string Blob(const SQLite::Column& c) {
    return std::string(static_cast<const char*>(c.getBlob()), static_cast<size_t>(c.getBytes()));
}

// Takes ints so that callers can write 0xFF; a braced list of char would reject that as narrowing
// where char is signed.
std::string Bytes(std::initializer_list<int> bytes) {
    std::string s;
    for (int b : bytes) s.push_back(static_cast<char>(b));
    return s;
}

// Fields not set here keep the defaults of DataRow.
DataRow TitledRow(const std::string& title, int list = 0) {
    DataRow row;
    row.title = title;
    row.list = list;
    return row;
}

// --- the first start ---------------------------------------------------------------

TEST(LibraryFile, AFreshProgramFolderGetsAnEmptyLibraryWithTheDocumentedTables) {
    DbRig r;
    ASSERT_TRUE(OpenLibraryAtStartup(r.app));
    ASSERT_TRUE(fs::exists(r.tmp.library()));
    EXPECT_TRUE(r.boxes->shown.empty());
    // Nothing but the library: no staging file, no -wal left by the build.
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(r.tmp.library().parent_path())) names.push_back(e.path().filename());
    // The comparison with a single name also fails on a leftover file beside the library.
    EXPECT_EQ(names, std::vector<std::string>{"ZV6.zv6pro"});

    // A second connection, opened straight on the path, reads what is really in the file instead
    // of asking the App that made it.
    Connection c(r.tmp.library(), OpenMode::WorkerRead);
    SQLite::Database& db = c.db();
    {
        // The 40 columns of Songs in order with the declarations the
        // per-song settings rely on.
        struct Col {
            const char* name;
            const char* type;
            const char* dflt;  // nullptr: no default
        };
        // table_info returns a default as its SQL source text, so the expected values are
        // literals: 32 F digits stand for 16 bytes, 64 for 32 bytes.
        const std::string ff16 = "x'" + std::string(32, 'F') + "'", ff32 = "x'" + std::string(64, 'F') + "'";
        // An empty third entry means no default, because the query turns NULL into an empty text;
        // a default of empty text appears as two quote characters instead. These 23 columns, the
        // 15 track columns and the last two make 40.
        std::vector<std::tuple<std::string, std::string, std::string>> want = {
            {"ID", "INTEGER", ""}, {"Songlist", "INTEGER", "0"}, {"Title", "TEXT", "''"},
            {"Interpreter", "TEXT", "''"}, {"Author", "TEXT", "''"}, {"File", "TEXT", "''"},
            {"Type", "TEXT", "''"}, {"Karaoke", "TEXT", "'N'"}, {"Tempo", "INTEGER", ""},
            {"ChOff", "TEXT", "''"}, {"TempoP", "INTEGER", ""}, {"Transpose", "INTEGER", "0"},
            {"Volume", "INTEGER", "100"}, {"Media", "TEXT", "''"}, {"TextFile", "TEXT", "''"},
            {"Ordine", "REAL", "0"}, {"Extra1", "BLOB", "x'FFFFFFFF'"}, {"Extra2", "INTEGER", "0"},
            {"Locators", "INTEGER", "0"}, {"Extra3", "", ""}, {"VolEx1", "", ""}, {"VolEx2", "", ""},
            {"DrumEx1", "BLOB", ff32}};
        for (const char* t : {"TrackVol", "TrackOut", "TrackPan", "TrackRev", "TrackCho", "TrackKey", "TrackTim",
                              "TrackCut", "TrackAtk", "TrackRel", "TrackDec", "TrackMod", "TrackMDL", "TrackMFQ",
                              "TrackPCG"})
            want.emplace_back(t, "BLOB", ff16);
        want.emplace_back("TrackBANK", "BLOB", ff32);
        want.emplace_back("DrumEdit", "BLOB", ff32);
        std::vector<std::tuple<std::string, std::string, std::string>> got;
        SQLite::Statement q(db, "SELECT name, type, coalesce(dflt_value, '') FROM pragma_table_info('Songs') ORDER BY cid");
        while (q.executeStep()) got.emplace_back(q.getColumn(0).getString(), q.getColumn(1).getString(), q.getColumn(2).getString());
        EXPECT_EQ(got, want);
        // Fatal, because the loop below indexes kSongsColumns by the position in got.
        ASSERT_EQ(got.size(), size_t(kSongsColumnCount));
        for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(std::get<0>(got[i]), kSongsColumns[i]);
        // No column refuses a null: old rows hold them.
        EXPECT_EQ(db.execAndGet("SELECT count(*) FROM pragma_table_info('Songs') WHERE \"notnull\"").getInt(), 0);
    }
    {
        std::vector<std::string> cols;
        SQLite::Statement q(db, "SELECT name FROM pragma_table_info('Locatori') ORDER BY cid");
        while (q.executeStep()) cols.push_back(q.getColumn(0).getString());
        // Both sides are in declaration order, since the query sorts by cid; a swapped pair of
        // columns fails as well as a missing one.
        EXPECT_EQ(cols, std::vector<std::string>(kLocatoriColumns.begin(), kLocatoriColumns.end()));
        cols.clear();
        SQLite::Statement l(db, "SELECT name FROM pragma_table_info('SongList') ORDER BY cid");
        while (l.executeStep()) cols.push_back(l.getColumn(0).getString());
        EXPECT_EQ(cols, (std::vector<std::string>{"Nome", "ID", "OPZIONI"}));
    }
    EXPECT_EQ(db.execAndGet("SELECT count(*) FROM Songs").getInt(), 0);
    EXPECT_EQ(db.execAndGet("SELECT count(*) FROM Locatori").getInt(), 0);
    {
        SQLite::Statement q(db, "SELECT ID, Nome, OPZIONI FROM SongList ORDER BY ID");
        int n = 0;
        while (q.executeStep()) {
            ++n;
            // n counts along with the sorted IDs, so this also proves that they run from 1 without
            // a gap, up to the 40 checked after the loop.
            EXPECT_EQ(q.getColumn(0).getInt(), n);
            EXPECT_EQ(q.getColumn(1).getString(), n == 10 ? "Song list TEMP" : "Song list " + std::to_string(n));
            EXPECT_EQ(Blob(q.getColumn(2)), Bytes({0xFF, 0xFF, 0xFF}));
        }
        EXPECT_EQ(n, 40);
    }
    {
        // Bank then pad order, as the pad panel's reset writes them.
        SQLite::Statement q(db, "SELECT Bank, Chan, Vol, Perc FROM SAMPLES ORDER BY rowid");
        int k = 0;
        while (q.executeStep()) {
            // k counts rows from 0 with ten pads to a bank: row 37 must be bank 4, pad 8, and the
            // last row, 99, is bank 10, pad 10.
            EXPECT_EQ(q.getColumn(0).getInt(), k / 10 + 1);
            EXPECT_EQ(q.getColumn(1).getInt(), k % 10 + 1);
            EXPECT_EQ(q.getColumn(2).getInt(), 100);
            EXPECT_EQ(q.getColumn(3).getString(), "");
            ++k;
        }
        EXPECT_EQ(k, 100);
    }
    // quick_check gives the single row "ok" when it finds no damage, so reading the first value is
    // enough.
    EXPECT_EQ(db.execAndGet("PRAGMA quick_check").getString(), "ok");
    // Both numbers live in the file header; the schema check below refuses a library in which
    // either of them is different.
    EXPECT_EQ(db.execAndGet("PRAGMA application_id").getInt(), kApplicationId);
    EXPECT_EQ(db.execAndGet("PRAGMA user_version").getInt(), kUserVersion);
}

TEST(LibraryFile, TheListNamesComeFromTheLanguageInForceAndListTenIsTheSameInEvery) {
    DbRig r("IT");
    ASSERT_EQ(r.app.core.lang.LanguageCode, "IT");
    ASSERT_TRUE(OpenLibraryAtStartup(r.app));
    Connection c(r.tmp.library(), OpenMode::WorkerRead);
    // The same language string the creation is expected to use, read from the App, so the test
    // does not repeat the Italian wording.
    const std::string pattern = Ui(r.app.core.lang, 950);
    // Fatal, because replace() further down would throw if the mark were not found.
    ASSERT_NE(pattern.find("%1"), std::string::npos);
    // If the Italian pattern equalled the English one, the test could not tell which language had
    // been used.
    ASSERT_NE(pattern, "Song list %1");
    SQLite::Statement q(c.db(), "SELECT ID, Nome FROM SongList ORDER BY ID");
    while (q.executeStep()) {
        const int n = q.getColumn(0).getInt();
        std::string want = pattern;
        // Replaces the two characters of the mark with the list number. The result is built for
        // row 10 too but not used there, as that name is fixed.
        want.replace(want.find("%1"), 2, std::to_string(n));
        EXPECT_EQ(q.getColumn(1).getString(), n == 10 ? "Song list TEMP" : want);
    }
}

TEST(LibraryFile, TheLibraryIsCreatedOnlyInAMissingOrEmptyFolder) {
    // A folder holding other files (a backup, a copy) means the library was
    // lost: the start-up asks the performer instead of starting afresh.
    DbRig r;
    fs::create_directories(r.tmp.library().parent_path());
    // The temporary stream is closed at the end of the statement, so the file is complete on disk
    // before the start-up looks at the folder.
    std::ofstream(r.tmp.library().parent_path() / "old.zv6pro") << "x";
    EXPECT_FALSE(OpenLibraryAtStartup(r.app));
    // Refusing is not enough: no new library may appear beside the other file either.
    EXPECT_FALSE(fs::exists(r.tmp.library()));

    // Leftovers of an interrupted command do not count, and go.
    DbRig s;
    fs::create_directories(s.tmp.library().parent_path());
    // The name starts with the staging prefix, which is what sets it apart from old.zv6pro above.
    // The file next to it with -wal added must not block the creation either.
    const fs::path leftover = s.tmp.library().parent_path() / ".zv6-staging-merge-abc";
    std::ofstream(leftover) << "half";
    std::ofstream(fs::path(leftover.string() + "-wal")) << "half";
    EXPECT_TRUE(OpenLibraryAtStartup(s.app));
    EXPECT_TRUE(fs::exists(s.tmp.library()));
    EXPECT_FALSE(fs::exists(leftover));

    // An existing library is left exactly as it is.
    const QByteArray before = FileHash(s.tmp.library());
    // The second start-up on the same folder must report success without rewriting a byte, which
    // the hash taken just before shows.
    EXPECT_TRUE(OpenLibraryAtStartup(s.app));
    EXPECT_EQ(FileHash(s.tmp.library()), before);
}

// percDATABASE returns the expected path even when nothing is there; the box is a side effect of
// the first call only. The state belongs to the App, so the second rig starts afresh, and with a
// library in place it shows no box at all.
TEST(LibraryFile, TheMissingLibraryBoxComesOncePerRun) {
    DbRig r;
    const fs::path want = r.tmp.library();
    EXPECT_EQ(percDATABASE(r.app), want);
    EXPECT_EQ(percDATABASE(r.app), want);
    // Two calls, one box. The check is fatal because the lines below read element 0.
    ASSERT_EQ(r.boxes->shown.size(), 1u);
    EXPECT_EQ(r.boxes->shown[0].text, "Database not found please resinstall zavora.");
    EXPECT_EQ(r.boxes->shown[0].title, "");
    EXPECT_EQ(r.boxes->shown[0].icon, MsgIcon::None);

    DbRig s;
    ASSERT_TRUE(OpenLibraryAtStartup(s.app));
    EXPECT_EQ(percDATABASE(s.app), s.tmp.library());
    EXPECT_TRUE(s.boxes->shown.empty());
}

// --- the schema check ---------------------------------------------------------------

TEST(SchemaCheck, OnlyALibraryOurCodeMadeIsBoundAndARefusedFileIsLeftUntouched) {
    // Each case takes a valid library and changes one thing through SQL. Additions count as much
    // as losses: an extra trigger or index makes the file foreign, and a view is not accepted in
    // place of a table of the same name.
    struct Case {
        const char* what;
        std::string sql;  // run on a fresh library through a writing connection
        const char* reason;
    };
    const Case cases[] = {
        {"one extra trigger",
         "CREATE TRIGGER Songs_extra AFTER INSERT ON Songs BEGIN SELECT 1; END", kReasonForeign},
        {"one extra index", "CREATE INDEX Songs_Extra ON Songs(Media)", kReasonForeign},
        {"a view under our name", "DROP TABLE SAMPLES; CREATE VIEW SAMPLES AS SELECT 1 AS Bank", kReasonForeign},
        {"a foreign application id", "PRAGMA application_id = 7", kReasonForeign},
        {"an unknown older version", "PRAGMA user_version = 0", kReasonForeign},
        {"a newer version", "PRAGMA user_version = " + std::to_string(kUserVersion + 1), kReasonNewer},
    };
    for (const Case& k : cases) {
        DbRig r;
        const fs::path file = CreateTestLibrary(r.tmp.folder());
        {
            // The inner scope closes this connection before the hash is taken, so that its changes
            // are in the main file and not in a -wal beside it.
            Connection c(file, OpenMode::WorkerWrite);
            c.db().exec(k.sql);
        }
        const QByteArray before = FileHash(file);
        EXPECT_FALSE(BindDatabase(r.app, file)) << k.what;
        // A refused file must leave the service unbound, not half open.
        EXPECT_FALSE(r.app.db.songDb.isBound()) << k.what;
        ASSERT_EQ(r.boxes->shown.size(), 1u) << k.what;
        // The box names the full path, then the reason on a line of its own; the reason tells a
        // newer library from a foreign one.
        EXPECT_EQ(r.boxes->shown[0].text, "Not supported file -" + file.string() + "\r\n" + k.reason) << k.what;
        EXPECT_EQ(r.boxes->shown[0].title, Ui(r.app.core.lang, 123));
        EXPECT_EQ(FileHash(file), before) << k.what;
    }
}

TEST(SchemaCheck, FilesThatAreNotLibrariesAreRefusedAndNotChanged) {
    DbRig r;
    fs::create_directories(r.tmp.library().parent_path());
    struct Case {
        const char* what;
        std::string bytes;
    };
    // The SQLite header begins with 16 bytes: these 15 characters and a zero byte. Assigning a
    // literal stops before its terminator, so the zero is added by hand. With 40 more bytes the
    // file has 56, fewer than the 100 of a full header.
    std::string ourHeader = "SQLite format 3";
    ourHeader.push_back('\0');
    const Case cases[] = {
        {"empty", ""},
        {"text", "just some text, not a database at all\n"},
        {"a truncated header", ourHeader + std::string(40, '\x01')},
    };
    for (const Case& k : cases) {
        const fs::path file = r.tmp.folder() / "Database" / "other.zv6pro";
        // Opening for output truncates, so each case replaces the content the previous one left
        // under the same name.
        std::ofstream(file, std::ios::binary) << k.bytes;
        const QByteArray before = FileHash(file);
        std::string reason;
        // bind() hands the reason back to the caller, whereas BindDatabase in the test above turns
        // it into a message box.
        EXPECT_FALSE(r.app.db.songDb.bind(file, &reason)) << k.what;
        EXPECT_FALSE(reason.empty()) << k.what;
        EXPECT_EQ(FileHash(file), before) << k.what;
    }
    // A plain SQLite file of someone else's.
    const fs::path foreign = r.tmp.folder() / "foreign.db";
    {
        // Made with SQLiteCpp directly, so that none of the library's own setup reaches the file.
        SQLite::Database db(foreign.string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        db.exec("CREATE TABLE Songs (ID INTEGER PRIMARY KEY, Title TEXT)");
    }
    const QByteArray before = FileHash(foreign);
    std::string reason;
    EXPECT_FALSE(r.app.db.songDb.bind(foreign, &reason));
    // It opens as a valid database and even has a Songs table, so the table name alone does not
    // make it a library.
    EXPECT_EQ(reason, kReasonForeign);
    EXPECT_EQ(FileHash(foreign), before);
    // And a missing one.
    EXPECT_FALSE(r.app.db.songDb.bind(r.tmp.folder() / "none.zv6pro", &reason));
    EXPECT_EQ(reason, kReasonUnreadable);
    // Opening a path with SQLite can create the file; a failed bind must not leave an empty one
    // behind.
    EXPECT_FALSE(fs::exists(r.tmp.folder() / "none.zv6pro"));
}

TEST(SchemaCheck, TheCheckReadsOnlyTheSchemaSoOpeningDoesNotGrowWithTheLibrary) {
    // The statements of an open at 20 songs and at 2,000 are the same, and
    // none of them reads a Songs row.
    auto openTrace = [](int songs) {
        DbRig r;
        const fs::path file = CreateTestLibrary(r.tmp.folder());
        {
            Connection c(file, OpenMode::WorkerWrite);
            // The songs are written through a connection of its own, closed before the trace is
            // set, so none of the inserts is recorded.
            WriteSongLibrary(c.db(), make_song_library(songs, 3));
        }
        std::vector<std::string> sql;
        // Set before the bind so that the statements of the opening itself are caught. The
        // callback refers to the local sql, and the library is closed before that list is
        // returned.
        r.app.db.songDb.setStatementTrace([&sql](std::string_view s) { sql.emplace_back(s); });
        EXPECT_TRUE(BindDatabase(r.app, file));
        r.app.db.songDb.close();
        return sql;
    };
    const auto small = openTrace(20);
    const auto large = openTrace(2000);
    // Compares the texts and their order, so one additional statement for the larger library would
    // fail.
    EXPECT_EQ(small, large);
    // Checking the small trace is enough, because the large one has just been found equal.
    for (const std::string& s : small) EXPECT_EQ(s.find("FROM Songs"), std::string::npos) << s;
}

// --- the service --------------------------------------------------------------------

TEST(SongDbService, WritesAreRefusedWhileBusyAndRolledBackOnFailure) {
    DbRig r;
    const fs::path file = MakeFixtureA(r.tmp.folder());
    ASSERT_TRUE(BindDatabase(r.app, file));
    SongDb& sdb = r.app.db.songDb;
    // Prepares a new statement on each call, so no read stays open on the interface connection
    // while the test writes.
    auto title12 = [&sdb] {
        SQLite::Statement q(sdb.ui().db(), "SELECT Title FROM Songs WHERE ID = ?");
        q.bind(1, 12);
        return q.executeStep() ? q.getColumn(0).getString() : std::string("<none>");
    };
    // Returns a job for write(). The title is captured by copy, because the argument is often a
    // temporary that may be gone when the job runs.
    auto setTitle = [](const std::string& t) {
        return [t](SQLite::Database& db) {
            SQLite::Statement u(db, "UPDATE Songs SET Title = ? WHERE ID = ?");
            u.bind(1, t);
            u.bind(2, 12);
            u.exec();
        };
    };
    sdb.setBusy(true);
    // Busy is an answer of its own, distinct from Failed, and the job does not change the row.
    EXPECT_EQ(sdb.write(setTitle("Busy")), DbResult::Busy);
    EXPECT_EQ(title12(), "Rock 'n' Roll");
    sdb.setBusy(false);
    std::string error;
    // The first statement succeeds and the second names a table that does not exist. That the old
    // title is still there afterwards shows that write() undoes the whole job and not just the
    // failing statement.
    EXPECT_EQ(sdb.write([&](SQLite::Database& db) {
                  setTitle("Half")(db);
                  db.exec("INSERT INTO NoSuchTable VALUES (1)");
              }, &error),
              DbResult::Failed);
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(title12(), "Rock 'n' Roll");
    // The same service accepts a write again after a refusal and a rollback.
    EXPECT_EQ(sdb.write(setTitle("Rock 'n' Roll 2")), DbResult::Ok);
    EXPECT_EQ(title12(), "Rock 'n' Roll 2");
}

TEST(SongDbService, WorkerConnectionsSeeCommittedRowsAndAReaderCannotWrite) {
    DbRig r;
    const fs::path file = MakeFixtureA(r.tmp.folder());
    ASSERT_TRUE(BindDatabase(r.app, file));
    SongDb& sdb = r.app.db.songDb;
    auto reader = sdb.openWorker(false);
    auto writer = sdb.openWorker(true);
    // Fatal, because both pointers are dereferenced from here on.
    ASSERT_TRUE(reader && writer);
    EXPECT_EQ(reader->db().execAndGet("SELECT count(*) FROM Songs").getInt(), 12);
    EXPECT_THROW(reader->db().exec("DELETE FROM Songs"), SQLite::Exception);
    AddDataRow(writer->db(), TitledRow("From a worker", 5));
    EXPECT_EQ(sdb.ui().db().execAndGet("SELECT count(*) FROM Songs").getInt(), 13);
    // The reader counted 12 before and sees 13 now. Its first SELECT had finished; in WAL mode a
    // read transaction still open would have kept showing 12.
    EXPECT_EQ(reader->db().execAndGet("SELECT count(*) FROM Songs").getInt(), 13);
    // Every connection runs with the settings the library needs.
    for (Connection* c : {&sdb.ui(), reader.get(), writer.get()}) {
        EXPECT_EQ(c->db().execAndGet("PRAGMA journal_mode").getString(), "wal");
        EXPECT_EQ(c->db().execAndGet("PRAGMA synchronous").getInt(), 2);  // FULL
        EXPECT_EQ(c->db().execAndGet("PRAGMA busy_timeout").getInt(), 5000);
        EXPECT_EQ(c->db().execAndGet("PRAGMA cell_size_check").getInt(), 1);
        EXPECT_EQ(c->db().execAndGet("PRAGMA temp_store").getInt(), 2);  // MEMORY
        EXPECT_EQ(c->db().execAndGet("PRAGMA trusted_schema").getInt(), 1);
    }
    {
        // The guard sets 250 ms for its scope only; leaving the block puts the 5000 back, as the
        // line after it checks.
        auto guard = sdb.ui().busyTimeout(250);
        EXPECT_EQ(sdb.ui().db().execAndGet("PRAGMA busy_timeout").getInt(), 250);
    }
    EXPECT_EQ(sdb.ui().db().execAndGet("PRAGMA busy_timeout").getInt(), 5000);
    // Closing leaves no -wal or -shm beside the file.
    reader.reset();
    writer.reset();
    // SQLite folds the -wal into the library and removes both side files when the last connection
    // closes, so the two workers have to go first.
    sdb.close();
    EXPECT_FALSE(fs::exists(file.string() + "-wal"));
    EXPECT_FALSE(fs::exists(file.string() + "-shm"));
}

TEST(SongDbService, AnOutsideFileOpensReadOnlyWithItsTriggersAndViewsOff) {
    DbRig r;
    const fs::path file = r.tmp.folder() / "outside.db";
    {
        // The scope closes this connection before the hash, so the file is settled when it is
        // opened again.
        SQLite::Database db(file.string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        db.exec("CREATE TABLE Songs (ID INTEGER PRIMARY KEY, Title TEXT)");
        db.exec("CREATE TABLE Log (x)");
        db.exec("CREATE VIEW V AS SELECT * FROM Songs");
        db.exec("INSERT INTO Songs (Title) VALUES ('a')");
    }
    const QByteArray before = FileHash(file);
    // Outside mode differs from the other modes in more than refusing writes: reading a view
    // throws, and trusted_schema is 0 where the library's own connections have 1.
    Connection c(file, OpenMode::Outside);
    EXPECT_EQ(c.db().execAndGet("SELECT count(*) FROM Songs").getInt(), 1);
    EXPECT_THROW(c.db().exec("INSERT INTO Songs (Title) VALUES ('b')"), SQLite::Exception);
    EXPECT_THROW(c.db().execAndGet("SELECT count(*) FROM V"), SQLite::Exception);
    EXPECT_EQ(c.db().execAndGet("PRAGMA trusted_schema").getInt(), 0);
    // Checked while the connection is still open, so neither opening nor the refused insert wrote
    // to the file.
    EXPECT_EQ(FileHash(file), before);
}

TEST(SongDbService, TheReplacedFileHooksRunInTheOrderTheyWereAdded) {
    // No file is bound: hooks can be added and run on a service without a library.
    SongDb sdb;
    std::vector<std::string> log;
    // name is captured by value because each hook has to keep its own; log is shared, so it
    // records the order of the calls.
    for (const char* name : {"AddSongListName", "RefreshList", "SongListNeedsReload", "Other"})
        sdb.addReplacedHook(name, [&log, name] { log.push_back(name); });
    EXPECT_EQ(sdb.replacedHookNames(),
              (std::vector<std::string>{"AddSongListName", "RefreshList", "SongListNeedsReload", "Other"}));
    sdb.runReplacedHooks();
    EXPECT_EQ(log, sdb.replacedHookNames());
}

// --- rows ----------------------------------------------------------------------------

TEST(SongRows, ARowGivenOnlyATitleReadsBackTheTableDefaults) {
    DbRig r;
    const fs::path file = CreateTestLibrary(r.tmp.folder());
    Connection c(file, OpenMode::WorkerWrite);
    // Plain SQL instead of AddDataRow, so the values read back come from the column declarations
    // and not from the row builder.
    SQLite::Statement ins(c.db(), "INSERT INTO Songs (Title) VALUES (?)");
    ins.bind(1, "Only a title");
    ins.exec();
    SQLite::Statement q(c.db(),
                        "SELECT Songlist, Interpreter, Author, File, Type, Karaoke, Tempo, ChOff, TempoP, Transpose, "
                        "Volume, Media, TextFile, Ordine, Extra1, Extra2, Locators, Extra3, DrumEx1, TrackVol, "
                        "TrackPCG, TrackBANK, DrumEdit FROM Songs WHERE ID = ?");
    q.bind(1, 1);
    ASSERT_TRUE(q.executeStep());
    EXPECT_EQ(q.getColumn(0).getInt(), 0);
    // These positions in the SELECT are Interpreter, Author, File, Type, ChOff, Media and
    // TextFile.
    for (int i : {1, 2, 3, 4, 7, 11, 12}) EXPECT_EQ(q.getColumn(i).getString(), "") << i;
    EXPECT_EQ(q.getColumn(5).getString(), "N");
    // Tempo and TempoP have no default and stay NULL, while Transpose and Volume below get 0 and
    // 100.
    EXPECT_TRUE(q.getColumn(6).isNull());
    EXPECT_TRUE(q.getColumn(8).isNull());
    EXPECT_EQ(q.getColumn(9).getInt(), 0);
    EXPECT_EQ(q.getColumn(10).getInt(), 100);
    EXPECT_EQ(q.getColumn(13).getDouble(), 0.0);
    EXPECT_EQ(Blob(q.getColumn(14)), std::string(4, '\xFF'));
    EXPECT_EQ(q.getColumn(15).getInt(), 0);
    EXPECT_EQ(q.getColumn(16).getInt(), 0);
    EXPECT_TRUE(q.getColumn(17).isNull());
    EXPECT_EQ(Blob(q.getColumn(18)), std::string(32, '\xFF'));
    EXPECT_EQ(Blob(q.getColumn(19)), std::string(16, '\xFF'));
    EXPECT_EQ(Blob(q.getColumn(20)), std::string(16, '\xFF'));
    EXPECT_EQ(Blob(q.getColumn(21)), std::string(32, '\xFF'));
    EXPECT_EQ(Blob(q.getColumn(22)), std::string(32, '\xFF'));
}

TEST(SongRows, AddDataRowStoresTheImportsColumnsAsTheRowBuilderDid) {
    DbRig r;
    const fs::path file = CreateTestLibrary(r.tmp.folder());
    Connection c(file, OpenMode::WorkerWrite);
    DataRow row;
    row.list = 7;
    row.title = "Perché";
    row.author = "Autore";
    row.interpreter = "Mina";
    row.file = "/m/perché.mid";
    // The karaoke mark and the type are given in lower case and must be stored in upper case.
    row.karaoke = "y";
    row.type = "mid";
    row.tempo = 0;
    row.tempoP = 96;
    row.mutedChannels = "2,10";
    row.transpose = -2;
    // Holds a zero byte and values from 80 to FF on purpose: such bytes must reach the cell
    // unchanged, as a blob and not as text.
    row.program = Bytes({0x00, 0x27, 0x80, 0x9F, 0xFF, 0x01, 0x02, 0x03, 0x04, 0x05});  // 10 bytes
    row.bank = std::string(40, '\x05');                                              // cut to 32
    row.volume = Bytes({0x00, 0x27, 0x80, 0x9F, 0xFF, 0x01, 0x02, 0x03, 0x04, 0x05});
    row.order = 12;
    // An empty setting is not stored as an empty blob; it is filled to 16 bytes of FF, like a
    // setting that was never given.
    row.reverb = "";
    row.chorus = std::string(16, '\x41');
    row.dynamics = Bytes({0x40});
    const AddDataRowResult res = AddDataRow(c.db(), row);
    // Fatal, with the database's own message, because the query below needs the ID.
    ASSERT_TRUE(res.stored) << res.error;
    EXPECT_EQ(res.id, 1);
    SQLite::Statement q(c.db(),
                        "SELECT Songlist, Title, Author, Interpreter, File, Karaoke, Type, Tempo, TempoP, ChOff, "
                        "Transpose, TrackPCG, TrackBANK, TrackVol, Ordine, TrackRev, TrackCho, TrackMDL, "
                        "typeof(TrackVol), typeof(TempoP) FROM Songs WHERE ID = ?");
    q.bind(1, res.id);
    ASSERT_TRUE(q.executeStep());
    EXPECT_EQ(q.getColumn(0).getInt(), 7);
    EXPECT_EQ(q.getColumn(1).getString(), "Perché");
    EXPECT_EQ(q.getColumn(2).getString(), "Autore");
    EXPECT_EQ(q.getColumn(3).getString(), "Mina");
    EXPECT_EQ(q.getColumn(4).getString(), "/m/perché.mid");
    EXPECT_EQ(q.getColumn(5).getString(), "Y");
    EXPECT_EQ(q.getColumn(6).getString(), "MID");
    EXPECT_TRUE(q.getColumn(7).isNull());  // tempo 0 is not stored
    EXPECT_EQ(q.getColumn(8).getInt(), 96);
    EXPECT_EQ(q.getColumn(9).getString(), "2,10");
    EXPECT_EQ(q.getColumn(10).getInt(), -2);
    // Cells shorter than 16 bytes are filled up at the end with FF: 10 bytes given, 6 added.
    // Program and volume were given the same bytes, so one expected value serves both.
    const std::string tenThenFF = row.program + std::string(6, '\xFF');
    EXPECT_EQ(Blob(q.getColumn(11)), tenThenFF);
    EXPECT_EQ(Blob(q.getColumn(12)), std::string(32, '\x05'));
    EXPECT_EQ(Blob(q.getColumn(13)), tenThenFF);
    // The whole number 12 comes back as 12.0, as the column is declared REAL.
    EXPECT_EQ(q.getColumn(14).getDouble(), 12.0);
    EXPECT_EQ(Blob(q.getColumn(15)), std::string(16, '\xFF'));
    EXPECT_EQ(Blob(q.getColumn(16)), std::string(16, '\x41'));
    // One byte given, 15 added.
    EXPECT_EQ(Blob(q.getColumn(17)), Bytes({0x40}) + std::string(15, '\xFF'));
    EXPECT_EQ(q.getColumn(18).getString(), "blob");
    EXPECT_EQ(q.getColumn(19).getString(), "integer");

    // Tempo 96 is stored; the next row gets the next ID.
    row.tempo = 96;
    // The same row again with only the tempo changed; its other contents may repeat, as no column
    // but the ID has to be unique.
    const AddDataRowResult second = AddDataRow(c.db(), row);
    ASSERT_TRUE(second.stored);
    EXPECT_EQ(second.id, 2);
    SQLite::Statement tempo(c.db(), "SELECT Tempo FROM Songs WHERE ID = ?");
    tempo.bind(1, second.id);
    ASSERT_TRUE(tempo.executeStep());
    EXPECT_EQ(tempo.getColumn(0).getInt(), 96);
}

TEST(SongRows, ARowTheTableRefusesIsReportedNotDropped) {
    DbRig r;
    const fs::path file = CreateTestLibrary(r.tmp.folder());
    Connection c(file, OpenMode::WorkerWrite);
    // A reader connection cannot store: the result says so, with the reason.
    Connection ro(file, OpenMode::WorkerRead);
    // AddDataRow does not let the database exception escape: the caller must look at stored and
    // find the cause in error.
    const AddDataRowResult res = AddDataRow(ro.db(), TitledRow("x"));
    EXPECT_FALSE(res.stored);
    EXPECT_FALSE(res.error.empty());
    // Counted on the writing connection, to show that nothing of the row arrived.
    EXPECT_EQ(c.db().execAndGet("SELECT count(*) FROM Songs").getInt(), 0);
}

TEST(SongRows, IDsAreNeverReusedAfterTheRowsAreDeleted) {
    // Pictures of locators are named by song ID, so a deleted ID stays taken.
    DbRig r;
    const fs::path file = MakeFixtureA(r.tmp.folder());
    Connection c(file, OpenMode::WorkerWrite);
    c.db().exec("DELETE FROM Songs");
    c.db().exec("DELETE FROM Locatori");
    // The fixture used IDs 1 to 12. In SQLite a plain integer key would start again at 1 in an
    // emptied table, so 13 shows that the highest ID ever given is remembered.
    EXPECT_EQ(AddDataRow(c.db(), TitledRow("Next")).id, 13);
    // Deleting the songs leaves the 40 song lists and the 100 pads in place.
    EXPECT_EQ(c.db().execAndGet("SELECT count(*) FROM SongList").getInt(), 40);
    EXPECT_EQ(c.db().execAndGet("SELECT count(*) FROM SAMPLES").getInt(), 100);
}

// --- the generator ------------------------------------------------------------------

TEST(SongLibraryGenerator, TheSameArgumentsGiveTheSameLibraryWithTheCasesTheBenchmarksNeed) {
    const SongLibrary a = make_song_library(20000, 1), b = make_song_library(20000, 1);
    ASSERT_EQ(a.rows.size(), 20000u);
    // A step of 997 compares 21 rows, from 0 to 19940, spread over the whole library.
    for (size_t i = 0; i < a.rows.size(); i += 997) {
        EXPECT_EQ(a.rows[i].title, b.rows[i].title);
        EXPECT_EQ(a.rows[i].file, b.rows[i].file);
        EXPECT_EQ(a.rows[i].program, b.rows[i].program);
    }
    // The second argument has to matter. Two titles are joined, so one chance match between the
    // two libraries does not fail the test.
    EXPECT_NE(make_song_library(20, 1).rows[3].title + make_song_library(20, 1).rows[4].title,
              make_song_library(20, 2).rows[3].title + make_song_library(20, 2).rows[4].title);
    int inFull = 0, list10 = 0, duplicates = 0, percent = 0, underscore = 0, quote = 0;
    std::set<std::string> types, files;
    std::set<int> byteValues;
    for (const DataRow& row : a.rows) {
        inFull += row.list == a.fullList;
        // Despite its name this also counts rows whose list lies outside 1 to 40; the generator
        // may produce neither.
        list10 += row.list == 10 || row.list < 1 || row.list > 40;
        // insert() reports false for a path seen before, so a path used three times counts as two
        // duplicates.
        duplicates += !files.insert(row.file).second;
        percent += row.title.find('%') != std::string::npos;
        underscore += row.title.find('_') != std::string::npos;
        quote += row.title.find('\'') != std::string::npos;
        types.insert(row.type);
        // Without the cast, bytes from 80 up would be negative where char is signed, and the
        // lookups below would miss them.
        for (char ch : row.program) byteValues.insert(static_cast<unsigned char>(ch));
    }
    // One list holds exactly a tenth of the 20,000 songs.
    EXPECT_EQ(inFull, 2000);
    EXPECT_EQ(list10, 0);
    // The share of repeated paths must lie between 3 and 7 percent, here more than 600 and fewer
    // than 1,400.
    EXPECT_GT(duplicates, 20000 * 3 / 100);
    EXPECT_LT(duplicates, 20000 * 7 / 100);
    EXPECT_GT(percent, 0);
    EXPECT_GT(underscore, 0);
    EXPECT_GT(quote, 0);
    EXPECT_EQ(types.size(), 18u);
    for (int v : {0x00, 0x27, 0xFF}) EXPECT_TRUE(byteValues.count(v)) << v;
    for (int v = 0x80; v <= 0x9F; ++v) EXPECT_TRUE(byteValues.count(v)) << v;
    EXPECT_EQ(a.locators.size(), 2000u);

    // Twenty songs write through AddDataRow with their locators.
    DbRig r;
    const fs::path file = CreateTestLibrary(r.tmp.folder());
    Connection c(file, OpenMode::WorkerWrite);
    const SongLibrary small = make_song_library(20, 7);
    const auto ids = WriteSongLibrary(c.db(), small);
    EXPECT_EQ(ids.size(), 20u);
    EXPECT_EQ(c.db().execAndGet("SELECT count(*) FROM Songs").getInt(), 20);
    EXPECT_EQ(c.db().execAndGet("SELECT count(*) FROM Locatori").getInt(), static_cast<int>(small.locators.size()));
    // Counts songs whose Locators is neither 0 nor NULL; it has to match the locator rows, so the
    // mark on the song and the table agree.
    EXPECT_EQ(c.db().execAndGet("SELECT count(*) FROM Songs WHERE Locators").getInt(),
              static_cast<int>(small.locators.size()));
}

TEST(FixtureA, HoldsTheTwelveSongsWithID12sByteCells) {
    DbRig r;
    const fs::path file = MakeFixtureA(r.tmp.folder());
    Connection c(file, OpenMode::WorkerRead);
    EXPECT_EQ(c.db().execAndGet("SELECT count(*) FROM Songs").getInt(), 12);
    SQLite::Statement type(c.db(), "SELECT Type FROM Songs WHERE ID = ?");
    type.bind(1, 2);
    ASSERT_TRUE(type.executeStep());
    EXPECT_EQ(type.getColumn(0).getString(), "kar");  // stored as given
    SQLite::Statement q(c.db(), "SELECT TrackPCG, TrackBANK, DrumEdit, DrumEx1, TrackVol FROM Songs WHERE ID = ?");
    q.bind(1, 12);
    ASSERT_TRUE(q.executeStep());
    // The expected bytes come from the fixture's own functions, so the test and the builder share
    // one source for them.
    EXPECT_EQ(Blob(q.getColumn(0)), FixtureATrackPCG());
    EXPECT_EQ(Blob(q.getColumn(1)), FixtureATrackBANK());
    EXPECT_EQ(Blob(q.getColumn(2)), FixtureADrumEdit());
    EXPECT_EQ(Blob(q.getColumn(3)), FixtureADrumEx1());
    EXPECT_EQ(Blob(q.getColumn(4)), std::string(16, '\xFF'));
    // Exactly the width of the DrumEx1 cell, so the comparison above involves no filling with FF.
    EXPECT_EQ(FixtureADrumEx1().size(), 32u);
}

}  // namespace db_core_test
}  // namespace zv::test
