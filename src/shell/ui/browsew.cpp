#include "shell/ui/browsew.h"

#include "core/app.h"
#include "core/core_state.h"
#include "shell/menu_table.h"
#include "shell/shell.h"

#include <QAction>
#include <QMenu>

namespace zv::shell {

BrowseW::BrowseW(App& app, QObject* parent) : QObject(parent), app_(app) {
    setObjectName("BrowseW");
    // The tree, from the menu table: top-level menus are owned here, submenus
    // by their parents; both are found by name.
    std::map<std::string, QMenu*> byName;
    for (const MenuItemDef& d : MenuTable()) {
        const QString caption = QString::fromStdString(d.caption);
        if (d.submenu && d.menu == d.name) {
            auto m = std::make_unique<QMenu>();
            m->setObjectName(QString::fromStdString(d.name));
            m->setTitle(caption);
            byName[d.name] = m.get();
            menus_[d.name] = std::move(m);
            continue;
        }
        auto holder = byName.find(d.parent.empty() ? d.menu : d.parent);
        if (holder == byName.end()) continue;
        QMenu* in = holder->second;
        if (d.separator) in->addSeparator();
        if (d.submenu) {
            QMenu* sub = in->addMenu(caption);
            sub->setObjectName(QString::fromStdString(d.name));
            sub->menuAction()->setObjectName(QString::fromStdString(d.name));
            sub->menuAction()->setVisible(d.visible);
            byName[d.name] = sub;
            submenus_[d.name] = sub;
            continue;
        }
        if (d.name.empty()) continue;
        QAction* a = in->addAction(caption);
        a->setObjectName(QString::fromStdString(d.name));
        a->setCheckable(d.checkable);
        a->setVisible(d.visible);
        a->setEnabled(d.enabled);
        items_[d.name] = a;
    }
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

void BrowseW::Sync(const std::map<std::string, MenuItemState>& states) {
    for (const auto& [name, st] : states) {
        if (QAction* a = item(name)) {
            if (a->isCheckable() && a->isChecked() != st.checked) a->setChecked(st.checked);
            if (a->isEnabled() != st.enabled) a->setEnabled(st.enabled);
            if (a->isVisible() != st.visible) a->setVisible(st.visible);
            if (st.caption) {
                const QString text = QString::fromStdString(*st.caption);
                if (a->text() != text) a->setText(text);
            }
        }
    }
}

}  // namespace zv::shell
