#pragma once
// The menu tree of the menu form BrowseW as data: every top-level menu, its
// submenus and its items in menu order. BrowseW builds its QMenus from it,
// the localisation reads each item's slot from it, and the shell's item
// states start from it. Each group of menus keeps its rows in its own file.

#include <string>
#include <vector>

namespace zv {

struct MenuItemDef {
    std::string menu;    // the top-level menu that holds the item
    std::string parent;  // the submenu that holds it; "" directly in `menu`
    std::string name;    // objectName; array elements as ArrayName writes them
    int slot = 0;        // UiText slot of a localised caption; 0: `caption` stays
    std::string caption; // the tree's caption (fixed, or where composing starts)
    bool submenu = false;    // holds the items whose parent names it
    bool separator = false;  // a separator line before the item
    bool checkable = false;
    bool visible = true;
    bool enabled = true;
    // The owner the item's command waits for ("" when the command is built):
    // the item stays disabled until its owner registers the command, and the
    // start-up check does not report it as forgotten.
    std::string waitsFor;

    // The three kinds of row; further fields are set on the result.
    static MenuItemDef Top(std::string name, std::string caption) {
        MenuItemDef d;
        d.menu = name;
        d.name = std::move(name);
        d.caption = std::move(caption);
        d.submenu = true;
        return d;
    }
    static MenuItemDef Sub(std::string menu, std::string parent, std::string name, std::string caption,
                           int slot = 0) {
        MenuItemDef d = Item(std::move(menu), std::move(parent), std::move(name), std::move(caption), slot);
        d.submenu = true;
        return d;
    }
    static MenuItemDef Item(std::string menu, std::string parent, std::string name, std::string caption,
                            int slot = 0, bool checkable = false) {
        MenuItemDef d;
        d.menu = std::move(menu);
        d.parent = std::move(parent);
        d.name = std::move(name);
        d.caption = std::move(caption);
        d.slot = slot;
        d.checkable = checkable;
        return d;
    }
};

// Appends rows to a table. The capitalised calls work on the current menu,
// the one the last Top opened; the lower-case ones name their menu, for
// builders that fill several menus in one pass.
class MenuRows {
public:
    explicit MenuRows(std::vector<MenuItemDef>& t) : t_(t) {}

    void Top(const char* name, const char* caption) {
        t_.push_back(MenuItemDef::Top(name, caption));
        menu_ = name;
    }
    // An item of the current menu; `parent` is a submenu of it or "".
    MenuItemDef& Item(const std::string& parent, const std::string& name, const std::string& caption, int slot = 0,
                      const char* waitsFor = "") {
        return item(menu_, parent, name, caption, slot, waitsFor);
    }
    MenuItemDef& Check(const std::string& parent, const std::string& name, const std::string& caption, int slot = 0,
                       const char* waitsFor = "") {
        MenuItemDef& d = Item(parent, name, caption, slot, waitsFor);
        d.checkable = true;
        return d;
    }
    MenuItemDef& Sub(const std::string& parent, const std::string& name, const std::string& caption, int slot = 0) {
        return sub(menu_, parent, name, caption, slot);
    }

    void top(const char* name, const char* caption) { t_.push_back(MenuItemDef::Top(name, caption)); }
    MenuItemDef& sub(const std::string& menu, const std::string& parent, const std::string& name,
                     const std::string& caption, int slot = 0) {
        t_.push_back(MenuItemDef::Sub(menu, parent, name, caption, slot));
        return t_.back();
    }
    MenuItemDef& item(const std::string& menu, const std::string& parent, const std::string& name,
                      const std::string& caption, int slot = 0, const char* waitsFor = "") {
        t_.push_back(MenuItemDef::Item(menu, parent, name, caption, slot));
        t_.back().waitsFor = waitsFor;
        return t_.back();
    }

private:
    std::vector<MenuItemDef>& t_;
    std::string menu_;
};

// Row modifiers, chained on a new row: Sep(r.Item(...)).
inline MenuItemDef& Sep(MenuItemDef& d) {
    d.separator = true;
    return d;
}
inline MenuItemDef& Hidden(MenuItemDef& d) {
    d.visible = false;
    return d;
}
inline MenuItemDef& Disabled(MenuItemDef& d) {
    d.enabled = false;
    return d;
}

// The main pop-up popMen, the File and Tools menus, popExtra and popDemoSongs.
std::vector<MenuItemDef> MainMenuTable();
// The View menu PopVisualizzazione.
std::vector<MenuItemDef> ViewMenuTable();
// The song-list, grid, database, channel, device and sound menus, and the
// editor's, explorer's and locator menus.
std::vector<MenuItemDef> ListMenuTable();

// A caption from data as a menu shows it: "&" doubled so it never becomes a
// mnemonic, tab, CR and LF made blanks so nothing becomes a shortcut column.
std::string EscapeMenuCaption(const std::string& text);
// The caption text back without the escaping of "&".
std::string UnescapeMenuCaption(const std::string& caption);

// All of them, in that order; each top-level menu is a row with menu == name.
const std::vector<MenuItemDef>& MenuTable();

}  // namespace zv
