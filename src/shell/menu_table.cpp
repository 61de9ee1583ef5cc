/*
 * Joins the menu parts into one table and converts captions to and from the form a menu shows. The
 * table is built on the first call, and later calls return that same object.
 */
#include "shell/menu_table.h"

namespace zv {

std::string EscapeMenuCaption(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '&') out += "&&";
        else if (c == '\t' || c == '\r' || c == '\n') out += ' ';
        else out += c;
    }
    return out;
}

std::string UnescapeMenuCaption(const std::string& caption) {
    std::string out;
    out.reserve(caption.size());
    for (size_t i = 0; i < caption.size(); ++i) {
        out += caption[i];
        // The second "&" of a pair is skipped, so "A&&B" gives "A&B"; a lone "&" is kept.
        if (caption[i] == '&' && i + 1 < caption.size() && caption[i + 1] == '&') ++i;
    }
    return out;
}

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
