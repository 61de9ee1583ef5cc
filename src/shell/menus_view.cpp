/*
 * Builds the View menu: entries for the panels and views, then a submenu of monitor font sizes. A
 * local helper appends most rows with the menu name filled in and a check mark switched on, and
 * the exceptions are corrected on the returned row.
 */
#include "shell/layout.h"
#include "shell/menu_table.h"
#include "shell/waiting_owners.h"

namespace zv {

using namespace owners;

std::vector<MenuItemDef> ViewMenuTable() {
    std::vector<MenuItemDef> t;
    const char* m = "PopVisualizzazione";
    t.push_back(MenuItemDef::Top(m, "Visualizzazione"));
    auto item = [&t, m](const std::string& name, const std::string& caption, int slot = 0,
                        const char* waitsFor = "") -> MenuItemDef& {
        t.push_back(MenuItemDef::Item(m, "", name, caption, slot, true));
        // The owner is stored first because the next line derives enabled from it: popRimbeat
        // starts disabled, PopEditView with no owner starts enabled.
        t.back().waitsFor = waitsFor;
        t.back().enabled = t.back().waitsFor.empty();  // disabled until its owner registers it
        return t.back();
    };
    item("PopPerformanceView", "Performance    [Ctrl + Alt + P]");
    item("PopEditView", "Edit Mode    [Ctrl + Alt + E]");
    item("PopExplorer", "Media Explorer  [Ctrl + Alt + M]");
    item("popVisDJ", "DJ mode").separator = true;
    // Still the popVisDJ row, so nothing may be appended in between.
    t.back().visible = false;
    item("popCatalogue", "Songs on-line [Ctrl + Alt + S]", 686);
    item("PopVisDB", "Database  [Ctrl + Alt + D]").checkable = false;
    // No digital-piano panel is offered: the item stays hidden.
    item("popZavoraDP", "Zavora Digital Piano [Ctrl + Alt + W]").visible = false;
    item("popRimbeat", "Rimbeat [Ctrl + Alt + B]", 0, kInstruments);
    item("popWdjCtrl", "Zavora DJ control [Ctrl + Alt + J]", 0, kPlayers);
    item("PopYouTube", "YouTube Songs [Ctrl + Alt + Y]", 0, kOnline).checkable = false;
    item("PopKarMon", "Karaoke Monitor  [Ctrl + K]").separator = true;
    item("PopCloneMonitor", "Clone Monitor [Ctrl + J]");
    item("PopMDBar", "Melody Bar [E]", 0, kChords);
    item("PopChdBar", "Chord Bar [C]");
    item("PopChdBarMon", "Chord Bar Monitor [Shft+C]", 485);
    item("PopPianoKey", "Piano Key [Ctrl + H]", 0, kChords);
    item("popSubtitle", "Subtitles", 700);
    t.push_back(MenuItemDef::Sub(m, "", "basekmnMenu", "Karaoke monitor font"));
    // The sizes and their order repeat MonitorFontSizes, and the names repeat basekmn, so index 4
    // means 40 points in both menus. A change has to be made in both lists.
    static const int pts[9] = {22, 26, 30, 34, 40, 46, 52, 60, 72};
    for (int i = 0; i < 9; ++i)
        t.push_back(MenuItemDef::Item(m, "basekmnMenu", ArrayName("basekmn", i), std::to_string(pts[i]) + " pt.",
                                      0, true));
    return t;
}

}  // namespace zv
