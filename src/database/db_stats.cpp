/*
 * Formats the library's counts and the selection count as label texts. CountLibrary reads the
 * numbers and hands them to FormatDbStats, which touches no database and can be used alone;
 * SelectionCountText depends only on the window state and the language.
 */
#include "database/db_stats.h"

#include "core/language.h"
#include "database/database_window_state.h"

namespace zv::db {

namespace {
constexpr int kSlotSelectedSongs = 155, kSlotAll = 179;
}

DbStatsTexts FormatDbStats(const LibraryStats& s) {
    DbStatsTexts t;
    t.total = "Total : " + std::to_string(s.total);
    t.kinds = "KARAOKE:" + std::to_string(s.karaoke) + " - Midi Songs:" + std::to_string(s.midi) +
              " - Audio Songs:" + std::to_string(s.audio) + " - Video Songs:" + std::to_string(s.video) +
              " - TEXT Songs:" + std::to_string(s.text);
    return t;
}

DbStatsTexts CountLibrary(SQLite::Database* db) {
    return FormatDbStats(db ? ReadLibraryStats(*db) : LibraryStats{});
}

std::string SelectionCountText(const LanguageState& lang, const DataBaseWState& state) {
    // Select-all wins over the stored list: with it on, the text is the word for all even if the
    // selection holds 3 IDs or none.
    const std::string count = state.AllSelected ? Ui(lang, kSlotAll) : std::to_string(state.selection.Count());
    return Ui(lang, kSlotSelectedSongs) + " : " + count;
}

}  // namespace zv::db
