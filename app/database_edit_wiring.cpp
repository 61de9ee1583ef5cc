/*
 * Adds the editing parts to each database window as it is loaded and registers three pop-up
 * commands that act on them. The commands keep no pointer to the parts but look them up in the
 * loaded window at each run, since the window can be unloaded and built anew.
 */
#include "app/database_edit_wiring.h"

#include "app/database_window_wiring.h"
#include "core/app.h"
#include "database/database_state.h"
#include "database/database_window_state.h"
#include "database/ui/cell_editors.h"
#include "database/ui/cell_editors_parts.h"
#include "database/ui/database_window.h"
#include "database/ui/frame_mute.h"
#include "shell/command_registry.h"
#include "shell/shell_state.h"
#include "shell/ui/mainw.h"

#include <QPointer>

namespace zv {

namespace {

// With no loaded window the result is an empty set, so callers test the part they need before
// using it.
db::EditingParts LoadedParts(shell::Mainw& w) {
    db::DataBaseW* dbw = LoadedDatabaseWindow(w);
    return dbw ? db::EditingPartsOf(*dbw) : db::EditingParts{};
}

}  // namespace

void WireDatabaseEditing(App& app, shell::Mainw& w) {
    App* a = &app;
    // Run by DatabaseWindowOwner::Load on each new window before its own Load, so this must be
    // added before the first one is built.
    app.db.window.windowParts.push_back([a](QObject& window) {
        if (auto* dbw = qobject_cast<db::DataBaseW*>(&window)) db::BuildEditingParts(*a, *dbw);
    });

    QPointer<shell::Mainw> guard(&w);
    CommandRegistry& r = app.shell.commands;
    r.RegisterPlain("PopEdit", [guard] {
        if (!guard) return;
        if (auto* e = LoadedParts(*guard).editors) e->editcell(false);
    });
    r.RegisterPlain("PopRemoveItem", [guard] {
        if (!guard) return;
        if (auto* e = LoadedParts(*guard).editors) e->RemoveContents();
    });
    r.RegisterPlain("PopCanaliMutiSel", [guard] {
        if (!guard) return;
        if (auto* m = LoadedParts(*guard).mute) m->CanaliMuti(true);
    });
}

}  // namespace zv
