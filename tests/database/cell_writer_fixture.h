/*
 * Builds a temporary library, binds it to an App and fills Songs with fixed rows, so that a test
 * can write through that App and compare the table before and after. A test takes a dump, writes,
 * takes a second dump and passes both to the diff, whose entries read like 21.Title. Single cells
 * come back as storage type and SQL literal, which keeps integer 7 and real 7.0 apart. Inserts,
 * dumps and cell reads share the bound interface connection.
 */
#pragma once
// A bound library of a few songs with known IDs and types for the cell
// writer, the mute list and the preview tests, and a dump of Songs to show
// that a write changed exactly the cell it names.

#include "core/app.h"
#include "core/core_state.h"
#include "core/language.h"
#include "core/services.h"
#include "database/database_state.h"
#include "database/song_db.h"
#include "tests/support/fake_services.h"
#include "tests/support/song_library.h"

#include "tests/support/songs_fixture.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace zv::test::db_edit {

struct EditSong {
    std::int64_t id;
    const char* type;
    const char* title;
};

// IDs 4 MID, 7 MP3, 12 KAR, 14 MID, 21 KAR (Tempo 120), 40 WAV, 55 mid.
inline const std::vector<EditSong>& EditSongs() {
    static const std::vector<EditSong> songs = {{4, "MID", "Four"},   {7, "MP3", "Seven"}, {12, "KAR", "Twelve"},
                                                {14, "MID", "Fourteen"}, {21, "KAR", "Twenty-one"},
                                                {40, "WAV", "Forty"}, {55, "mid", "Fifty-five"}};
    return songs;
}

// Members are destroyed in reverse order, so app and its open connection are gone before dir
// deletes the folder.
struct EditRig {
    QTemporaryDir dir;
    App app;
    std::shared_ptr<ScriptedMessageBox> boxes = std::make_shared<ScriptedMessageBox>();

    EditRig() {
        LoadLanguageStrings(app, "EN");
        app.core.paths.ProgramFolder = dir.path().toStdString();
        app.core.services.messages = boxes;
        const auto file = CreateTestLibrary(app.core.paths.ProgramFolder);
        std::string reason;
        // ADD_FAILURE records the reason without returning; gtest's fatal assertions cannot be
        // used in a constructor.
        if (!app.db.songDb.bind(file, &reason)) ADD_FAILURE() << reason;
        SQLite::Statement ins(db(), "INSERT INTO Songs (ID, Songlist, Title, File, Type, Karaoke, Tempo, ChOff) "
                                    "VALUES (?, 1, ?, ?, ?, 'Y', ?, '')");
        for (const auto& s : EditSongs()) {
            ins.bind(1, s.id);
            ins.bind(2, s.title);
            ins.bind(3, std::string("/songs/") + s.title + ".x");
            ins.bind(4, s.type);
            // bind(5) without a value binds NULL. Bindings survive reset(), so without it the
            // songs after 21 would inherit its 120.
            if (s.id == 21) ins.bind(5, 120); else ins.bind(5);
            ins.exec();
            ins.reset();
        }
    }
    SQLite::Database& db() { return app.db.songDb.ui().db(); }

    zv::test::SongsDump Dump() { return zv::test::DumpSongs(db()); }
    static std::vector<std::string> Diff(const zv::test::SongsDump& a, const zv::test::SongsDump& b) {
        return zv::test::ChangedCells(a, b);
    }
    std::string Cell(std::int64_t id, const std::string& column) {
        // A column name cannot be a bound parameter, so it is joined into the SQL. Tempo of song
        // 21 reads "integer:120".
        SQLite::Statement q(db(), "SELECT typeof(" + column + ") || ':' || quote(" + column + ") FROM Songs WHERE ID = ?");
        q.bind(1, id);
        return q.executeStep() ? q.getColumn(0).getString() : "gone";
    }
};

}  // namespace zv::test::db_edit
