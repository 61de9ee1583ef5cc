/*
 * Runs the questions and the fixed step orders behind the database menus. Opening the window is a
 * chain of guarded callbacks, so one that throws is logged and the next still runs. The export and
 * multi-edit questions go through the dialog service and give an empty optional when there is
 * nothing to go on with. The two pop-ups hand their result over through app.shell.menus: the
 * registered commands write the choice there. RegisterDbMenuCommands therefore has to run before a
 * pop-up can deliver one.
 */
#include "shell/db_menus.h"

#include "core/app.h"
#include "core/core_state.h"
#include "core/debug_log.h"
#include "core/dialog_service.h"
#include "core/language.h"
#include "core/services.h"
#include "karaoke/main_layout.h"
#include "platform/paths.h"
#include "shell/layout.h"
#include "shell/menu_table.h"
#include "shell/shell_state.h"

#include <QDir>

#include <exception>
#include <filesystem>

namespace zv {

namespace {

constexpr int kSlotWarning = 126, kSlotOpenDatabase = 141, kSlotOverwrite = 245, kSlotMultiEdit = 547;

// A failing step is written to the debug list and the command goes on.
void Guarded(App& app, const char* step, const std::function<void()>& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        app.core.debug.Add("ApriDB", std::string(step) + ": " + e.what());
    } catch (...) {
        app.core.debug.Add("ApriDB", std::string(step) + ": failed");
    }
}

}  // namespace

void ApriDB(App& app, const OpenDatabaseSteps& steps) {
    ShellHooks& h = app.shell.hooks;
    bool playing = false;
    // The flag stays false when the hook is unset or throws, so the command then goes on without
    // asking.
    Guarded(app, "playing", [&] { playing = h.IsAnythingPlaying && h.IsAnythingPlaying(); });
    if (playing) {
        const MsgAnswer a = ShowMessage(app.core.services, Ui(app.core.lang, kSlotWarning),
                                        Ui(app.core.lang, kSlotOpenDatabase), MsgIcon::Question, MsgButtons::YesNo);
        if (a != MsgAnswer::Yes) {
            Guarded(app, "lyrics", [&] { ResetLyricLines(app); });
            return;
        }
    }
    Guarded(app, "stop", [&] {
        if (h.StopSong) h.StopSong();
    });
    Guarded(app, "wait window", [&] {
        if (steps.waitWindow) steps.waitWindow(true);
    });
    // An exception from loadWindow ends inside Guarded, so the wait window is still taken down two
    // steps later.
    Guarded(app, "database window", [&] {
        if (steps.loadWindow) steps.loadWindow();
    });
    Guarded(app, "shown list", [&] {
        if (steps.clearShownList) steps.clearShownList();
    });
    Guarded(app, "wait window", [&] {
        if (steps.waitWindow) steps.waitWindow(false);
    });
}

std::optional<GridExport> AskGridExport(App& app, int index) {
    // Without a dialog service nobody can be asked, and the caller gets the same empty result as
    // on a cancel.
    if ((index != 0 && index != 1) || !app.core.services.dialogs) return std::nullopt;
    const bool xls = index == 0;
    FileDialogRequest req;
    req.filters = {xls ? FileFilter{"Excel (*.xls)", "*.xls"} : FileFilter{"Comma separated value (*.csv)", "*.csv"}};
    // The question below asks; the dialog's own would ask twice.
    req.overwritePrompt = false;
    std::string folder = platform::GetSpecialFolder(5);
    if (folder.empty()) folder = QDir::homePath().toStdString();
    req.folder = folder;
    req.fileName = (std::filesystem::path(folder) / (xls ? "Zavora_XLS_Report.xls" : "Zavora_CSV_Report.csv")).string();
    const std::string path = app.core.services.dialogs->SaveFile(req);
    if (path.empty()) return std::nullopt;
    // With the error code, exists() reports a failed lookup as false instead of throwing, and the
    // question is then left out.
    std::error_code ec;
    if (std::filesystem::exists(path, ec)) {
        const MsgAnswer a = ShowMessage(app.core.services, Ui(app.core.lang, kSlotWarning),
                                        Ui(app.core.lang, kSlotOverwrite), MsgIcon::Question, MsgButtons::YesNo);
        if (a != MsgAnswer::Yes) return std::nullopt;
    }
    // Index 0 gives a tab with "xls", index 1 a comma with "csv". The path is passed on as the
    // dialog returned it, with no extension added.
    return GridExport{xls ? "\t" : ",", xls ? "xls" : "csv", path};
}

std::string MultiEditColumn(const std::string& item) {
    if (item == "PopMultiTit") return "TITLE";
    if (item == "PopMultiInt") return "INTERPRETER";
    if (item == "PopMultiAut") return "AUTHOR";
    return "";
}

std::optional<std::string> AskMultiEditText(App& app, const std::string& item) {
    // Slot 0 marks an unknown item. The three names are the same as in MultiEditColumn, so a new
    // item has to be added in both places.
    const int slot = item == "PopMultiTit" ? 548 : item == "PopMultiInt" ? 549 : item == "PopMultiAut" ? 550 : 0;
    if (slot == 0 || !app.core.services.dialogs) return std::nullopt;
    return app.core.services.dialogs->InputBox(Ui(app.core.lang, slot), Ui(app.core.lang, kSlotMultiEdit),
                                               "<New Text>");
}

int AskLocatorMenu(App& app, const std::function<void()>& show) {
    // 100 is set before the menu shows, so closing it without a choice cannot return the previous
    // number. show must come back only after the chosen command has run, because the value is read
    // right after it.
    app.shell.menus.LocatorMenuChoice = 100;
    if (show) show();
    return app.shell.menus.LocatorMenuChoice;
}

void RegisterDbMenuCommands(App& app) {
    app.shell.commands.Register("PopJumpto", [&app](const CommandArgs& a) {
        if (a.ints.empty()) return;
        const int i = a.ints[0];
        // Other numbers leave the choice untouched, which is still 100 when the menu came from
        // AskLocatorMenu.
        if ((i >= 0 && i <= 9) || i == 99) app.shell.menus.LocatorMenuChoice = i;
    });
    // The caption the explorer gave the item is the folder path.
    app.shell.commands.Register("popFavorite", [&app](const CommandArgs& a) {
        if (a.ints.empty()) return;
        const int i = a.ints[0];
        auto it = app.shell.menuItems.find(ArrayName("popFavorite", i));
        // A missing item or one without a caption leaves both the earlier folder and the earlier
        // index in place, so the two keep belonging together.
        if (it == app.shell.menuItems.end() || !it->second.caption) return;
        app.shell.menus.ChosenFavoriteFolder = UnescapeMenuCaption(*it->second.caption);
        app.shell.menus.ChosenFavoriteIndex = i;
    });
}

}  // namespace zv
