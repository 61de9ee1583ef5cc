// The file commands on the real library: our schema, the text folds and
// SongDb (closed, swapped, bound again). Every byte of every byte-coded
// column survives backup and restore, open-replace and save copy; open runs
// the replaced-database hooks in their order; a running command makes live
// writes Busy; a merge numbers the new songs above the old ones.

#include "core/language.h"
#include "core/services.h"
#include "database/file_commands.h"
#include "database/schema.h"
#include "database/song_db.h"
#include "platform/db/text_fold.h"
#include "tests/support/db_file_ops.h"
#include "tests/support/fake_services.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/song_library.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace zv::test {
namespace fcmd_songdb_test {

namespace fs = std::filesystem;

// Rows, types and bytes of every table our schema holds for songs, lists and pads.
std::string Content(const fs::path& file) {
    SQLite::Database db(file.string(), SQLite::OPEN_READONLY);
    std::string all;
    for (const char* q : {"SELECT * FROM Songs ORDER BY ID", "SELECT * FROM Locatori ORDER BY rowid",
                          "SELECT * FROM SongList ORDER BY ID", "SELECT * FROM SAMPLES ORDER BY rowid"}) {
        SQLite::Statement st(db, q);
        while (st.executeStep()) {
            for (int i = 0; i < st.getColumnCount(); ++i) {
                const SQLite::Column c = st.getColumn(i);
                const char* bytes = static_cast<const char*>(c.getBlob());
                all += std::to_string(c.getType()) + ":" + (bytes ? std::string(bytes, c.getBytes()) : "") + "|";
            }
            all += "\n";
        }
        all += "#\n";
    }
    return all;
}

class FileCommandsSongDbTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = dir_.path().toStdString();
        main_ = CreateTestLibrary(root_);
        lang_.UiText.resize(1000);
        for (int i = 0; i < 1000; ++i) lang_.UiText[i] = "T" + std::to_string(i);
        services_.messages = boxes_;
        services_.dialogs = dialogs_;
        ASSERT_TRUE(songDb_.bind(main_));
        songDb_.addReplacedHook("AddSongListName", [this] { replaced_.push_back("AddSongListName"); });
        songDb_.addReplacedHook("RefreshList", [this] { replaced_.push_back("RefreshList"); });
        songDb_.addReplacedHook("SongListNeedsReload", [this] { replaced_.push_back("SongListNeedsReload"); });
    }

    FileCommands& Commands() {
        if (!commands_) {
            FileCommandsEnv env;
            env.programFolder = root_;
            env.mainFile = main_;
            env.services = &services_;
            env.lang = &lang_;
            env.schema = OurLibrarySchema();
            env.runner = runner_ ? runner_ : InlineDbJobRunner();
            FileCommandHooks hooks = recording_.Make();
            InstallSongDbHooks(songDb_, main_, hooks);
            commands_ = std::make_unique<FileCommands>(std::move(env), std::move(hooks));
        }
        return *commands_;
    }

    // Writes the rows through AddDataRow into the bound library.
    void Fill(int n, uint64_t seed) {
        songDb_.close();
        {
            SQLite::Database db(main_.string(), SQLite::OPEN_READWRITE);
            platform::db::RegisterTextFold(db.getHandle());
            WriteSongLibrary(db, make_song_library(n, seed));
        }
        ASSERT_TRUE(songDb_.bind(main_));
    }

    QTemporaryDir dir_;
    fs::path root_, main_;
    LanguageState lang_;
    Services services_;
    std::shared_ptr<ScriptedMessageBox> boxes_ = std::make_shared<ScriptedMessageBox>();
    std::shared_ptr<ScriptedDialogs> dialogs_ = std::make_shared<ScriptedDialogs>();
    RecordingFileCommandHooks recording_;
    std::vector<std::string> replaced_;
    SongDb songDb_;
    DbJobRunner runner_;
    std::unique_ptr<FileCommands> commands_;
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
            for (std::size_t k = 0; k < kByteColumns.size(); ++k) sql += ", ?";
            SQLite::Statement ins(db, sql + ")");
            for (std::size_t k = 0; k < kByteColumns.size(); ++k) {
                std::string bytes;
                for (int p = 0; p < kByteColumns[k].width; ++p)
                    bytes += static_cast<char>((16 * r + p + static_cast<int>(k)) % 256);
                ins.bind(static_cast<int>(k) + 1, bytes.data(), static_cast<int>(bytes.size()));
            }
            ins.exec();
        }
        // An audio row keeps its decimal volume as ASCII digits.
        db.exec("INSERT INTO Songs (Title, Type, TrackVol) VALUES ('mp3', 'MP3', CAST('12' AS BLOB))");
    }
    ASSERT_TRUE(songDb_.bind(main_));
    const std::string wanted = Content(main_);

    // Save copy, then open-replace from that copy.
    const fs::path copy = root_ / "Database" / "copy.zv6pro";
    dialogs_->saveAnswers = {copy.string()};
    Commands().salvaDB();
    ASSERT_EQ(Content(copy), wanted);
    dialogs_->openAnswers = {copy.string()};
    Commands().cambiaDB();
    EXPECT_EQ(Content(main_), wanted);
    // Backup, then restore.
    boxes_->answers = {MsgAnswer::Yes, MsgAnswer::Ok, MsgAnswer::Yes};
    Commands().BackUpDB();
    Commands().CmdRestore_Click();
    EXPECT_EQ(Content(main_), wanted);
    EXPECT_EQ(Content(root_ / kBackupFileName), wanted);
    EXPECT_TRUE(songDb_.isBound());
    SQLite::Database check(main_.string(), SQLite::OPEN_READONLY);
    EXPECT_EQ(check.execAndGet("SELECT TrackVol FROM Songs WHERE Type = 'MP3' COLLATE BINARY").getString(), "12");
}

