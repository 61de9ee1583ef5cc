// The file commands on the real library: our schema, the text folds and
// SongDb (closed, swapped, bound again). Every byte of every byte-coded
// column survives backup and restore, open-replace and save copy; open runs
// the replaced-database hooks in their order; a running command makes live
// writes Busy; a merge numbers the new songs above the old ones.

#include "core/language.h"
#include "core/services.h"
#include "database/file_commands.h"
#include "database/file_format.h"
#include "database/schema.h"
#include "database/search_index.h"
#include "database/song_db.h"
#include "platform/legacydb/fake_legacy_reader.h"
#include "platform/db/text_fold.h"
#include "tests/support/db_file_ops.h"
#include "tests/support/file_commands_rig.h"
#include "tests/support/song_library.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <algorithm>
#include <fstream>

namespace zv::test {
namespace fcmd_songdb_test {

namespace fs = std::filesystem;

// Rows, types and bytes of every table our schema holds for songs, lists and pads.
std::string Content(const fs::path& file) {
    // Opened read-only, so comparing cannot alter a library. No text fold or collation is
    // registered on this connection; the queries get by without because they sort by ID or rowid.
    // A query that sorts or filters by a folded column would need RegisterTextFold first.
    SQLite::Database db(file.string(), SQLite::OPEN_READONLY);
    std::string all;
    // The fixed sort order makes two libraries with equal rows give equal strings, whatever order
    // the rows were written in. SongFold is left out; ExpectSearchIndexComplete looks after it.
    for (const char* q : {"SELECT * FROM Songs ORDER BY ID", "SELECT * FROM Locatori ORDER BY rowid",
                          "SELECT * FROM SongList ORDER BY ID", "SELECT * FROM SAMPLES ORDER BY rowid"}) {
        SQLite::Statement st(db, q);
        while (st.executeStep()) {
            for (int i = 0; i < st.getColumnCount(); ++i) {
                const SQLite::Column c = st.getColumn(i);
                // The pointer is null for NULL and for a zero-length blob, and a std::string must
                // not be built from a null pointer. The type code in front still tells them apart:
                // "5:|" for NULL, "4:|" for an empty blob. Taking the length from getBytes keeps
                // zero bytes inside a value.
                const char* bytes = static_cast<const char*>(c.getBlob());
                all += std::to_string(c.getType()) + ":" + (bytes ? std::string(bytes, c.getBytes()) : "") + "|";
            }
            all += "\n";
        }
        all += "#\n";
    }
    return all;
}

// Runs the file commands against a real SongDb on a fresh library under root_. The commands get
// their schema, reader factory and database hooks through configure_, so a test must set
// legacyReader_ before the commands are built, or drop commands_ to have them built again.
class FileCommandsSongDbTest : public FileCommandsTestBase {
protected:
    void SetUp() override {
        main_ = CreateTestLibrary(root_);
        ASSERT_TRUE(songDb_.bind(main_));
        // Each hook only notes its own name, so replaced_ holds the order in which they ran. The
        // test of the open command compares that order with the order of registration here.
        songDb_.addReplacedHook("AddSongListName", [this] { replaced_.push_back("AddSongListName"); });
        songDb_.addReplacedHook("RefreshList", [this] { replaced_.push_back("RefreshList"); });
        songDb_.addReplacedHook("SongListNeedsReload", [this] { replaced_.push_back("SongListNeedsReload"); });
        // Runs later than SetUp and reads legacyReader_ at that time. The factory is copied into
        // env, so changing legacyReader_ afterwards does not reach commands that already exist.
        configure_ = [this](FileCommandsEnv& env, FileCommandHooks& hooks) {
            env.schema = OurLibrarySchema();
            env.makeLegacyReader = legacyReader_;
            InstallSongDbHooks(songDb_, main_, hooks);
        };
    }

