/*
 * Builds the entry lists of the database window's combo boxes in one pass over lists 1 to 40, then
 * adds those that do not depend on a list number. KeyLabel makes the function-key text and Name
 * fetches the stored list name. The result holds copies of the names, so a renamed list shows only
 * after another call.
 */
#include "database/combos.h"

#include "core/language.h"
#include "database/song_filter.h"
#include "songlists/songlists_state.h"

namespace zv::db {

namespace {

// The function-key label of list n (1-40, not 10) with the group prefixes given.
std::string KeyLabel(int n, const char* shift, const char* ctrl, const char* both) {
    // Subtracting 1 first keeps the tenth key in its own group: list 20 gives group 1 and key 10,
    // list 21 gives group 2 and key 1.
    const int group = (n - 1) / 10;
    const int key = n - group * 10;
    const char* prefix = group == 0 ? "" : group == 1 ? shift : group == 2 ? ctrl : both;
    return std::string(prefix) + "F" + std::to_string(key) + " - " + std::to_string(n);
}

// The list number is the index itself, with no bounds check, so SongListNames needs an element at
// 40.
std::string Name(const SongListsState& lists, int n) {
    return lists.SongListNames[static_cast<size_t>(n)];
}

}  // namespace

DatabaseCombos FillDatabaseCombos(const LanguageState& lang, const SongListsState& lists,
                                  const std::vector<std::string>& keyNames) {
    DatabaseCombos c;
    c.cmbFilterList.push_back(Ui(lang, 154));
    for (int n = 1; n <= 40; ++n) {
        // List 10 still takes an entry so that positions follow list numbers: list n is entry n of
        // cmbFilterList, which starts with an extra entry, and entry n - 1 of the ListCombo boxes.
        if (n == 10) {
            c.cmbFilterList.emplace_back("10 (res)");
            c.ListCombo.emplace_back("10 (res)");
            c.ListCombo2.emplace_back("F10 - 10 (reserved)");
            continue;
        }
        c.cmbFilterList.push_back(KeyLabel(n, "s+", "c+", "s+c+") + " : " + Name(lists, n));
        c.ListCombo.push_back(KeyLabel(n, "s", "c", "sc") + " : " + Name(lists, n));
        c.ListCombo2.push_back(KeyLabel(n, "Shift+", "Ctrl+", "Shift+Ctrl+"));
    }
    c.ListCombo3 = c.ListCombo2;
    for (int e = 0; e < kTypeEntryCount; ++e) c.CmbFilterType.push_back(TypeEntryText(lang, e));
    c.YNCombo = {"Y", "N"};
    for (int slot : {191, 192, 193}) c.ComboVisual.push_back(Ui(lang, slot));
    c.KeyCombo = keyNames;
    return c;
}

}  // namespace zv::db
