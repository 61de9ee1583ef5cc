#pragma once
// The WHERE part of the database grid's query: the list filter, the type
// filter and the row selection. The query binds every value; the Jet text of
// displayText() exists for logs and tests only, so nothing the user typed or
// chose ever becomes SQL.

#include "database/statements.h"

#include <array>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace zv {
struct LanguageState;
}

namespace zv::db {

// The type filter's entries: entry 0 takes every type, 1-6 a group of type
// codes, 7-24 one code each.
inline constexpr int kTypeEntryCount = 25;

struct TypeEntry {
    int slot;                        // UiText slot of the caption, 0 for a fixed text
    const char* text;                // the fixed caption (English of the slot)
    std::vector<const char*> codes;  // empty for entry 0
    bool group;                      // the clause is IN(...) rather than =
};
const std::array<TypeEntry, kTypeEntryCount>& TypeFilterTable();
// The caption of a type entry in the interface language.
std::string TypeEntryText(const LanguageState& lang, int entry);

// The sort of the grid query: DbSortColumn (1-17, the select term's ordinal)
// and DbSortDescending. The view options file keeps them between runs.
struct DbSortOrder {
    int DbSortColumn = 1;
    bool DbSortDescending = false;
};

// The header texts of the grid's 17 columns (the select list's names, with
// Artist and Key for the aliased Interpreter and Extra1).
inline constexpr int kGridColumnCount = 17;
const std::array<const char*, kGridColumnCount>& GridHeaderTexts();

// The ordinal (1-17) of a grid header text; 0 for any other text. Exact and
// case-sensitive: the texts come from the grid's header row.
int HeaderOrdinal(const std::string& header);

// The order terms of ordinaDB's three texts: "SongList ," or one of the 17
// header texts, then a header text or "", then "" or " Desc" (which applies
// to the last term). Key and Artist become Extra1 and Interpreter in the
// caller's texts. Empty when any text is not one of those.
std::vector<SongDbStatements::OrderTerm> OrdinaDbOrder(std::string& colonna, std::string& colonna2,
                                                       const std::string& other, bool& descending);

struct SongFilter {
    int list = 0;       // the list filter's entry: the list number, 0 for every list
    int typeEntry = 0;  // the type filter's entry
    std::vector<std::int64_t> selection;  // the selected rows' IDs, in selection order
    int selectionViewMode = 0;            // 0 keeps only the selection, -1 drops it

    bool empty() const { return list == 0 && typeEntry == 0 && selection.empty(); }
    // The Jet WHERE text as the grid used to build it: "" or " where ...".
    std::string displayText() const;
    // The same condition from the statement catalogue: "" or " WHERE ...".
    // The type clauses are the table's constants; a selection reads the IDs
    // from temp.DbSel, which the caller fills.
    std::string sqlWhere() const;
    // The values for sqlWhere's markers, in order (the list number).
    std::vector<DbValue> params() const;
};

// The filter of the current entries and selection; entries out of range
// count as entry 0.
SongFilter BuildSongFilter(int listEntry, int typeEntry, std::vector<std::int64_t> selection,
                           int selectionViewMode);

}  // namespace zv::db
