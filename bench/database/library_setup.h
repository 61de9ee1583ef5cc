#pragma once
// The generated library the database and song-list benchmarks run on:
// make_song_library(n, seed) written once per program run, with Songs'
// indexes and the search index built once after the songs (as the bulk
// copies do), and handed to each benchmark as a copy in a program folder of
// its own, so a benchmark that writes never changes another's library.

#include "core/app.h"
#include "core/core_state.h"
#include "core/language.h"
#include "database/database_state.h"
#include "database/schema.h"
#include "database/song_db.h"
#include "platform/db/connection.h"
#include "tests/support/song_library.h"

#include <SQLiteCpp/Database.h>

#include <QTemporaryDir>

#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace zv::bench {

// Writes the generated songs and their locators into an empty library, the
// indexes and the search index built after them; returns the songs' IDs in
// row order.
inline std::vector<std::int64_t> WriteLibraryInBulk(SQLite::Database& db, const test::SongLibrary& lib) {
    platform::db::InTransaction(db, [&db] { SuspendBulkUpkeep(db); });
    std::vector<std::int64_t> ids = test::WriteSongLibrary(db, lib);
    platform::db::InTransaction(db, [&db] { RestoreBulkUpkeep(db, 0); });
    return ids;
}

// One generated library file per (songs, seed), made at first use and kept
// for the run; never bound or written by a benchmark.
struct GeneratedLibrary {
    std::filesystem::path file;
    std::vector<std::int64_t> ids;
    int fullList = 7;  // the list holding exactly 2,000 songs
};

inline const GeneratedLibrary& Generated(int songs, std::uint64_t seed = 1) {
    static std::mutex m;
    static QTemporaryDir root(QDir::tempPath() + "/zv-bench-library-XXXXXX");
    static std::map<std::pair<int, std::uint64_t>, GeneratedLibrary> made;
    std::lock_guard lock(m);
    const auto key = std::make_pair(songs, seed);
    auto it = made.find(key);
    if (it != made.end()) return it->second;
    GeneratedLibrary g;
    const std::filesystem::path program =
        std::filesystem::path(root.path().toStdString()) / ("lib" + std::to_string(songs) + "-" + std::to_string(seed));
    g.file = test::CreateTestLibrary(program);
    {
        platform::db::Connection c(g.file, platform::db::OpenMode::WorkerWrite);
        const test::SongLibrary lib = test::make_song_library(songs, seed);
        g.fullList = lib.fullList;
        g.ids = WriteLibraryInBulk(c.db(), lib);
        c.checkpointTruncate();
    }
    return made.emplace(key, std::move(g)).first->second;
}

// A program folder of its own holding a copy of the generated library as
// Database/ZV6.zv6pro.
inline std::filesystem::path CopyLibraryInto(const std::filesystem::path& programFolder, int songs,
                                             std::uint64_t seed = 1) {
    const GeneratedLibrary& g = Generated(songs, seed);
    const std::filesystem::path file = programFolder / kDatabaseFolderName / kLibraryFileName;
    std::filesystem::create_directories(file.parent_path());
    std::filesystem::copy_file(g.file, file, std::filesystem::copy_options::overwrite_existing);
    return file;
}

// A program with its own copy of the generated library, bound as the UI's.
struct BoundLibrary {
    QTemporaryDir dir;
    App app;
    std::filesystem::path file;
    std::vector<std::int64_t> ids;
    int fullList = 7;

    explicit BoundLibrary(int songs = 200000, std::uint64_t seed = 1, const char* language = "EN") {
        if (language) LoadLanguageStrings(app, language);
        app.core.paths.ProgramFolder = dir.path().toStdString();
        file = CopyLibraryInto(app.core.paths.ProgramFolder, songs, seed);
        ids = Generated(songs, seed).ids;
        fullList = Generated(songs, seed).fullList;
        app.db.songDb.bind(file);
    }
};

}  // namespace zv::bench