TEST_F(FileCommandsSongDbTest, OpenFromASaveCopyRunsTheReplacedHooksAfterTheBox) {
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
    boxes_->shown.clear();
    replaced_.clear();
    dialogs_->openAnswers = {copy.string()};
    Commands().cambiaDB();
    ASSERT_EQ(boxes_->shown.size(), 1u);
    EXPECT_EQ(boxes_->shown[0].text, "Loaded: " + copy.string());
    EXPECT_EQ(Content(main_), saved);
    EXPECT_EQ(recording_.dbName, "copy.zv6pro");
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

TEST_F(FileCommandsSongDbTest, WhileAMergeRunsLiveWritesAreBusy) {
    std::function<void()> work, done;
    runner_ = [&](std::function<void()> w, std::function<void()> d) {
        work = std::move(w);
        done = std::move(d);
    };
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
    EXPECT_EQ(write(), DbResult::Busy);
    work();
    done();
    EXPECT_EQ(write(), DbResult::Ok);
    const std::vector<std::string> lock = {"LockDatabaseWindow true", "LockDatabaseWindow false"};
    std::vector<std::string> seen;
    for (const auto& l : recording_.log)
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
        db.exec("UPDATE Songs SET Songlist = 12 WHERE ID = (SELECT min(ID) FROM Songs)");
    }
    SQLite::Database before(main_.string(), SQLite::OPEN_READONLY);
    const long long locatorRows = before.execAndGet("SELECT count(*) FROM Locatori").getInt64();
    const long long maxId = before.execAndGet("SELECT max(ID) FROM Songs").getInt64();
    Commands().MergeDatabase(source.string());
    SQLite::Database db(main_.string(), SQLite::OPEN_READONLY);
    EXPECT_EQ(db.execAndGet("SELECT count(*) FROM Songs").getInt64(), 1340);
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

}  // namespace fcmd_songdb_test
}  // namespace zv::test
