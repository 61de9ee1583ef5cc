/*
 * Decides the pop-up menu's item states from plain values, in order: a non-empty selection
 * overrides the current row's type, and select-all then overrides both. The clear item follows its
 * own rule, based on the column and an empty selection list.
 */
#include "database/db_menu_gating.h"

#include <QString>

namespace zv::db {

PopDbGate GatePopDb(bool listEmpty, bool allSelected, const std::string& type, int column,
                    const std::string& cellText) {
    PopDbGate g;
    g.multiEditEnabled = !listEmpty || allSelected;
    if (!listEmpty) {
        g.saveYtbEnabled = true;
        g.setStartYtbVisible = false;
    } else {
        const bool ytb = QString::fromStdString(type).trimmed().toUpper() == QLatin1String("YTB");
        g.setStartYtbVisible = ytb;
        g.saveYtbEnabled = ytb;
    }
    // Must come after the branches above, because select-all can be on while the ID list is empty
    // and the row's type would otherwise decide.
    if (allSelected) {
        g.setStartYtbVisible = false;
        g.saveYtbEnabled = true;
    }
    g.removeItemVisible = listEmpty && (column == 4 || column == 5 || column == 10 || column == 14 || column == 15);
    // The cut counts QString's UTF-16 units, not bytes, so multi-byte UTF-8 text is not split
    // inside a character's byte sequence; the dots are added even to short text.
    if (g.removeItemVisible)
        g.removeItemCaption = "[x] Clear :" + QString::fromStdString(cellText).left(24).toStdString() + "..";
    return g;
}

}  // namespace zv::db
