#pragma once
// The grid query's test rig: fixture A bound as the library of a temporary
// program folder, a recording database window and the grid controller on
// the library's UI connection.

#include "core/app.h"
#include "core/core_state.h"
#include "core/language.h"
#include "core/services.h"
#include "database/database_state.h"
#include "database/grid_controller.h"
#include "database/song_db.h"
#include "tests/support/fake_services.h"
#include "tests/support/recording_db_window_hooks.h"
#include "tests/support/song_library.h"

#include <SQLiteCpp/Database.h>
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <memory>
#include <string>

namespace zv::test {

struct FixtureAGrid {
    QTemporaryDir dir;
    App app;
    std::shared_ptr<ScriptedMessageBox> boxes = std::make_shared<ScriptedMessageBox>();
    RecordingDbWindowHooks hooks;
    db::DbSortOrder sort;
    std::unique_ptr<db::DbGridController> grid;

    FixtureAGrid() {
        LoadLanguageStrings(app, "EN");
        app.core.paths.ProgramFolder = dir.path().toStdString();
        app.core.services.messages = boxes;
        std::string reason;
        if (!app.db.songDb.bind(MakeFixtureA(app.core.paths.ProgramFolder), &reason)) ADD_FAILURE() << reason;
        grid = std::make_unique<db::DbGridController>(app, hooks, sort,
                                                      [this]() -> SQLite::Database& { return db(); });
    }
    SQLite::Database& db() { return app.db.songDb.ui().db(); }
};

}  // namespace zv::test
