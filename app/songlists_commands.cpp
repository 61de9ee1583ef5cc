#include "app/songlists_commands.h"

#include "core/app.h"
#include "core/core_state.h"
#include "shell/command_registry.h"
#include "shell/menu_form.h"
#include "shell/shell_state.h"
#include "shell/ui/mainw.h"
#include "songlists/f10list_dialogs.h"
#include "songlists/songlists_state.h"
#include "songlists/ui/song_list_manager.h"

#include <string>
#include <vector>

#include <QApplication>

namespace zv {

namespace {

// The menus' song-list captions after the manager saved new names.
void RefreshListCaptions(App& app) {
    std::vector<std::string> names(app.lists.SongListNames.begin(), app.lists.SongListNames.end());
    CompletaSongListName(app, names);
}

}  // namespace

void RegisterSongListCommands(App& app, shell::Mainw& w) {
    CommandRegistry& r = app.shell.commands;
    shell::Mainw* win = &w;
    // The quick list's files, from the grid's entry menu and the File menu.
    for (const char* name : {"PopLoadF10", "FileLoadF10"}) r.RegisterPlain(name, [&app] { OpenF10ListDialog(app); });
    for (const char* name : {"PopSaveF10", "fileSf10"}) r.RegisterPlain(name, [&app] { SaveF10ListDialog(app); });
    // The Tools menu's song-list manager, modal.
    r.RegisterPlain("SongListEditor", [&app, win] {
        OpenSongListManager(app, win, true, [&app] { RefreshListCaptions(app); });
    });
    // The database window's button: the same manager, modeless over the
    // library screen (the main window is hidden then).
    r.RegisterPlain("CmdSongList", [&app, win] {
        QWidget* over = QApplication::activeWindow();
        OpenSongListManager(app, over ? over : win, false, [&app] { RefreshListCaptions(app); });
    });
}

}  // namespace zv
