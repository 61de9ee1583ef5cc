// The upgrade of a library made by an older version of our schema: it gains
// what the current version adds in place, keeping every row byte for byte;
// a library that is not exactly what our code made for its version, or a
// failed upgrade, leaves the file as it was.

#include "core/app.h"
#include "core/core_state.h"
#include "core/language.h"
#include "database/database_state.h"
#include "database/schema.h"
#include "database/search_index.h"
#include "database/song_db.h"
#include "platform/db/connection.h"
#include "platform/db/fault_vfs.h"
#include "platform/db/text_fold.h"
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
#include <memory>
#include <string>
#include <vector>

namespace zv::test {
inline namespace schema_upgrade_test {

namespace fs = std::filesystem;
using platform::db::Connection;
using platform::db::OpenMode;

struct UpgradeRig {
    QTemporaryDir dir{QDir::tempPath() + "/zv-upgrade-XXXXXX"};
    App app;
    std::shared_ptr<ScriptedMessageBox> boxes = std::make_shared<ScriptedMessageBox>();
    UpgradeRig() {
        app.core.paths.ProgramFolder = folder();
        app.core.paths.ResFolder = fs::path(ZV_SOURCE_DIR) / "res";
        app.core.services.messages = boxes;
        LoadLanguageStrings(app, "EN");
    }
    fs::path folder() const { return fs::path(dir.path().toStdString()); }
    fs::path library() const { return folder() / "Database" / "ZV6.zv6pro"; }
};

// A library as an older version of our code made and filled it: fixture A,
// generated songs with their locators, then `extra` run on it.
fs::path MakeLibraryOfVersion(const fs::path& file, int version, const std::string& extra = {}) {
    fs::create_directories(file.parent_path());
    Connection c(file, OpenMode::WorkerWrite);
    CreateSchema(c.db(), version);
    std::array<std::string, 40> names;
    for (int n = 1; n <= 40; ++n) names[static_cast<size_t>(n - 1)] = "List " + std::to_string(n);
    platform::db::InTransaction(c.db(), [&] { FillDefaultRows(c.db(), names); });
    FillFixtureA(c.db());
    WriteSongLibrary(c.db(), make_song_library(300, 11));
    if (!extra.empty()) c.db().exec(extra);
    c.checkpointTruncate();
    return file;
}

fs::path MakeFirstVersionLibrary(const fs::path& file, const std::string& extra = {}) {
    return MakeLibraryOfVersion(file, kFirstUserVersion, extra);
}

QByteArray FileHashOf(const fs::path& p) {
    QFile f(QString::fromStdString(p.string()));
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// Every stored value of the library's tables, with its type and exact bytes.
std::string DumpRows(const fs::path& file) {
    Connection c(file, OpenMode::WorkerRead);
    std::string out;
    for (const char* table : {"Songs", "Locatori", "SongList", "SAMPLES", "SongFold", "sqlite_sequence"}) {
        SQLite::Statement q(c.db(), std::string("SELECT * FROM ") + table + " ORDER BY rowid");
        out += std::string("[") + table + "]\n";
        while (q.executeStep()) {
            for (int i = 0; i < q.getColumnCount(); ++i) {
                const SQLite::Column col = q.getColumn(i);
                out += std::to_string(col.getType()) + ":" +
                       std::string(static_cast<const char*>(col.getBlob()) ? static_cast<const char*>(col.getBlob())
                                                                           : "",
                                   static_cast<size_t>(col.getBytes())) +
                       "|";
            }
            out += "\n";
        }
    }
    return out;
}

std::vector<std::string> SchemaSql(const fs::path& file) {
    Connection c(file, OpenMode::WorkerRead);
    std::vector<std::string> sql;
    SQLite::Statement q(c.db(), "SELECT type || ' ' || name || ' ' || coalesce(sql, '') FROM sqlite_schema ORDER BY 1");
    while (q.executeStep()) sql.push_back(q.getColumn(0).getString());
    return sql;
}

int UserVersion(const fs::path& file) {
    Connection c(file, OpenMode::WorkerRead);
    return c.db().execAndGet("PRAGMA user_version").getInt();
}

TEST(SchemaUpgrade, AnOlderLibraryOpensGainsWhatItsVersionLacksAndKeepsEveryRow) {
    for (int version = kFirstUserVersion; version < kUserVersion; ++version) {
        SCOPED_TRACE("from version " + std::to_string(version));
        UpgradeRig r;
        const fs::path file = MakeLibraryOfVersion(r.library(), version);
        const std::string before = DumpRows(file);

        ASSERT_TRUE(BindDatabase(r.app, file));
        EXPECT_TRUE(r.boxes->shown.empty());
        SQLite::Database& db = r.app.db.songDb.ui().db();
        EXPECT_EQ(db.execAndGet("PRAGMA user_version").getInt(), kUserVersion);
        EXPECT_EQ(db.execAndGet("PRAGMA quick_check").getString(), "ok");
        EXPECT_TRUE(CheckSchema(db).ok);
        // The sorts the version 2 indexes serve read no table row.
        for (const char* column : {"Karaoke", "TempoP", "Transpose", "Volume"}) {
            SQLite::Statement plan(db, std::string("EXPLAIN QUERY PLAN SELECT ID FROM Songs ORDER BY ") + column +
                                           " DESC, ID DESC");
            std::string steps;
            while (plan.executeStep()) steps += plan.getColumn(3).getString() + "; ";
            EXPECT_NE(steps.find(std::string("COVERING INDEX Songs_") + column), std::string::npos) << steps;
            EXPECT_EQ(steps.find("TEMP B-TREE"), std::string::npos) << steps;
        }
        // The search index answers for the songs the library held before, as a
        // fold-contains over every title and artist, blanks included.
        struct Probe {
            SearchField field;
            const char* column;
            const char* text;
        };
        for (const Probe& p : {Probe{SearchField::Title, "Title", "Perché"}, Probe{SearchField::Title, "Title", "perche no"},
                               Probe{SearchField::Interpreter, "Interpreter", "lucio d"}}) {
            std::vector<int64_t> expected;
            SQLite::Statement rows(db, std::string("SELECT ID, ") + p.column + " FROM Songs ORDER BY ID");
            const std::string needle = platform::db::TextFold::fold(p.text);
            while (rows.executeStep())
                if (platform::db::TextFold::fold(rows.getColumn(1).getString()).find(needle) != std::string::npos)
                    expected.push_back(rows.getColumn(0).getInt64());
            ASSERT_GE(expected.size(), 2u) << p.text;
            EXPECT_EQ(SearchIndex(db).MatchIds(p.field, p.text), expected) << p.text;
        }
        r.app.db.songDb.close();

        EXPECT_EQ(DumpRows(file), before);
        // And it is now exactly a library of the current version.
        UpgradeRig fresh;
        EXPECT_EQ(SchemaSql(file), SchemaSql(CreateTestLibrary(fresh.folder())));
    }
}

TEST(SchemaUpgrade, ALibraryThatIsNotExactlyOursForItsVersionIsRefusedAndLeftUntouched) {
    struct Case {
        const char* what;
        std::string extra;  // run on a first-version library
        const char* reason;
    };
    const Case cases[] = {
        {"one extra index", "CREATE INDEX Songs_Extra ON Songs(Media)", kReasonForeign},
        {"one of its indexes missing", "DROP INDEX Songs_Title", kReasonForeign},
        {"half upgraded: a new index under the old version", "CREATE INDEX Songs_Karaoke ON Songs(Karaoke)",
         kReasonForeign},
        {"an extra trigger", "CREATE TRIGGER Songs_extra AFTER INSERT ON Songs BEGIN SELECT 1; END", kReasonForeign},
        {"an unknown older version", "PRAGMA user_version = 0", kReasonForeign},
        {"a newer version", "PRAGMA user_version = " + std::to_string(kUserVersion + 1), kReasonNewer},
        {"a foreign application id", "PRAGMA application_id = 7", kReasonForeign},
    };
    for (const Case& k : cases) {
        UpgradeRig r;
        const fs::path file = MakeFirstVersionLibrary(r.library(), k.extra);
        const QByteArray before = FileHashOf(file);
        EXPECT_FALSE(BindDatabase(r.app, file)) << k.what;
        EXPECT_FALSE(r.app.db.songDb.isBound()) << k.what;
        ASSERT_EQ(r.boxes->shown.size(), 1u) << k.what;
        EXPECT_EQ(r.boxes->shown[0].text, "Not supported file -" + file.string() + "\r\n" + k.reason) << k.what;
        EXPECT_EQ(FileHashOf(file), before) << k.what;
    }
}

TEST(SchemaUpgrade, AnUpgradeThatFailsHalfwayLeavesTheOlderLibraryAsItWas) {
    UpgradeRig r;
    const fs::path file = MakeFirstVersionLibrary(r.library());
    const std::string rows = DumpRows(file);
    const std::vector<std::string> schema = SchemaSql(file);
    for (platform::db::FaultOp op : {platform::db::FaultOp::Write, platform::db::FaultOp::Sync}) {
        platform::db::FaultVfsScope faults;
        {
            Connection c(file, OpenMode::Ui, platform::db::kFaultVfsName);
            platform::db::FaultVfs::Arm(op, 1);
            EXPECT_FALSE(UpgradeSchema(c.db()).ok);
            EXPECT_GT(platform::db::FaultVfs::Failures(), 0);
            platform::db::FaultVfs::Disarm();
        }
        EXPECT_EQ(UserVersion(file), kFirstUserVersion);
        EXPECT_EQ(SchemaSql(file), schema);
        EXPECT_EQ(DumpRows(file), rows);
    }
    // Once the disk behaves, the same library upgrades.
    EXPECT_TRUE(BindDatabase(r.app, file));
    EXPECT_EQ(r.app.db.songDb.ui().db().execAndGet("PRAGMA user_version").getInt(), kUserVersion);
}

// A library left by an import that did not reach its end: songs written
// with the upkeep suspended, some folded before it was suspended and some
// not. Its next open restores the upkeep, and the search then finds every
// song, old and new, exactly as on a library kept row by row.
TEST(SchemaUpgrade, ALibraryLeftWithItsUpkeepSuspendedOpensWithEverySongSearchable) {
    UpgradeRig r;
    const fs::path file = CreateTestLibrary(r.folder());
    const SongLibrary lib = make_song_library(300, 4);
    SongLibrary first = lib, second = lib;
    first.rows.resize(100);
    first.locators.clear();
    second.rows.erase(second.rows.begin(), second.rows.begin() + 100);
    second.locators.clear();
    {
        Connection c(file, OpenMode::WorkerWrite);
        WriteSongLibrary(c.db(), first);
        platform::db::InTransaction(c.db(), [&c] { SuspendBulkUpkeep(c.db()); });
        WriteSongLibrary(c.db(), second);
        EXPECT_TRUE(BulkUpkeepSuspended(c.db()));
        EXPECT_EQ(LastFoldedSongId(c.db()), 100);
    }
    std::string reason;
    ASSERT_TRUE(r.app.db.songDb.bind(file, &reason)) << reason;
    SQLite::Database& db = r.app.db.songDb.ui().db();
    EXPECT_FALSE(BulkUpkeepSuspended(db));
    EXPECT_EQ(db.execAndGet("PRAGMA integrity_check").getString(), "ok");
    EXPECT_EQ(db.execAndGet("SELECT count(*) FROM SongFold").getInt(), 300);
    // The same searches on a library written with its triggers all along.
    QTemporaryDir other(QDir::tempPath() + "/zv-upgrade-XXXXXX");
    const fs::path plain = CreateTestLibrary(other.path().toStdString());
    Connection p(plain, OpenMode::WorkerWrite);
    SongLibrary both = lib;
    both.locators.clear();
    WriteSongLibrary(p.db(), both);
    SearchIndex got(db), want(p.db());
    for (const char* text : {"amore", "città", "straße", "l'amour", "50%", "so", "Piaf"}) {
        EXPECT_EQ(got.MatchIds(SearchField::Title, text), want.MatchIds(SearchField::Title, text)) << text;
        EXPECT_EQ(got.MatchIds(SearchField::Interpreter, text), want.MatchIds(SearchField::Interpreter, text)) << text;
    }
    EXPECT_FALSE(got.MatchIds(SearchField::Title, "amore").empty());
    // A second open finds nothing to restore.
    r.app.db.songDb.close();
    ASSERT_TRUE(r.app.db.songDb.bind(file, &reason)) << reason;
}

}  // namespace schema_upgrade_test
}  // namespace zv::test
