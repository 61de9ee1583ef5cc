/*
 * Lets a test open an in-grid editor on a song and check what reached the table. Song() and
 * TenSongs() describe rows, and EditWindow writes them to a library in its temporary folder, binds
 * the app to it and builds the window and editing parts on top. Tests name songs by ID: Edit()
 * looks up the current grid row, marks the cell and opens the editor. A Dump() taken before an
 * action and ChangedSince() after it compare the stored table, not what the grid shows.
 */
#pragma once
// A database window offscreen over the ten-song selection fixture (grid rows
// 1-10 hold IDs 4, 7, 12, 14, 21, 40, 55, 60, 71, 90), with the editing
// parts built in, scripted boxes and dialogs, and a dump of Songs to show
// that a write changed exactly the cell it names.

#include "core/app.h"
#include "core/core_state.h"
#include "core/language.h"
#include "core/services.h"
#include "database/database_state.h"
#include "database/database_window_state.h"
#include "database/grid_controller.h"
#include "database/grid_model.h"
#include "database/song_db.h"
#include "database/ui/cell_editors.h"
#include "database/ui/cell_editors_parts.h"
#include "database/ui/data_grid.h"
#include "database/ui/database_window.h"
#include "database/ui/frame_mute.h"
#include "database/ui/preview_panel.h"
#include "tests/support/fake_services.h"
#include "tests/support/recording_db_window_host.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/songs_fixture.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace zv::test::cell_editors_rig {

// Starts with four default cells and lets the extra cells override them. A Songlist of 10 replaces
// the default 1 instead of adding a second Songlist cell, so each column appears once in the row;
// if a column is given twice, the last value wins.
inline SongsFixtureRow Song(std::int64_t id, const char* type, const char* title,
                            std::vector<std::pair<SongsColumn, DbValue>> more = {}) {
    SongsFixtureRow r{id,
                      {{SongsColumn::Title, DbValue(std::string(title))},
                       {SongsColumn::Type, DbValue(std::string(type))},
                       {SongsColumn::File, DbValue("/songs/" + std::string(title) + ".x")},
                       {SongsColumn::Songlist, DbValue(std::int64_t{1})}}};
    for (auto& c : more) {
        bool replaced = false;
        for (auto& have : r.cells)
            if (have.first == c.first) {
                have.second = c.second;
                replaced = true;
            }
        if (!replaced) r.cells.push_back(std::move(c));
    }
    return r;
}

// No ID equals its own row number, so code that mistakes a row for an ID changes another song or
// none: row 5 holds ID 21.
inline std::vector<SongsFixtureRow> TenSongs() {
    return {Song(4, "MID", "Four"),
            Song(7, "MP3", "Seven", {{SongsColumn::ChOff, DbValue(std::string("5"))},
                                     {SongsColumn::Tempo, DbValue(std::int64_t{100})}}),
            Song(12, "KAR", "Twelve", {{SongsColumn::ChOff, DbValue(std::string("2,10"))}}),
            Song(14, "MID", "Fourteen"),
            Song(21, "KAR", "Twenty-one", {{SongsColumn::Tempo, DbValue(std::int64_t{120})}}),
            Song(40, "WAV", "Forty"),
            Song(55, "MP3", "Fifty-five"),
            Song(60, "TXT", "Sixty"),
            Song(71, "JPG", "Seventy-one"),
            Song(90, "MP3", "Ninety")};
}

// The window is built from app and host, so both are declared before it and destroyed after it.
// The directory comes first because it must outlast the open library.
struct EditWindow {
    QTemporaryDir dir;
    App app;
    std::shared_ptr<ScriptedMessageBox> boxes = std::make_shared<ScriptedMessageBox>();
    std::shared_ptr<ScriptedDialogs> dialogs = std::make_shared<ScriptedDialogs>();
    RecordingDbWindowHost host;
    std::unique_ptr<db::DataBaseW> w;
    db::EditingParts parts;

    explicit EditWindow(const std::vector<SongsFixtureRow>& rows = TenSongs()) {
        LoadLanguageStrings(app, "EN");
        app.core.paths.ProgramFolder = dir.path().toStdString();
        app.core.services.messages = boxes;
        app.core.services.dialogs = dialogs;
        const auto file = MakeSongsFixture(app.core.paths.ProgramFolder, rows);
        std::string reason;
        // A fatal assertion returns from its function and cannot be used in a constructor, so the
        // failure is recorded and construction goes on.
        if (!app.db.songDb.bind(file, &reason)) ADD_FAILURE() << reason;
        w = std::make_unique<db::DataBaseW>(app, host, nullptr);
        parts = db::BuildEditingParts(app, *w, platform::BoundedPictureLoader::Mode::Synchronous);
        w->Load();
        w->Show();
        // Focus events reach widgets in the active window only, and the events must be processed
        // before tests rely on focus.
        QApplication::setActiveWindow(w.get());
        QApplication::processEvents();
    }
    ~EditWindow() {
        // Skipped when a test has already unloaded the window.
        if (w && !w->Unloaded()) w->Unload(true);
    }
    db::DataGrid& grid() { return w->grid(); }
    db::CellEditors& editors() { return *parts.editors; }
    db::MuteFrame& mute() { return *parts.mute; }
    db::PreviewPanel& preview() { return *parts.preview; }
    DataBaseWState& state() { return app.db.window; }
    SQLite::Database& db() { return app.db.songDb.ui().db(); }

    // The grid row of a song, made current (no handler), and its editor.
    int At(std::int64_t id, int col) {
        const int row = grid().RowOfId(id);
        grid().SetCurrentCell(row, col);
        // Setting the current cell runs no handler here, so the marked cell is set by hand to
        // match.
        state().MarkedRow = row;
        state().MarkedCol = col;
        return row;
    }
    void Edit(std::int64_t id, int col) {
        At(id, col);
        editors().editcell(false);
    }

    zv::test::SongsDump Dump() { return zv::test::DumpSongs(db()); }
    std::vector<std::string> ChangedSince(const zv::test::SongsDump& before) {
        return zv::test::ChangedCells(before, Dump());
    }
    // Gives type and SQL literal together, such as text:'Four' or null:NULL, so 120 and '120'
    // differ. The column name is joined into the text because SQL cannot bind identifiers.
    std::string Cell(std::int64_t id, const std::string& column) {
        SQLite::Statement q(db(), "SELECT typeof(" + column + ") || ':' || quote(" + column + ") FROM Songs WHERE ID = ?");
        q.bind(1, id);
        return q.executeStep() ? q.getColumn(0).getString() : "gone";
    }
};

}  // namespace zv::test::cell_editors_rig
