#pragma once
// The database pop-up menu popDB as the grid raises it: which items the
// selection, select-all, the current row's type and the current column
// allow, and the caption of the clear item, decided before it pops up.

#include <string>

namespace zv::db {

struct PopDbGate {
    bool multiEditEnabled = false;   // PopMultiEdit
    bool saveYtbEnabled = false;     // popSaveYTB
    bool setStartYtbVisible = false; // PopSetStartYtb
    bool removeItemVisible = false;  // PopRemoveItem
    std::string removeItemCaption;   // set only when visible
    bool operator==(const PopDbGate&) const = default;
};

// listEmpty: no ID selected; type: the current row's type code (trimmed and
// upper-cased here); column: the current grid column; cellText: its text.
PopDbGate GatePopDb(bool listEmpty, bool allSelected, const std::string& type, int column,
                    const std::string& cellText);

}  // namespace zv::db
