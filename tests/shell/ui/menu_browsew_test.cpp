// The menu form's widgets: items run their commands once, waiting items stay
// disabled until their owner registers, a menu's opening runs before it
// shows, no item carries a key, and the form's keys reach the dispatcher
// without modifiers.

#include "core/app.h"
#include "shell/menu_table.h"
#include "shell/shell_state.h"
#include "shell/ui/browsew.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>

namespace zv {
namespace menu_browsew_test {

using shell::BrowseW;

TEST(BrowseWForm, KeysReachTheDispatcherWithoutModifiers) {
    App app;
    BrowseW b(app);
    std::vector<std::pair<int, int>> keys;
    b.handleShortcutKey = [&keys](int key, int shift) { keys.emplace_back(key, shift); };
    b.Form_KeyDown(75, 3);
    b.Form_KeyDown(112, 0);
    b.Form_KeyDown(27, 6);
    EXPECT_EQ(keys, (std::vector<std::pair<int, int>>{{75, 0}, {112, 0}, {27, 0}}));
}

TEST(BrowseWForm, AnItemRunsItsCommandOnceAndArraysPassTheirIndex) {
    App app;
    std::vector<std::string> ran;
    app.shell.commands.SetObserver([&ran](const std::string& name, const CommandArgs& a) {
        ran.push_back(name + (a.ints.empty() ? "" : "(" + std::to_string(a.ints[0]) + ")"));
    });
    app.shell.commands.RegisterPlain("PopBloccaTasti", [] {});
    app.shell.commands.Register("basekmn", [](const CommandArgs&) {});
    BrowseW b(app);
    b.item("PopBloccaTasti")->trigger();
    b.item("basekmn(5)")->trigger();
    EXPECT_EQ(ran, (std::vector<std::string>{"PopBloccaTasti", "basekmn(5)"}));
}

TEST(BrowseWForm, WaitingItemsAreDisabledUntilTheirOwnerRegisters) {
    App app;
    BrowseW b(app);
    QAction* save = b.item("PopSaveFile");  // waits for the save window
    ASSERT_NE(save, nullptr);
    EXPECT_FALSE(save->isEnabled());
    app.shell.menuItems["PopSaveFile"].enabled = true;
    b.Sync(app.shell.menuItems);
    EXPECT_FALSE(save->isEnabled());
    app.shell.commands.RegisterPlain("PopSaveFile", [] {});
    b.Sync(app.shell.menuItems);
    EXPECT_TRUE(save->isEnabled());
    // Disabled by its own rule, registered or not.
    app.shell.menuItems["PopSaveFile"].enabled = false;
    b.Sync(app.shell.menuItems);
    EXPECT_FALSE(save->isEnabled());
}

TEST(BrowseWForm, OpeningLogicRunsBeforeTheMenuShowsAndItsStatesShow) {
    App app;
    BrowseW b(app);
    int opened = 0;
    app.shell.commands.RegisterPlain("popMen", [&] {
        ++opened;
        app.shell.menuItems["popNotSiae"].checked = true;
        app.shell.menuItems["popImportPerf"].caption = "Import to Database :a && b";
    });
    QMenu* m = b.menu("popMen");
    ASSERT_NE(m, nullptr);
    Q_EMIT m->aboutToShow();
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(b.item("popNotSiae")->isChecked());
    EXPECT_EQ(b.item("popImportPerf")->text(), "Import to Database :a && b");
}

TEST(BrowseWForm, NoItemCarriesAShortcutAndSubmenusTakeTheirCaptions) {
    App app;
    BrowseW b(app);
    for (const MenuItemDef& d : MenuTable()) {
        if (QAction* a = b.item(d.name)) {
            EXPECT_TRUE(a->shortcut().isEmpty()) << d.name;
        }
    }
    app.shell.menuItems["ModTesto"].caption = "Modo Karaoke";
    app.shell.menuItems["PopDimensione"].visible = false;
    b.Sync(app.shell.menuItems);
    EXPECT_EQ(b.menu("ModTesto")->title(), "Modo Karaoke");
    EXPECT_FALSE(b.menu("PopDimensione")->menuAction()->isVisible());
    // popFolder is a submenu of popMen that also pops up alone.
    ASSERT_NE(b.menu("popFolder"), nullptr);
    EXPECT_TRUE(b.menu("popMen")->actions().contains(b.menu("popFolder")->menuAction()));
}

}  // namespace menu_browsew_test
}  // namespace zv
