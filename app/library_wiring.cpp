/*
 * Connects the library import to the database window, the media explorer, the main window's import
 * button and the menus. One ImportWindows object serves every opener, while each database window
 * gets an import panel of its own when its parts are built. Panel commands look up the loaded
 * database window when they run, so they hold no pointer to one that has since closed.
 */
#include "app/library_wiring.h"

#include "app/database_window_wiring.h"
#include "core/app.h"
#include "core/core_state.h"
#include "core/language.h"
#include "core/options.h"
#include "core/services.h"
#include "database/database_state.h"
#include "database/database_window_state.h"
#include "database/ui/database_window.h"
#include "library/import/import_state.h"
#include "library/ui/import_panel.h"
#include "library/ui/import_window.h"
#include "library/ui/import_windows.h"
#include "playback/playback_state.h"
#include "shell/command_registry.h"
#include "shell/shell_state.h"
#include "shell/ui/mainw.h"
#include "songlists/songlists_state.h"

#include <QPointer>

#include <cctype>
#include <string>

namespace zv {

namespace {

constexpr int kUiImportToDatabase = 161, kUiInfo = 128;

// The database window's load step 15: the import options start from their
// defaults at every load, whatever the options file holds.
void ResetImportOptions(Settings& o) {
    // These assignments go to the program's live options, so choices from the previous database
    // window are lost: list 1 is the target, the quick check is on, the rest is off and the copy
    // folder is empty.
    o.ImportTargetList = 1;
    o.ImportQuickCheck = true;
    o.ImportCopyTo = false;
    o.ImportMoveFiles = false;
    o.ImportSingerFromFolder = false;
    o.ImportNameAsTitle = false;
    o.ImportSkipExisting = false;
    o.ImportCopyFolder.clear();
}

// Compares an upper-cased copy, so "ytb" and "Ytb" both match. The cast to unsigned char is needed
// because toupper is undefined for negative char values.
bool IsYoutubeType(const std::string& type) {
    std::string t = type;
    for (char& c : t) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return t == "YTB";
}

}  // namespace

// The search covers direct children only and goes by object name, so the object must keep both its
// parent and the name "ImportWindows" to be found.
library::ImportWindows* LibraryImportWindows(shell::Mainw& w) {
    return w.findChild<library::ImportWindows*>("ImportWindows", Qt::FindDirectChildrenOnly);
}

void WireLibraryImport(App& app, shell::Mainw& w) {
    QPointer<shell::Mainw> guard(&w);
    // A getter is passed instead of a pointer because the database window comes and goes; it gives
    // nullptr once the main window is destroyed.
    auto* windows = new library::ImportWindows(app, &w, [guard]() -> db::DataBaseW* {
        return guard ? LoadedDatabaseWindow(*guard) : nullptr;
    });
    App* a = &app;
    app.db.window.windowParts.push_back([a, windows](QObject& window) {
        auto* dbw = qobject_cast<db::DataBaseW*>(&window);
        if (!dbw) return;
        ResetImportOptions(a->core.opt);
        auto* panel = new library::ImportPanel(*a, *dbw, *windows);
        QPointer<library::ImportPanel> p(panel);
        // The windows unload first, then a running scan is stopped as by its button. The panel may
        // already be deleted, hence the QPointer; the flag is cleared either way.
        dbw->unloadImport = [a, windows, p] {
            windows->Unload();
            if (p) p->CMDSTOPScan_Click();
            a->imp.ImportingFolders = false;
        };
    });

    // The media explorer's Import, after its own question.
    app.lists.explorer.hooks.ShowImportDialog = [windows](const std::string& path) {
        windows->ShowImportDialog(path);
    };

    // The main window's import button: the loaded song, or its YouTube item.
    app.play.import.ImportOneFile = [a, windows](const std::string& path) {
        windows->ImportOneFile(path, IsYoutubeType(a->play.CurrentSong.Type));
    };

    CommandRegistry& r = app.shell.commands;
    // Turns a panel method into a command that does nothing when the main window, the database
    // window or its panel is missing.
    auto onPanel = [guard](void (library::ImportPanel::*fn)()) {
        return [guard, fn] {
            if (!guard) return;
            if (db::DataBaseW* dbw = LoadedDatabaseWindow(*guard))
                if (library::ImportPanel* p = library::ImportPanel::Of(*dbw)) (p->*fn)();
        };
    };
    r.RegisterPlain("popImport", onPanel(&library::ImportPanel::CmdImport_Click));
    r.RegisterPlain("popSelAll", onPanel(&library::ImportPanel::CmdSelAllFile_Click));
    r.RegisterPlain("popDB7", [windows] { windows->NormalImport(); });
    // The main pop-up's and the File menu's import of a song from outside
    // the library: asked first, then the file import of that one path.
    for (const char* name : {"popImportPerf", "popImportPerfFile"})
        r.RegisterPlain(name, [a, windows] {
            const LanguageState& lang = a->core.lang;
            if (ShowMessage(a->core.services, Ui(lang, kUiInfo), Ui(lang, kUiImportToDatabase), MsgIcon::Question,
                            MsgButtons::YesNo) != MsgAnswer::Yes)
                return;
            // The path is read when the command runs, after a Yes, not when it was registered.
            windows->ShowImportDialog(a->play.CurrentSong.File);
        });
}

}  // namespace zv
