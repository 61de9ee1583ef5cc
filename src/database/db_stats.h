#pragma once
// The info frame's counts and the selection label: the library counted by
// kind with one statement of its own (never through the grid, so the grid,
// "Shown :" and the selection stay as they are), and the selection count.

#include "database/statements.h"

#include <string>

namespace SQLite {
class Database;
}

namespace zv {
struct DataBaseWState;
struct LanguageState;
}  // namespace zv

namespace zv::db {

struct DbStatsTexts {
    std::string total;   // LabeldbTOTAL: "Total : 22"
    std::string kinds;   // LabelOthersInfo: "KARAOKE:8 - Midi Songs:5 - ..."
};
DbStatsTexts FormatDbStats(const LibraryStats& s);
// Counts the library; nothing read (zeros) when db is null.
DbStatsTexts CountLibrary(SQLite::Database* db);

// LabelSelezionati: "Selected Songs : 3", "Selected Songs : All".
std::string SelectionCountText(const LanguageState& lang, const DataBaseWState& state);

}  // namespace zv::db
