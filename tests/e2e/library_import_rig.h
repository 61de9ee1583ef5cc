#pragma once
// The running program for the library import's tests: a library holding
// exactly the rows a test gives, scripted file dialogs, a folder for the
// files a test imports, and the ways to the database window and the import
// window.

#include "tests/e2e/harness.h"

#include "app/database_window_wiring.h"
#include "app/library_wiring.h"
#include "database/ui/database_window.h"
#include "library/ui/import_window.h"
#include "library/ui/import_windows.h"
#include "shell/ui/mainw.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/songs_fixture.h"

#include <QTemporaryDir>

#include <memory>
#include <string>
#include <vector>

namespace zv::e2e {

struct LibraryImportRig {
    QTemporaryDir files;
    std::shared_ptr<test::ScriptedDialogs> dialogs = std::make_shared<test::ScriptedDialogs>();
    std::unique_ptr<Harness> h;

    explicit LibraryImportRig(std::vector<test::SongsFixtureRow> rows = {}) {
        HarnessOptions o;
        o.dialogs = dialogs;
        o.prepareFolder = [rows](const std::string& folder) { test::MakeSongsFixture(folder, rows); };
        h = std::make_unique<Harness>(o);
    }

    std::string Folder() const { return files.path().toStdString(); }
    std::string Path(const std::string& name) const { return Folder() + "/" + name; }
    // The program's library file, where a test reads back what was written.
    std::string LibraryFile() const { return h->folder() + "/Database/ZV6.zv6pro"; }

    db::DataBaseW* OpenDatabase() {
        h->Click("quickIco(7)");
        return LoadedDatabaseWindow(h->mainw());
    }
    library::ImportWindows* Windows() { return LibraryImportWindows(h->mainw()); }
    library::DataBaseF* ImportWindow() {
        library::ImportWindows* w = Windows();
        return w ? w->Window() : nullptr;
    }
};

}  // namespace zv::e2e
