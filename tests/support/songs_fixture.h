#pragma once
// A library file with the real schema and exactly the rows a test gives:
// each row its ID and the cells it names (any storage class, bytes
// included), the other columns at their defaults. For the database window's
// tests, which reason about particular IDs and odd cells.

#include "database/statements.h"
#include "platform/db/connection.h"
#include "tests/support/song_library.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace zv::test {

struct SongsFixtureRow {
    std::int64_t id = 0;
    std::vector<std::pair<SongsColumn, DbValue>> cells;
};

// Inserts the rows on an open connection, in one transaction.
inline void InsertSongsRows(SQLite::Database& db, const std::vector<SongsFixtureRow>& rows) {
    SQLite::Transaction t(db);
    for (const SongsFixtureRow& r : rows) {
        std::string sql = "INSERT INTO Songs (ID";
        std::string marks = "?";
        std::vector<DbValue> values{DbValue{r.id}};
        for (const auto& [col, value] : r.cells) {
            sql += ", ";
            sql += SongsColumnName(col);
            marks += ", ?";
            values.push_back(value);
        }
        sql += ") VALUES (" + marks + ")";
        SQLite::Statement q(db, sql);
        BindValues(q, values);
        q.exec();
    }
    t.commit();
}

// <programFolder>/Database/ZV6.zv6pro holding exactly these rows.
inline std::filesystem::path MakeSongsFixture(const std::filesystem::path& programFolder,
                                              const std::vector<SongsFixtureRow>& rows) {
    const std::filesystem::path file = CreateTestLibrary(programFolder);
    platform::db::Connection c(file, platform::db::OpenMode::WorkerWrite);
    InsertSongsRows(c.db(), rows);
    c.checkpointTruncate();
    return file;
}

// A row with a title and a type only.
inline SongsFixtureRow TitledSong(std::int64_t id, std::string title, std::string type = "MID",
                                  std::string karaoke = "N") {
    return {id,
            {{SongsColumn::Title, DbValue{std::move(title)}},
             {SongsColumn::Type, DbValue{std::move(type)}},
             {SongsColumn::Karaoke, DbValue{std::move(karaoke)}}}};
}

}  // namespace zv::test
