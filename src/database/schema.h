#pragma once
// The song library's schema: its four tables in their documented column
// order, our indexes, the search index (SongFold and the FTS5 tables
// SongSearch and SongContains, kept current by triggers) and the two header
// values that say a file is ours. Every file the program opens as its library is checked
// against exactly what this code creates.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace SQLite {
class Database;
}

namespace zv {

inline constexpr int32_t kApplicationId = 0x5A563650;  // "ZV6P"
// The schema's version: 1 as first released; 2 adds the indexes of the
// sorts by Karaoke, TempoP, Transpose and Volume; 3 adds SongContains, the
// trigrams of the folds with their blanks. UpgradeSchema brings a library of
// any version from kFirstUserVersion on to kUserVersion.
inline constexpr int kFirstUserVersion = 1;
inline constexpr int kUserVersion = 3;

// The Songs columns in table order (ID is column 0).
inline constexpr int kSongsColumnCount = 40;
extern const std::array<std::string_view, kSongsColumnCount> kSongsColumns;
// Locatori's 24 columns in table order.
inline constexpr int kLocatoriColumnCount = 24;
extern const std::array<std::string_view, kLocatoriColumnCount> kLocatoriColumns;

// The byte-coded Songs columns (BLOBs of exactly their bytes, code page 1252)
// with their widths, in table order: DrumEx1, the Track columns, DrumEdit.
// Extra1 (the key name, 4 bytes FF when no key is known) is a BLOB too.
struct ByteColumn {
    std::string_view name;
    int width;  // 4, 16 or 32
};
extern const std::array<ByteColumn, 18> kByteColumns;

// Creates every table, index, trigger and the header values on an empty
// database, in one transaction, as the given version of our code made them
// (older versions serve the upgrade's tests). Throws SQLite::Exception on
// failure.
void CreateSchema(SQLite::Database& db, int version = kUserVersion);

// The default SongList and SAMPLES rows of a new library: 40 lists named by
// listName(n) with OPZIONI FF FF FF, and 100 pads (bank, pad, 100, "").
// Runs inside the caller's transaction.
void FillDefaultRows(SQLite::Database& db, const std::array<std::string, 40>& listNames);

// Bulk copies and imports keep Songs' indexes and the search index once
// instead of row by row: SuspendBulkUpkeep drops the indexes of Songs and the
// search index's triggers before the songs are written, and
// RestoreBulkUpkeep builds every index of Songs again, indexes every song
// above `afterId` for the search in one pass, and puts the triggers back,
// each exactly as CreateSchema made it. Both run inside the caller's
// transaction, so a failure between them leaves nothing behind.
void SuspendBulkUpkeep(SQLite::Database& db);
void RestoreBulkUpkeep(SQLite::Database& db, long long afterId);

// A live library whose upkeep a bulk import suspended: its songs above the
// last folded one (SongFold's highest ID) are not yet in the search index.
// True when the search triggers are gone.
bool BulkUpkeepSuspended(SQLite::Database& db);
// The songs not yet folded start above this ID (0 with none folded).
long long LastFoldedSongId(SQLite::Database& db);

// The folds of every song above `afterId` into SongFold, as the insert
// trigger writes them for one song. For a writer that adds many songs with
// the triggers of its connection turned off: the search triggers fire once
// this one statement runs (they are on again by then), so the trigram tables
// take the whole batch at once instead of one small segment per song.
void FillSongFolds(SQLite::Database& db, long long afterId);

// The schema check every open runs. It reads only sqlite_schema and the two
// header pragmas, so its time does not grow with the library.
struct SchemaCheck {
    bool ok = false;
    std::string reason;  // fixed English, for "Not supported file -<path>" + CR LF + reason
};
SchemaCheck CheckSchema(SQLite::Database& db);

// The open of the live library: a library left with its upkeep suspended
// (an import killed or failed before its end) gets it back first, in one
// transaction, every song not yet folded indexed; a library of one of our
// older versions,
// holding exactly what our code made for that version, is upgraded in place
// in one transaction and then checked; anything else is judged by
// CheckSchema and left untouched.
SchemaCheck UpgradeSchema(SQLite::Database& db);

// The refusal reasons (low-level file messages stay English).
inline constexpr const char* kReasonForeign = "not a database of this program";
inline constexpr const char* kReasonNewer = "made by a newer version of the program";
inline constexpr const char* kReasonDamaged = "damaged (check failed)";
inline constexpr const char* kReasonUnreadable = "cannot be read";

}  // namespace zv
