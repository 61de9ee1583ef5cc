#pragma once
// The entries of the database window's combo boxes and the entry each starts
// on, computed here so the window only copies them. The list entries take the
// list names that SongListNames holds when the window loads.

#include <string>
#include <vector>

namespace zv {
struct LanguageState;
struct SongListsState;
}  // namespace zv

namespace zv::db {

struct DatabaseCombos {
    std::vector<std::string> cmbFilterList;  // 41: every list, then lists 1-40
    std::vector<std::string> CmbFilterType;  // the 25 type entries
    std::vector<std::string> ListCombo;      // lists 1-40 with names
    std::vector<std::string> ListCombo2;     // lists 1-40, bare labels
    std::vector<std::string> ListCombo3;     // the same as ListCombo2
    std::vector<std::string> YNCombo;
    std::vector<std::string> ComboVisual;
    // The key names of the mixer's key-signature table (KeyComboEntries).
    std::vector<std::string> KeyCombo;
    // The entry chosen after the fill; -1 for none.
    int cmbFilterListChoice = 0;
    int CmbFilterTypeChoice = 0;
    int ComboVisualChoice = 0;
    int ListComboChoice = -1;
};

// `keyNames`: the key list the mixer gives (KeyComboEntries of
// KeySignatureNames), copied as it is.
DatabaseCombos FillDatabaseCombos(const LanguageState& lang, const SongListsState& lists,
                                  const std::vector<std::string>& keyNames);

}  // namespace zv::db