    // Writes the rows through AddDataRow into the bound library.
    void Fill(int n, uint64_t seed) {
        // SongDb lets go of the file before a second connection writes to it. The inner block ends
        // that connection again before the library is bound.
        songDb_.close();
        {
            SQLite::Database db(main_.string(), SQLite::OPEN_READWRITE);
            // Inserting songs fires the triggers that fold titles and touches indexes sorted by
            // our collations. SQLite looks both up on the writing connection, so each raw
            // connection that writes songs has to register them itself.
            platform::db::RegisterTextFold(db.getHandle());
            WriteSongLibrary(db, make_song_library(n, seed));
        }
        // A failing ASSERT leaves only Fill, not the test that called it, so the test would go on
        // with an unbound library.
        ASSERT_TRUE(songDb_.bind(main_));
    }

    // Declared before songDb_ because members are destroyed in reverse order: the vector the hooks
    // append to outlives the SongDb that holds the hooks.
    std::vector<std::string> replaced_;
    SongDb songDb_;
    std::function<std::unique_ptr<platform::legacydb::LegacyTableReader>()> legacyReader_;
};

TEST_F(FileCommandsSongDbTest, EveryByteOfEveryByteColumnSurvivesEveryCopy) {
    // Row r, column k, position p holds (16 r + p + k) mod 256: over 17 rows
    // every column meets every byte value, at shifting positions.
    songDb_.close();
    {
        SQLite::Database db(main_.string(), SQLite::OPEN_READWRITE);
        platform::db::RegisterTextFold(db.getHandle());
        for (int r = 0; r < 17; ++r) {
            std::string sets, sql = "INSERT INTO Songs (Title, Type";
            for (const ByteColumn& c : kByteColumns) sql += ", " + std::string(c.name);
            sql += ") VALUES ('bytes', 'MID'";
            // One placeholder for each byte column, in the order the names were added above, so
            // the index k serves the name, the width and the value alike.
            for (std::size_t k = 0; k < kByteColumns.size(); ++k) sql += ", ?";
            SQLite::Statement ins(db, sql + ")");
            for (std::size_t k = 0; k < kByteColumns.size(); ++k) {
                std::string bytes;
                // For example row 15, column 2, position 14 gives 240 + 14 + 2 = 256 and so byte
                // 0, the value that would cut the text short in any copy that treats it as a C
                // string.
                for (int p = 0; p < kByteColumns[k].width; ++p)
                    bytes += static_cast<char>((16 * r + p + static_cast<int>(k)) % 256);
                // Pointer and length bind a blob, so zero bytes and bytes that are not valid UTF-8
                // go in unchanged. SQLite counts parameters from 1, hence k + 1.
                ins.bind(static_cast<int>(k) + 1, bytes.data(), static_cast<int>(bytes.size()));
            }
            ins.exec();
        }
        // An audio row keeps its decimal volume as ASCII digits.
        db.exec("INSERT INTO Songs (Title, Type, TrackVol) VALUES ('mp3', 'MP3', CAST('12' AS BLOB))");
    }
    ASSERT_TRUE(songDb_.bind(main_));
    // Read once the library is bound again, so the reference is the state the commands start from,
    // not the state the raw connection left.
    const std::string wanted = Content(main_);

    // Save copy, then open-replace from that copy.
    const fs::path copy = root_ / "Database" / "copy.zv6pro";
    // The dialogs are scripted, so the answer has to be in place before the command that asks for
    // it.
    dialogs_->saveAnswers = {copy.string()};
    Commands().salvaDB();
    // An ASSERT, since the copy is the source for the next step and a wrong one would make the
    // comparisons below meaningless.
    ASSERT_EQ(Content(copy), wanted);
    dialogs_->openAnswers = {copy.string()};
    Commands().cambiaDB();
    EXPECT_EQ(Content(main_), wanted);
    // Backup, then restore.
    boxes_->answers = {MsgAnswer::Yes, MsgAnswer::Ok, MsgAnswer::Yes};
    // The three box answers above are queued for the backup and the restore together. The restore
    // needs the file the backup has just written, so the order of the two calls is fixed.
    Commands().BackUpDB();
    Commands().CmdRestore_Click();
    EXPECT_EQ(Content(main_), wanted);
    // The backup file is compared too, which tells a loss on the way out from one on the way back.
    EXPECT_EQ(Content(root_ / kBackupFileName), wanted);
    EXPECT_TRUE(songDb_.isBound());
    SQLite::Database check(main_.string(), SQLite::OPEN_READONLY);
    // COLLATE BINARY compares Type byte by byte and so overrides any collation declared for the
    // column. This plain connection has registered none of ours.
    EXPECT_EQ(check.execAndGet("SELECT TrackVol FROM Songs WHERE Type = 'MP3' COLLATE BINARY").getString(), "12");
}

TEST_F(FileCommandsSongDbTest, OpenFromASaveCopyRunsTheReplacedHooksAfterTheBox) {
    // The library is changed after the copy is saved, so the copy and the live file differ and an
    // open that did nothing would be noticed. The content read before the deletion is what must
    // come back.
    Fill(40, 3);
    const fs::path copy = root_ / "copy.zv6pro";
    dialogs_->saveAnswers = {copy.string()};
    Commands().salvaDB();
    const std::string saved = Content(main_);
    // Values are bound: the suite's statement trace holds no ID literal.
    ASSERT_EQ(songDb_.write([](SQLite::Database& db) {
        SQLite::Statement del(db, "DELETE FROM Songs WHERE ID > ?");
        del.bind(1, 10);
        del.exec();
    }),
              DbResult::Ok);
    // Drops what the save copy recorded, so the box and the hooks counted below belong to the open
    // command alone.
    boxes_->shown.clear();
    replaced_.clear();
    dialogs_->openAnswers = {copy.string()};
    Commands().cambiaDB();
    ASSERT_EQ(boxes_->shown.size(), 1u);
    EXPECT_EQ(boxes_->shown[0].text, "Loaded: " + copy.string());
    EXPECT_EQ(Content(main_), saved);
    // The name shown is that of the file chosen in the dialog, although its songs now live in
    // main_.
    EXPECT_EQ(hooks_.dbName, "copy.zv6pro");
    EXPECT_EQ(replaced_, (std::vector<std::string>{"AddSongListName", "RefreshList", "SongListNeedsReload"}));
    // The library is bound again and takes writes.
    EXPECT_EQ(songDb_.write([](SQLite::Database& db) {
        SQLite::Statement up(db, "UPDATE Songs SET Transpose = ? WHERE ID = ?");
        up.bind(1, 2);
        up.bind(2, 1);
        up.exec();
    }),
              DbResult::Ok);
}

// The runner keeps the two halves of the command instead of running them, which freezes the merge
// between its start and its work. The test then plays the worker by hand: work first, done after
// it.
TEST_F(FileCommandsSongDbTest, WhileAMergeRunsLiveWritesAreBusy) {
    std::function<void()> work, done;
    // Has to be set before the first call of Commands(). The lambda refers to locals of this test,
    // so no command may be started once the body has ended.
    runner_ = [&](std::function<void()> w, std::function<void()> d) {
        work = std::move(w);
        done = std::move(d);
    };
    // Deletes its folder when it goes out of scope, so it must live until the merge has read the
    // source.
    QTemporaryDir other;
    const fs::path source = CreateTestLibrary(other.path().toStdString());
    {
        SQLite::Database db(source.string(), SQLite::OPEN_READWRITE);
        platform::db::RegisterTextFold(db.getHandle());
        WriteSongLibrary(db, make_song_library(20, 5));
    }
    Commands().MergeDatabase(source.string());
    auto write = [this] {
        return songDb_.write([](SQLite::Database& db) {
            SQLite::Statement up(db, "UPDATE Songs SET Transpose = ?");
            up.bind(1, 1);
            up.exec();
        });
    };
    // work has not run yet, so the library is barred from the moment the command starts, not only
    // while rows are being copied.
    EXPECT_EQ(write(), DbResult::Busy);
    work();
    done();
    // The same write succeeds after done, so the bar is lifted again and nothing has to be bound
    // by hand.
    EXPECT_EQ(write(), DbResult::Ok);
    // The log also holds other hooks' entries; only the lock calls are picked out. Exactly one
    // true followed by one false is wanted, as a missing false would leave the window locked.
    const std::vector<std::string> lock = {"LockDatabaseWindow true", "LockDatabaseWindow false"};
    std::vector<std::string> seen;
    for (const auto& l : hooks_.log)
        if (l.rfind("LockDatabaseWindow", 0) == 0) seen.push_back(l);
    EXPECT_EQ(seen, lock);
}

TEST_F(FileCommandsSongDbTest, Merging340SongsInto1000GivesNewIdsAboveTheOldOnes) {
    Fill(1000, 11);
    QTemporaryDir other;
    const fs::path source = CreateTestLibrary(other.path().toStdString());
    {
        SQLite::Database db(source.string(), SQLite::OPEN_READWRITE);
        platform::db::RegisterTextFold(db.getHandle());
        WriteSongLibrary(db, make_song_library(340, 12));
        // Marks the song with the lowest ID in the source. It must turn up as the first new ID,
        // which shows both that songs are taken over in ID order and that Songlist travels with
        // them.
        db.exec("UPDATE Songs SET Songlist = 12 WHERE ID = (SELECT min(ID) FROM Songs)");
    }
    SQLite::Database before(main_.string(), SQLite::OPEN_READONLY);
    // Both numbers are read before the merge, as they can no longer be told from the merged
    // library afterwards.
    const long long locatorRows = before.execAndGet("SELECT count(*) FROM Locatori").getInt64();
    const long long maxId = before.execAndGet("SELECT max(ID) FROM Songs").getInt64();
    Commands().MergeDatabase(source.string());
    // A new connection, so the counts come from the library as the merge left it, not from
    // whatever file the earlier one still holds open.
    SQLite::Database db(main_.string(), SQLite::OPEN_READONLY);
    EXPECT_EQ(db.execAndGet("SELECT count(*) FROM Songs").getInt64(), 1340);
    // The new songs start right after the old maximum, without a gap: if that is 1000, the first
    // one gets 1001.
    EXPECT_EQ(db.execAndGet("SELECT min(ID) FROM Songs WHERE ID > " + std::to_string(maxId)).getInt64(), maxId + 1);
    EXPECT_EQ(db.execAndGet("SELECT Songlist FROM Songs WHERE ID = " + std::to_string(maxId + 1)).getInt(), 12);
    EXPECT_EQ(db.execAndGet("SELECT count(*) FROM Locatori").getInt64(), locatorRows);
    // The flag travels as a column; the source's locator rows do not.
    SQLite::Database src(source.string(), SQLite::OPEN_READONLY);
    EXPECT_EQ(db.execAndGet("SELECT count(*) FROM Songs WHERE ID > " + std::to_string(maxId) + " AND Locators <> 0")
                  .getInt64(),
              src.execAndGet("SELECT count(*) FROM Songs WHERE Locators <> 0").getInt64());
    // The search index follows the merged rows.
    EXPECT_EQ(db.execAndGet("SELECT count(*) FROM SongFold").getInt64(), 1340);
}

// The folds and trigrams of every song, as the triggers would have made
// them one row at a time: the search finds each song by its whole title.
void ExpectSearchIndexComplete(const fs::path& file) {
    SQLite::Database db(file.string(), SQLite::OPEN_READONLY);
    // The comparison below calls zvfold in SQL, which exists only on connections that registered
    // it.
    platform::db::RegisterTextFold(db.getHandle());
    EXPECT_EQ(db.execAndGet("SELECT count(*) FROM Songs").getInt64(),
              db.execAndGet("SELECT count(*) FROM SongFold").getInt64());
    // IS NOT treats NULL as a value. For a song without a SongFold row the join gives NULL, which
    // differs from the folded title and is counted; with <> the result would be NULL and the song
    // would slip through.
    EXPECT_EQ(db.execAndGet("SELECT count(*) FROM Songs s LEFT JOIN SongFold f ON f.ID = s.ID "
                            "WHERE f.Title IS NOT zvfold(s.Title) OR f.File IS NOT zvfold(s.File)")
                  .getInt64(),
              0);
    // The stored folds may be right while the trigram index lacks a song, so the search itself is
    // asked as well. The connection is read-only, so the search has to work with what the command
    // left in the file.
    SearchIndex search(db);
    SQLite::Statement q(db, "SELECT ID, Title FROM Songs ORDER BY ID");
    while (q.executeStep()) {
        const std::string title = q.getColumn(1).getString();
        const auto ids = search.MatchIds(SearchField::Title, title);
        // Looks for the song among the hits rather than expecting it alone, because several songs
        // can share a title or contain it.
        EXPECT_NE(std::find(ids.begin(), ids.end(), q.getColumn(0).getInt64()), ids.end()) << title;
    }
}

// Takes the library through an open and then a merge and checks the index after each, since both
// write songs in bulk. The update at the end shows that single writes are indexed as well, which
// needs the triggers to be in place again.
TEST_F(FileCommandsSongDbTest, CopiesIndexTheirSongsForSearchOnceAndKeepTheTriggers) {
    Fill(60, 21);
    const fs::path copy = root_ / "copy.zv6pro";
    dialogs_->saveAnswers = {copy.string()};
    Commands().salvaDB();
    QTemporaryDir other;
    const fs::path source = CreateTestLibrary(other.path().toStdString());
    {
        SQLite::Database db(source.string(), SQLite::OPEN_READWRITE);
        platform::db::RegisterTextFold(db.getHandle());
        WriteSongLibrary(db, make_song_library(25, 22));
    }
    dialogs_->openAnswers = {copy.string()};
    Commands().cambiaDB();
    ExpectSearchIndexComplete(main_);
    Commands().MergeDatabase(source.string());
    ExpectSearchIndexComplete(main_);
    // The triggers are back: a title written afterwards is found by its new text.
    ASSERT_EQ(songDb_.write([](SQLite::Database& db) {
        // Goes through SongDb and touches only Songs. SongFold and the trigrams can follow only by
        // way of the triggers.
        SQLite::Statement up(db, "UPDATE Songs SET Title = ? WHERE ID = ?");
        up.bind(1, "Zebra Crossing Blues");
        up.bind(2, 3);
        up.exec();
    }),
              DbResult::Ok);
    SearchIndex search(songDb_.ui().db());
    // The search text is lower-case and stops in the middle of a word, so the hit depends on fold
    // and trigrams together. Comparing the whole vector also demands that no other song matches.
    EXPECT_EQ(search.MatchIds(SearchField::Title, "zebra cross"), std::vector<int64_t>{3});
}

// --- a library still in the old Jet format ---------------------------------------

// A Jet library as the reader hands it out: our tables under names of
// another case, with Songs' columns in another order, its byte-coded cells as
// Unicode text and its flags as Jet booleans.
std::unique_ptr<platform::legacydb::FakeLegacyReader> JetLibrary(const std::vector<std::string>& without = {}) {
    using platform::legacydb::LegacyValue;
    auto r = std::make_unique<platform::legacydb::FakeLegacyReader>();
    std::vector<std::string> cols;
    // Walks our column list backwards, so a copy that went by position instead of by name would
    // put values in the wrong columns. Names in without are left out, which gives the library with
    // a missing column.
    for (auto it = kSongsColumns.rbegin(); it != kSongsColumns.rend(); ++it) {
        const std::string name(*it);
        if (std::find(without.begin(), without.end(), name) == without.end()) cols.push_back(name);
    }
    // The reference is used for the rows below and not after the second addTable, so it does not
    // matter whether adding a table moves the earlier ones.
    auto& songs = r->addTable("SONGS", cols);
    auto row = [&cols](int id, const std::string& title, const std::string& file, const std::string& vol) {
        // One cell for each remaining column. Cells that no set call names keep the default
        // LegacyValue.
        platform::legacydb::LegacyRow v(cols.size());
        // Finds the cell by column name, as its position depends on the reversed list and on
        // without. A name that was left out matches nothing and is skipped silently.
        auto set = [&](const char* name, LegacyValue value) {
            for (std::size_t k = 0; k < cols.size(); ++k)
                if (cols[k] == name) v[k] = std::move(value);
        };
        set("ID", LegacyValue::integer(id));
        set("Songlist", LegacyValue::integer(id % 40));
        set("Title", LegacyValue::text(title));
        set("File", LegacyValue::text(file));
        set("Type", LegacyValue::text("KAR"));
        set("Locators", LegacyValue::boolean(id == 5));
        set("TrackVol", LegacyValue::text(vol));
        set("Ordine", LegacyValue::real(2.5));
        return v;
    };
    // "€" is byte 0x80, "\u0081" the undefined 0x81, "ÿ" 0xFF.
    songs.rows = {row(5, "Perché", "/m/perche.kar", "\xE2\x82\xAC\xC2\x81\xC3\xBF" "d"),
                  row(9, "Rock 'n' Roll", "/m/rock.kar", "")};
    // The single locator belongs to song 5, the one whose Locators flag is true, so flag and row
    // agree.
    r->addTable("locatori", {"ID_Song", "Loc1", "Name1"}).rows = {
        {LegacyValue::integer(5), LegacyValue::integer(960), LegacyValue::text("Chorus")}};
    return r;
}

// A file the format check takes for Jet: its signature at offset 4.
fs::path JetFile(const fs::path& file, const char* signature) {
    // Both signatures used here are 15 characters long, so the replacement keeps the header at 256
    // bytes. The rest is zeros: the format check gets its signature and the content comes from the
    // fake reader.
    std::string header(256, '\0');
    header.replace(4, 15, signature);
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before its path is returned.
    std::ofstream(file, std::ios::binary) << header;
    return file;
}

// Opens the Jet file first, which replaces the three songs of Fill, and then merges the same file
// into the result, so each Jet song is there twice under two IDs.
TEST_F(FileCommandsSongDbTest, AnOldJetLibraryOpensAndMergesThroughTheReader) {
    Fill(3, 30);
    const fs::path jet = JetFile(root_ / "old.zv6pro", "Standard Jet DB");
    // A factory, not one reader: open and merge each get a fresh one with its rows unread. It is
    // set before the first Commands() call, which copies it.
    legacyReader_ = [] { return JetLibrary(); };

    dialogs_->openAnswers = {jet.string()};
    Commands().cambiaDB();
    ASSERT_EQ(BoxTexts(), std::vector<std::string>{"Loaded: " + jet.string()});
    ASSERT_TRUE(songDb_.isBound());
    {
        SQLite::Database db(main_.string(), SQLite::OPEN_READONLY);
        platform::db::RegisterTextFold(db.getHandle());  // its indexes sort by our collations
        EXPECT_EQ(db.execAndGet("SELECT group_concat(ID) FROM (SELECT ID FROM Songs ORDER BY ID)").getString(), "5,9");
        // Four characters of Unicode text become four bytes in the code page: 80, 81, FF, and 64
        // for the "d". Stored as UTF-8 the same text would take eight bytes.
        EXPECT_EQ(db.execAndGet("SELECT hex(TrackVol) FROM Songs WHERE ID = 5").getString(), "8081FF64");
        // An empty byte-coded cell has to arrive as an empty blob, not as NULL or as text.
        EXPECT_EQ(db.execAndGet("SELECT typeof(TrackVol) FROM Songs WHERE ID = 9").getString(), "blob");
        // A Jet true is stored as -1, not as 1, so code that reads the flag must test for nonzero.
        EXPECT_EQ(db.execAndGet("SELECT Locators FROM Songs WHERE ID = 5").getInt(), -1);
        EXPECT_EQ(db.execAndGet("SELECT Title FROM Songs WHERE ID = 5").getString(), "Perché");
        EXPECT_EQ(db.execAndGet("SELECT Name1 FROM Locatori WHERE ID_Song = 5").getString(), "Chorus");
        // The Jet file has no list names or pads: the library keeps its own.
        EXPECT_EQ(db.execAndGet("SELECT count(*) FROM SongList").getInt(), 40);
    }
    ExpectSearchIndexComplete(main_);

    boxes_->shown.clear();
    Commands().MergeDatabase(jet.string());
    // A merge that succeeds shows no box, unlike the open command with its "Loaded:" text.
    EXPECT_TRUE(BoxTexts().empty());
    {
        SQLite::Database db(main_.string(), SQLite::OPEN_READONLY);
        platform::db::RegisterTextFold(db.getHandle());
        EXPECT_EQ(db.execAndGet("SELECT group_concat(Title, '|') FROM (SELECT Title FROM Songs ORDER BY ID)")
                      .getString(),
                  "Perché|Rock 'n' Roll|Perché|Rock 'n' Roll");
        // Over no rows min() is NULL, which getInt reads as 0, so the check also fails if the
        // merge added nothing above ID 9.
        EXPECT_GT(db.execAndGet("SELECT min(ID) FROM Songs WHERE ID > 9").getInt(), 9);
        // The one locator came with the open command. The merge takes over no locator rows, not
        // even from a Jet source.
        EXPECT_EQ(db.execAndGet("SELECT count(*) FROM Locatori").getInt(), 1);
    }
    ExpectSearchIndexComplete(main_);
    // Nothing of the reader's copy stays beside the library.
    for (const auto& e : fs::directory_iterator(main_.parent_path()))
        EXPECT_EQ(e.path().filename().string().rfind(".zv6-", 0), std::string::npos) << e.path();
}

// Puts five faulty sources through both open and merge. Each run must show just the refusal with
// its reason, leave every row of the library as it was and keep it bound.
TEST_F(FileCommandsSongDbTest, AJetFileThatIsNotALibraryOfOursIsRefusedAndChangesNothing) {
    Fill(3, 31);
    // Uses the second signature, so both kinds of header are shown to reach the reader.
    const fs::path jet = JetFile(root_ / "other.zv6pro", "Standard ACE DB");
    using Factory = std::function<std::unique_ptr<platform::legacydb::LegacyTableReader>()>;
    const struct Case {
        const char* what;
        Factory reader;
        const char* reason;
    } cases[] = {
        {"unreadable",
         [] {
             auto r = JetLibrary();
             r->openError = "not a Jet file";
             return std::unique_ptr<platform::legacydb::LegacyTableReader>(std::move(r));
         },
         kReasonUnreadable},
        {"no Songs",
         [] {
             auto r = std::make_unique<platform::legacydb::FakeLegacyReader>();
             r->addTable("tblSongs", {"ID", "Title"});
             return std::unique_ptr<platform::legacydb::LegacyTableReader>(std::move(r));
         },
         kReasonForeign},
        {"a column missing", [] { return std::unique_ptr<platform::legacydb::LegacyTableReader>(JetLibrary({"DrumEdit"})); },
         kReasonForeign},
        {"rows unreadable",
         [] {
             // Fails after the first song has been handed over, so a refusal must also hold when
             // part of the data was already read.
             auto r = JetLibrary();
             r->failAfterRows = 1;
             return std::unique_ptr<platform::legacydb::LegacyTableReader>(std::move(r));
         },
         kReasonUnreadable},
        {"no reader", Factory(), kReasonUnreadable},
    };
    const std::string before = Content(main_);
    for (const Case& c : cases) {
        legacyReader_ = c.reader;
        // The existing commands still hold the previous factory. Dropping them makes the next
        // Commands() call build new ones with this case's reader; for the last case that is an
        // empty std::function, which has to be recognised before it is called.
        commands_.reset();
        for (const bool merge : {false, true}) {
            // The boxes are cleared for each run, because the comparison below expects one text
            // and the previous run has left its own.
            boxes_->shown.clear();
            if (merge) {
                Commands().MergeDatabase(jet.string());
            } else {
                dialogs_->openAnswers = {jet.string()};
                Commands().cambiaDB();
            }
            EXPECT_EQ(BoxTexts(), std::vector<std::string>{RefusedFileText(jet.string(), c.reason)})
                << c.what << (merge ? " (merge)" : " (open)");
            EXPECT_EQ(Content(main_), before) << c.what;
            EXPECT_TRUE(songDb_.isBound()) << c.what;
        }
    }
    // Looks once, after all ten runs, for working files with the ".zv6-" prefix, so a leftover of
    // any single refusal is still found here.
    for (const auto& e : fs::directory_iterator(main_.parent_path()))
        EXPECT_EQ(e.path().filename().string().rfind(".zv6-", 0), std::string::npos) << e.path();
}

}  // namespace fcmd_songdb_test
}  // namespace zv::test
