/*
 * Builds the pop-up menus from the menu table and keeps their items in step with the states the
 * shell holds. The constructor makes menus and actions and files them by name; `menu` and `item`
 * look them up. When a top-level menu or popFolder is about to show, `Opening` runs the command of
 * its name and then `Sync` copies the states onto the actions. A chosen item runs its command
 * through `triggered`, except inside `Exec`, which hands the name back to its caller.
 */
#include "shell/ui/browsew.h"

#include "core/app.h"
#include "core/core_state.h"
#include "database/song_list_names.h"
#include "shell/menu_table.h"
#include "shell/shell.h"

#include "shell/shell_state.h"

#include <QAction>
#include <QMenu>
#include <QPoint>

namespace zv::shell {

BrowseW::BrowseW(App& app, QObject* parent) : QObject(parent), app_(app) {
    setObjectName("BrowseW");
    // The tree, from the menu table: top-level menus are owned here, submenus
    // by their parents; both are found by name.
    std::map<std::string, QMenu*> byName;
    // Order in the table matters: a row finds its holder only among menus already made, so a row
    // standing before its menu is dropped.
    for (const MenuItemDef& d : MenuTable()) {
        const QString caption = QString::fromStdString(d.caption);
        if (d.submenu && d.menu == d.name) {
            auto m = std::make_unique<QMenu>();
            m->setObjectName(QString::fromStdString(d.name));
            m->setTitle(caption);
            connect(m.get(), &QMenu::aboutToShow, this, [this, name = d.name] { Opening(name); });
            byName[d.name] = m.get();
            menus_[d.name] = std::move(m);
            continue;
        }
        auto holder = byName.find(d.parent.empty() ? d.menu : d.parent);
        if (holder == byName.end()) continue;
        QMenu* in = holder->second;
        // The line goes in ahead of the row's own item, so one row can give both; a row without a
        // name gives the line alone.
        if (d.separator) in->addSeparator();
        if (d.submenu) {
            QMenu* sub = in->addMenu(caption);
            sub->setObjectName(QString::fromStdString(d.name));
            sub->menuAction()->setObjectName(QString::fromStdString(d.name));
            sub->menuAction()->setVisible(d.visible);
            if (d.name == "popFolder")
                connect(sub, &QMenu::aboutToShow, this, [this, name = d.name] { Opening(name); });
            byName[d.name] = sub;
            submenus_[d.name] = sub;
            continue;
        }
        if (d.name.empty()) continue;
        // The first row of a name is its item.
        if (items_.count(d.name)) continue;
        QAction* a = in->addAction(caption);
        a->setObjectName(QString::fromStdString(d.name));
        a->setCheckable(d.checkable);
        a->setVisible(d.visible);
        // Filed before the next call, because `Enabled` looks the name up in `waitsFor_`.
        if (!d.waitsFor.empty()) waitsFor_[d.name] = d.waitsFor;
        a->setEnabled(Enabled(d.name, d.enabled));
        connect(a, &QAction::triggered, this, [this, name = d.name] {
            // Chosen in a modal pop-up, the caller runs it.
            if (!inExec_) app_.shell.commands.RunItem(name);
        });
        items_[d.name] = a;
    }
    // The form's load: the list names and options from the library, which the
    // menu form's captions and the lists' flags read.
    db::AddSongListName(app_);
}

BrowseW::~BrowseW() = default;

QMenu* BrowseW::menu(const std::string& name) const {
    auto it = menus_.find(name);
    if (it != menus_.end()) return it->second.get();
    auto sub = submenus_.find(name);
    return sub == submenus_.end() ? nullptr : sub->second;
}

QAction* BrowseW::item(const std::string& name) const {
    auto it = items_.find(name);
    return it == items_.end() ? nullptr : it->second;
}

bool& BrowseW::NO_RESIZE_RTN() { return app_.core.NO_RESIZE_RTN; }

// Only the presence of a `waitsFor_` entry counts here, not its text. The command is sought under
// the first part of the split name, so indexed items share one command.
bool BrowseW::Enabled(const std::string& name, bool wanted) const {
    if (!wanted) return false;
    auto w = waitsFor_.find(name);
    return w == waitsFor_.end() || app_.shell.commands.Has(SplitArrayName(name).first);
}

void BrowseW::Opening(const std::string& menu) {
    // When `Run` answers false the actions stay as they are.
    if (!app_.shell.commands.Run(menu)) return;
    Sync(app_.shell.menuItems);
}

std::string BrowseW::Exec(const std::string& name, const QPoint& globalPos, const std::string& defaultItem) {
    QMenu* m = menu(name);
    if (!m) return {};
    m->setDefaultAction(defaultItem.empty() ? nullptr : item(defaultItem));
    // `exec` emits `triggered` before it returns, so the flag must be up by then or the command
    // would run here and again at the caller.
    inExec_ = true;
    QAction* chosen = m->exec(globalPos);
    inExec_ = false;
    // The menu object is reused, so the default must not linger into the next opening.
    m->setDefaultAction(nullptr);
    return chosen ? chosen->objectName().toStdString() : std::string();
}

void BrowseW::Form_KeyDown(int key, int /*shift*/) {
    if (handleShortcutKey) handleShortcutKey(key, 0);
}

void BrowseW::Sync(const std::map<std::string, MenuItemState>& states) {
    for (const auto& [name, st] : states) {
        QAction* a = item(name);
        if (!a) {
            // A submenu's caption and visibility.
            auto sub = submenus_.find(name);
            // States whose name is neither an item nor a submenu are passed over.
            if (sub == submenus_.end()) continue;
            a = sub->second->menuAction();
            if (a->isVisible() != st.visible) a->setVisible(st.visible);
            if (st.caption && sub->second->title() != QString::fromStdString(*st.caption))
                sub->second->setTitle(QString::fromStdString(*st.caption));
            continue;
        }
        {
            // `setChecked` emits `toggled`, not `triggered`, so syncing a check mark runs no
            // command.
            if (a->isCheckable() && a->isChecked() != st.checked) a->setChecked(st.checked);
            const bool enabled = Enabled(name, st.enabled);
            if (a->isEnabled() != enabled) a->setEnabled(enabled);
            if (a->isVisible() != st.visible) a->setVisible(st.visible);
            // A state without a caption leaves the present text alone.
            if (st.caption) {
                const QString text = QString::fromStdString(*st.caption);
                if (a->text() != text) a->setText(text);
            }
        }
    }
}

}  // namespace zv::shell
