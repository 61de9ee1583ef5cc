#include "shell/layout.h"
#include "shell/menu_table.h"

namespace zv {

std::vector<MenuItemDef> MainMenuTable() {
    std::vector<MenuItemDef> t;
    auto top = [&t](const char* name, const char* caption) { t.push_back(MenuItemDef::Top(name, caption)); };
    auto item = [&t](const char* menu, const std::string& parent, const std::string& name,
                     const std::string& caption, bool checkable) {
        t.push_back(MenuItemDef::Item(menu, parent, name, caption, 0, checkable));
    };
    auto sub = [&t](const char* menu, const std::string& parent, const char* name, const char* caption) {
        t.push_back(MenuItemDef::Sub(menu, parent, name, caption));
    };

    top("popMen", "MENUPOPUP");
    item("popMen", "", "Txt6", "No Karaoke", true);
    sub("popMen", "", "popFolder", "Folder");
    sub("popMen", "", "PopDimensione", "PopDimensione");
    item("popMen", "PopDimensione", "PopDim600", "Minimum window 1024x600", true);
    item("popMen", "PopDimensione", "PopDimMax", "Maximum size", true);
    item("popMen", "PopDimensione", "PopDimWin", "Windowed", true);
    item("popMen", "", "PopFullScreen", "FullScreen", false);
    item("popMen", "", "PopNormal", "Normal", false);

    top("PopFile", "File");

    top("PopStrumenti", "Strumenti");
    item("PopStrumenti", "", "popSynthZSE", "Zavora Synth", false);
    item("PopStrumenti", "", "PopSyncrotext", "Lyric synchronisation", false);
    sub("PopStrumenti", "", "DeviceNoMenu", "MIDI device");
    for (int d = 1; d <= 16; ++d) item("PopStrumenti", "DeviceNoMenu", ArrayName("DeviceNo", d), std::to_string(d), true);

    top("popExtra", "Extra");
    top("popDemoSongs", "DemoSongs");
    return t;
}

}  // namespace zv
