#pragma once
// Moving songs within a list by "pick and release". In the quick list the
// entries shift in memory; in a database list the moved song gets an Ordine
// between its new neighbours (and the shown list's number), written in one
// transaction, and the list is reloaded.

#include "song/song_entry.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace SQLite {
class Database;
}

namespace zv {

// What "Pick" remembered. For the quick list PickedPos is the index, for a
// database list the song's ID; 0 and 0 when nothing is picked.
struct SongListPick {
    std::int32_t PickedPos = 0;
    std::string PickedTitle;
    std::int32_t PickedList = 0;
    bool picked() const { return PickedList != 0; }
    void clear() { *this = SongListPick{}; }
};

enum class ReleaseOutcome {
    Moved,             // done; the pick is cleared
    CannotReleaseHere, // quick list: past the last entry (the pick is kept, unless stale)
    CannotPlace,       // database: no song at or before the release cell (the pick is kept)
    Failed,            // database: a statement failed, everything rolled back (the pick is kept)
};

inline constexpr const char* kCannotReleaseHere = "Cannot release here";
inline constexpr const char* kCannotPlaceItem = "Cannot Place Item here";

// Quick list: the picked entry moves to target; the entries between its old
// and new places shift by one. A target past the last entry is refused. A
// pick at an index the list no longer holds (it was shortened since) is
// refused and dropped.
ReleaseOutcome ReleaseInQuickList(std::vector<SongEntry>& list, SongListPick& pick, std::int64_t target);

// The new Ordine from the one before the release cell (P) and the release
// cell's own (T), in single precision: (P + T) / 2, P + 1 after the last
// song, T - 1 on the first; nothing when neither exists.
std::optional<float> NewOrdine(std::optional<float> before, std::optional<float> at);

// Database release. shownIds are the IDs of the shown list in grid order
// (0 for an empty cell); releaseIndex is the release cell's position in it
// (it may lie past the end). shownList is the list number shown: a song picked
// in another list moves into it when it is a database list (1-9, 11-40).
// When the new value would equal a neighbour's, or a neighbour's Ordine is
// Null, NaN or infinite, the shown list is first renumbered 1 to n in its
// order. Everything runs in one transaction through write, which rolls back
// on an exception (error tells why).
using DbWrite = std::function<bool(const std::function<void(SQLite::Database&)>&, std::string* error)>;
ReleaseOutcome ReleaseInDatabase(const DbWrite& write, SongListPick& pick, int shownList,
                                 const std::vector<std::int64_t>& shownIds, std::int64_t releaseIndex,
                                 std::string* error = nullptr);

// --- the running program ---------------------------------------------------------

struct App;

// The Click of "Pick": remembers the grid's current song (in the quick list
// its index, in a database list its ID), its title and the list shown.
void PickEntry(App& app);
// The Click of "Release": moves the picked song to the grid's current cell.
// The quick list shifts in memory; a database list gets the new Ordine and
// is shown again, with the view kept and the moved song selected. A refusal
// shows its box and keeps the pick; a failed write shows a status message.
void ReleasePickedEntry(App& app);

}  // namespace zv
