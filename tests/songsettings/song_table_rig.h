#pragma once
// A temporary library made by the library's own code (the real schema and
// its new-row defaults) and bound as the App's song library, whose settings
// store reads and writes it, with recording fakes for the view, the status
// line and the upward hooks.

#include "core/app.h"
#include "core/core_state.h"
#include "core/language.h"
#include "database/database_state.h"
#include "database/song_db.h"
#include "platform/db/connection.h"
#include "songsettings/songsettings_state.h"
#include "tests/support/fake_services.h"
#include "tests/support/recording_song_settings_view.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <sqlite3.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace zv::songset::test {

class SongTableRig {
public:
    SongTableRig() {
        static int serial = 0;
        dir_ = std::filesystem::temp_directory_path() /
               ("zv_songset_" + std::to_string(::getpid()) + "_" + std::to_string(++serial));
        std::filesystem::create_directories(dir_);
        path = (dir_ / "library.zv6pro").string();
        LoadLanguageStrings(app, "EN");
        std::string error;
        if (!CreateEmptyLibrary(path, DefaultSongListNames(app.core.lang), &error) || !app.db.songDb.bind(path, &error))
            ADD_FAILURE() << "no library: " << error;
        status = std::make_shared<zv::test::RecordingStatus>();
        app.core.services.status = status;
        view = std::make_shared<zv::test::RecordingSongSettingsView>(&app.seq);
        app.songset.view = view;
        auto& h = app.songset.hooks;
        h.ClearLocators = [this] { log.push_back("ClearLocators"); };
        h.LoadLocators = [this](std::int64_t id) {
            log.push_back("LoadLocators " + std::to_string(id));
            return locatorRowFound;
        };
        h.ClearLoopLocators = [this] { log.push_back("ClearLoopLocators"); };
        h.LoadLoopLocators = [this](std::int64_t id) { log.push_back("LoadLoopLocators " + std::to_string(id)); };
        h.TransposeChordName = [this](const std::string& n, int t) {
            log.push_back("TransposeChordName " + n + " " + std::to_string(t));
            return n + "+" + std::to_string(t);
        };
        h.ChordRootToItalian = [this](const std::string& n) {
            log.push_back("ChordRootToItalian " + n);
            return "it:" + n;
        };
    }
    ~SongTableRig() {
        app.db.songDb.close();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    // A new row with only the identity cells; the rest takes the defaults.
    std::int64_t AddSong(const std::string& title, const std::string& file, const std::string& type) {
        SQLite::Statement q(Db(), "INSERT INTO Songs (Songlist, Title, File, Type) VALUES (1, ?1, ?2, ?3)");
        q.bind(1, title);
        q.bind(2, file);
        q.bind(3, type);
        q.exec();
        return Db().getLastInsertRowid();
    }
    // Sets one cell with a literal SQL value ("x'15FF'", "NULL", "'abc'", "137.5");
    // the row by a bound ID, like every statement of the program.
    void Set(std::int64_t id, const std::string& column, const std::string& literal) {
        SQLite::Statement q(Db(), "UPDATE Songs SET " + column + " = " + literal + " WHERE ID = ?1");
        q.bind(1, static_cast<std::int64_t>(id));
        q.exec();
    }
    // Every cell of the row as typeof:value (numbers in decimal, text and
    // bytes in hex), for byte-identical comparisons.
    std::vector<std::string> Row(std::int64_t id) {
        std::vector<std::string> out;
        SQLite::Statement q(Db(), "SELECT * FROM Songs WHERE ID = ?1");
        q.bind(1, static_cast<std::int64_t>(id));
        if (!q.executeStep()) return out;
        for (int i = 0; i < q.getColumnCount(); ++i) {
            SQLite::Statement t(Db(), "SELECT typeof(?1) || ':' || CASE WHEN typeof(?1) IN ('integer', 'real') THEN quote(?1) ELSE hex(?1) END");
            const SQLite::Column c = q.getColumn(i);
            switch (c.getType()) {
            case SQLITE_INTEGER: t.bind(1, c.getInt64()); break;
            case SQLITE_FLOAT: t.bind(1, c.getDouble()); break;
            case SQLITE_TEXT: t.bind(1, c.getString()); break;
            case SQLITE_BLOB: t.bind(1, c.getBlob(), c.getBytes()); break;
            default: t.bind(1); break;
            }
            t.executeStep();
            out.push_back(std::string(q.getColumnName(i)) + "=" + t.getColumn(0).getString());
        }
        return out;
    }
    std::string Cell(std::int64_t id, const std::string& column) {
        for (const std::string& c : Row(id))
            if (c.rfind(column + "=", 0) == 0) return c.substr(column.size() + 1);
        return "?";
    }

    // The library's user-interface connection (the one the store uses).
    SQLite::Database& Db() { return app.db.songDb.ui().db(); }

    App app;
    std::string path;
    std::shared_ptr<zv::test::RecordingStatus> status;
    std::shared_ptr<zv::test::RecordingSongSettingsView> view;
    std::vector<std::string> log;
    bool locatorRowFound = true;

private:
    std::filesystem::path dir_;
};

}  // namespace zv::songset::test
