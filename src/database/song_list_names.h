#pragma once
// The forty song lists' names and options, kept in the library's SongList
// table, moved to and from the list tables of SongListsState; and the fixed
// entries of the lists that are not in the library.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace SQLite {
class Database;
}

namespace zv {
struct App;
struct LanguageState;
struct SongListsState;
}  // namespace zv

namespace zv::db {

inline constexpr int kStoredListCount = 40;
// List 10's name, the same in every language.
inline constexpr const char* kTempListName = "Song list TEMP";
inline constexpr const char* kDemoListName = "Demo Songs";

// OPZIONI's three bytes: stop (1 on, FF off), melody (the same), order code
// (1-12 itself, 0 as FF).
struct ListOptions {
    bool stop = false;
    bool melody = false;
    std::optional<std::uint8_t> order;  // absent when the bytes stop short of it
};
ListOptions DecodeListOptions(const std::vector<std::uint8_t>& bytes);
std::array<std::uint8_t, 3> EncodeListOptions(bool stop, bool melody, std::uint8_t order);

// One stored row as read: a null name or options column is absent.
struct ListRow {
    std::optional<std::string> name;
    std::optional<std::vector<std::uint8_t>> options;
};
// List n's entries from its row; a missing row keeps the name and order and
// turns the flags off. An empty name keeps the name in memory.
void ApplyListRow(SongListsState& lists, int list, const std::optional<ListRow>& row);
// The entries of lists 0, 10, 41, 42 and 43, and with withDemo list 44.
void SetFixedListNames(SongListsState& lists, const LanguageState& lang, bool withDemo);

// Reads SongList in ID order into lists 1-40, then the fixed entries. A
// failing read leaves the rows it did not reach as missing rows; it reports
// nothing.
void ReadSongListNames(SQLite::Database& db, SongListsState& lists, const LanguageState& lang);
// The forty UPDATEs, inside the caller's transaction; throws on a failure
// or a missing row.
void WriteSongListRows(SQLite::Database& db, const SongListsState& lists);
// Writes lists 1-40 in one transaction: all forty rows or none. A missing
// row is a failure too. Returns the failure's text, empty on success. The
// fixed entries are set again either way.
std::string WriteSongListNames(SQLite::Database& db, SongListsState& lists, const LanguageState& lang);

// The program's procedures on the library: the UI connection once bound;
// before that the reader opens the main file read-only, if it exists yet.
// The writer's failure (or Busy while a file command runs) goes back to the
// caller as text, empty on success.
void AddSongListName(App& app);
std::string SaveSongListName(App& app);

}  // namespace zv::db
