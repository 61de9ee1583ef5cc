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
#include <map>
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

// Every cell of Songs as "typeof:quote(value)", by (ID, column): a test
// compares two of them to see exactly which cells a step changed.
using SongsDump = std::map<std::pair<std::int64_t, std::string>, std::string>;

inline SongsDump DumpSongs(SQLite::Database& db) {
    SongsDump out;
    SQLite::Statement cols(db, "SELECT name FROM pragma_table_info('Songs')");
    std::vector<std::string> names;
    while (cols.executeStep()) names.push_back(cols.getColumn(0).getString());
    for (const auto& n : names) {
        SQLite::Statement q(db, "SELECT ID, typeof(" + n + ") || ':' || quote(" + n + ") FROM Songs");
        while (q.executeStep()) out[{q.getColumn(0).getInt64(), n}] = q.getColumn(1).getString();
    }
    return out;
}

// The cells that differ from `before` to `after`, as "ID.column" ("ID.column
// gone" for a cell no longer there).
inline std::vector<std::string> ChangedCells(const SongsDump& before, const SongsDump& after) {
    std::vector<std::string> d;
    for (const auto& [k, v] : after) {
        auto it = before.find(k);
        if (it == before.end() || it->second != v) d.push_back(std::to_string(k.first) + "." + k.second);
    }
    for (const auto& [k, v] : before)
        if (!after.count(k)) d.push_back(std::to_string(k.first) + "." + k.second + " gone");
    return d;
}

}  // namespace zv::test
