#include "shell/menu_table.h"

namespace zv {

std::vector<MenuItemDef> ListMenuTable() {
    std::vector<MenuItemDef> t;
    t.push_back(MenuItemDef::Top("OpenDB", "Database"));
    return t;
}

}  // namespace zv
