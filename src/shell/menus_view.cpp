#include "shell/layout.h"
#include "shell/menu_table.h"

namespace zv {

std::vector<MenuItemDef> ViewMenuTable() {
    std::vector<MenuItemDef> t;
    const char* m = "PopVisualizzazione";
    t.push_back(MenuItemDef::Top(m, "Visualizzazione"));
    auto item = [&t, m](const std::string& parent, const std::string& name, const std::string& caption) {
        t.push_back(MenuItemDef::Item(m, parent, name, caption, 0, true));
    };
    item("", "PopKarMon", "Karaoke Monitor  [Ctrl + K]");
    item("", "PopMDBar", "Melody Bar [E]");
    item("", "PopChdBar", "Chord Bar [C]");
    item("", "PopChdBarMon", "Chord Bar Monitor [Shft+C]");
    item("", "popSubtitle", "Subtitles");
    item("", "popRimbeat", "Rimbeat [Ctrl + Alt + B]");
    item("", "popWdjCtrl", "Zavora DJ control [Ctrl + Alt + J]");
    t.push_back(MenuItemDef::Sub(m, "", "basekmnMenu", "Karaoke monitor font"));
    static const int pts[9] = {22, 26, 30, 34, 40, 46, 52, 60, 72};
    for (int i = 0; i < 9; ++i) item("basekmnMenu", ArrayName("basekmn", i), std::to_string(pts[i]) + " pt.");
    return t;
}

}  // namespace zv
