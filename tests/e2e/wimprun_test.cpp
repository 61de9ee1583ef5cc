// The import run in the running program: a run started on the program's
// own library stops and commits its rows when a file command replaces the
// library, and when the program leaves; one run at a time.

#include "tests/e2e/harness.h"

#include "core/hooks.h"
#include "database/database_state.h"
#include "database/song_db.h"
#include "library/import/import_job.h"
#include "library/import/import_state.h"
#include "platform/db/text_fold.h"
#include "shell/command_registry.h"
#include "tests/support/import_rig.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/song_library.h"

#include <SQLiteCpp/Database.h>
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

namespace zv::e2e {
namespace wimprun {

namespace fs = std::filesystem;

long long SongCount(const fs::path& file) {
    SQLite::Database db(file.string(), SQLite::OPEN_READONLY);
    return db.execAndGet("SELECT count(*) FROM Songs").getInt64();
}

// A slow import of many files: each check takes a few milliseconds, as a
// check of real files on a slow disk would.
struct SlowImport {
    std::shared_ptr<test::ScriptedCheckLog> log = std::make_shared<test::ScriptedCheckLog>();
    test::RecordingImportUi ui;
    library::ImportRequest request;

    SlowImport(App& app, const fs::path& folder, int files) {
        fs::create_directories(folder);
        request.paths = {folder.string()};
        for (int i = 0; i < files; ++i) {
            const std::string name = "song" + std::to_string(i) + ".txt";
            std::ofstream(folder / name) << "text " << i;
            request.paths.push_back(name);
        }
        request.targetList = 5;
        log->onCheck = [](const std::string&) { std::this_thread::sleep_for(std::chrono::milliseconds(4)); };
        auto o = std::make_shared<library::ImportEnvOverrides>();
        o->makeCheck = test::ScriptedCheckMaker(log);
        app.imp.overrides = o;
    }
    std::size_t Checked() {
        std::lock_guard lock(log->mutex);
        return log->checked.size();
    }
};

TEST(ImportRun, ALibrarySwapStopsTheRunAndItsRowsAreCommittedFirst) {
    HarnessOptions o;
    o.prepareFolder = [](const std::string& folder) {
        const fs::path other = fs::path(folder) / "other";
        fs::create_directories(other);
        test::CreateTestLibrary(other);
    };
    Harness h(o);
    App& app = h.app();
    const fs::path main = fs::path(h.folder()) / kDatabaseFolderName / kLibraryFileName;
    if (!app.db.songDb.isBound()) {
        ASSERT_TRUE(app.db.songDb.bind(main));
    }
    const long long before = SongCount(main);

    SlowImport run(app, fs::path(h.folder()) / "import", 2000);
    ASSERT_TRUE(library::StartImport(app, run.request, run.ui));
    EXPECT_TRUE(library::ImportInProgress(app));
    // A second run is refused while the first goes on.
    test::RecordingImportUi other;
    EXPECT_FALSE(library::StartImport(app, run.request, other));
    ASSERT_TRUE(h.RunUntil([&] { return run.Checked() >= 20; }, 20000));

    // Open another library, as the menu does: its swap first stops the run.
    auto dialogs = std::make_shared<test::ScriptedDialogs>();
    const fs::path chosen = fs::path(h.folder()) / "other" / kDatabaseFolderName / kLibraryFileName;
    dialogs->openAnswers = {chosen.string()};
    app.core.services.dialogs = dialogs;
    h.boxes().shown.clear();
    // The database window's own menu opens another library.
    h.ChooseMenuItem("ApriDB");
    h.ChooseMenuItem("popDB1");
    ASSERT_TRUE(h.RunUntil([&] { return !h.boxes().shown.empty(); }, 30000));
    EXPECT_EQ(h.boxes().shown[0].text, "Loaded: " + chosen.string());

    EXPECT_FALSE(library::ImportInProgress(app));
    ASSERT_EQ(run.ui.reports.size(), 1u);
    const library::ImportReport& rep = run.ui.reports[0];
    EXPECT_EQ(rep.end, library::ImportEnd::Stopped);
    EXPECT_GT(rep.imported, 0);
    EXPECT_LT(rep.imported, 2000);
    // The check pool runs ahead of the writer: what it checked past the stop
    // is dropped, never written.
    EXPECT_LE(rep.imported, static_cast<int>(run.Checked()));
    // The replaced library, kept as the previous generation, holds every row
    // the run reported; the new one has none of them.
    const fs::path previous = main.parent_path() / "ZV6.previous.zv6pro";
    ASSERT_TRUE(fs::exists(previous));
    EXPECT_EQ(SongCount(previous), before + rep.imported);
    EXPECT_EQ(SongCount(main), 0);
}

TEST(ImportRun, LeavingTheProgramStopsTheRunWithItsRowsCommitted) {
    Harness h;
    App& app = h.app();
    const fs::path main = fs::path(h.folder()) / kDatabaseFolderName / kLibraryFileName;
    if (!app.db.songDb.isBound()) {
        ASSERT_TRUE(app.db.songDb.bind(main));
    }
    const long long before = SongCount(main);
    SlowImport run(app, fs::path(h.folder()) / "import", 2000);
    ASSERT_TRUE(library::StartImport(app, run.request, run.ui));
    ASSERT_TRUE(h.RunUntil([&] { return run.Checked() >= 10; }, 20000));

    // The exit sequence's own step.
    const auto& steps = app.core.hooks.shutdownSteps;
    auto it = std::find_if(steps.begin(), steps.end(), [](const NamedStep& s) { return s.name == "stop import"; });
    ASSERT_NE(it, steps.end());
    EXPECT_TRUE(RunGuardedStep(app, *it));
    EXPECT_FALSE(library::ImportInProgress(app));
    ASSERT_EQ(run.ui.reports.size(), 1u);
    EXPECT_EQ(run.ui.reports[0].end, library::ImportEnd::Stopped);
    EXPECT_EQ(SongCount(main), before + run.ui.reports[0].imported);
    EXPECT_GT(run.ui.reports[0].imported, 0);
}

}  // namespace wimprun
}  // namespace zv::e2e
