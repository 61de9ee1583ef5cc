#include "shell/menu_table.h"

namespace zv {

const std::vector<MenuItemDef>& MenuTable() {
    static const std::vector<MenuItemDef> table = [] {
        std::vector<MenuItemDef> t = MainMenuTable();
        for (auto* part : {&ViewMenuTable, &ListMenuTable}) {
            std::vector<MenuItemDef> rows = (*part)();
            t.insert(t.end(), rows.begin(), rows.end());
        }
        return t;
    }();
    return table;
}

}  // namespace zv
