#pragma once
// Database song lists: a list of the song library (1-9, 11-40) or the whole
// library (43) read into the grid in the list's sort order, with the search
// panel's filters. The query runs on a worker's read connection while the UI
// thread keeps painting; the grid changes in one step at the end.

#include "songlists/list_query.h"
#include "song/song_entry.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace SQLite {
class Database;
}

namespace zv {

struct App;
struct Settings;

// One row of a list query, as read (Null as empty or absent).
struct ListRow {
    std::string title, file, type, karaoke, interpreter, author;
    int64_t id = 0;
    std::optional<int64_t> tempo;
    int list = 0;
    bool interpreterNull = false, authorNull = false;
};

// The entry of a row: "*" for an empty title, the type cut or padded to 3
// and upper-cased, a CD+G song's MP3, karaoke for exactly "Y", and the Info
// the options choose (orderKind: the sort kind of the list, for the modes
// that show the sort key).
SongEntry EntryFromListRow(const ListRow& r, const Settings& opt, int orderKind);

// Runs a list query on db: at most `limit` entries. Throws SQLite::Exception
// when the library cannot be read.
std::vector<SongEntry> ReadListEntries(SQLite::Database& db, const ListQuery& q, const Settings& opt,
                                       int orderKind, size_t limit);

// Runs fn on a worker thread while the UI thread waits through the blocking
// wait service (painting and timers go on, input is held back).
void RunOnWorker(App& app, const std::function<void()>& fn);

// Fills the grid with a database list (1-9, 11-40, 43) and the filter. When
// nothing matches, or the library cannot be read (one status message), the
// grid stays as it was and SongListEmpty is set. Returns whether it filled.
bool AggiornaFilesDaDB(App& app, int list, const ListFilter& filter);

}  // namespace zv
