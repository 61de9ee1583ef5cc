#pragma once
// The Songs rows of an import: what a checked file or a YouTube item puts in
// each column, and the prepared INSERT that writes a chunk of them.
//
// The target columns are always named, one prepared variant for each
// combination of the optional columns (Author, Tempo, ChOff, Extra1), so
// every column the import does not write keeps the table's default; Ordine
// is then set to the new ID. No statement text ever holds a value.

#include "library/file_check.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace SQLite {
class Database;
}

namespace zv::library {

struct ImportRequest;
struct CheckedFile;
struct YouTubeItem;

struct ImportRow {
    int songlist = 1;
    std::string title;
    std::string interpreter;
    std::optional<std::string> author;  // written only when found
    std::string file;
    std::string type;
    std::string karaoke;
    std::optional<std::int64_t> tempo;  // MIDI tempo
    std::optional<std::string> chOff;   // MID and KAR rows: the mute list
    std::optional<std::int64_t> tempoP; // NULL where the check found no tempo
    std::optional<std::string> extra1;  // the key's bytes (Windows-1252), through the cell codec
};

// Text helpers of the rows.
std::string Trim(std::string_view s);
// Any C0 control, DEL or C1 control in a UTF-8 text.
bool HasControlCharacters(std::string_view utf8);
// The first n code points (never cut inside a UTF-8 sequence).
std::string CutCodePoints(std::string_view utf8, std::size_t n);
// All but the last n code points ("" when it has no more than n).
std::string DropLastCodePoints(std::string_view utf8, std::size_t n);

// The row of a checked file stored under `stored` (its own path or the copy),
// `name` the file name with its extension. For a ".ytb" file videoRef is the
// reference it holds and ytbKey its line 4.
ImportRow BuildFileRow(const ImportRequest& req, const CheckedFile& checked, const std::string& stored,
                       const std::string& name, const std::string* videoRef, const std::string& ytbKey);
// InsertFolderFile: the row of a YouTube item.
ImportRow BuildYouTubeRow(int targetList, const std::string& reference, const YouTubeItem& item);

// InsertFolderFile on a write connection: the YouTube item's row in one
// transaction; its new ID, or 0 with the database's message.
std::int64_t InsertFolderFile(SQLite::Database& db, int targetList, const std::string& reference,
                              const std::string& title, const std::string& artist, const std::string& author,
                              const std::string& key, std::string* error = nullptr);

// CopysString: the path list becomes the one path.
void CopysString(std::vector<std::string>& importPathList, const std::string& path);

// The INSERT text of a row's variant (for the tests of the statement trace).
std::string InsertStatementText(const ImportRow& row);
inline constexpr const char* kSetOrdineText = "UPDATE Songs SET Ordine = ID WHERE ID = ?";

// Writes rows in one BEGIN IMMEDIATE transaction and fills ids in order.
// `beforeCommit` runs after the inserts, before COMMIT. False with the
// database's message when anything failed; the transaction is then rolled
// back and ids is empty. fold false: the rows are not folded into the
// search index (a bulk import folds them all at its end).
bool InsertImportRows(SQLite::Database& db, const std::vector<ImportRow>& rows, std::vector<std::int64_t>& ids,
                      std::string* error, const std::function<void()>& beforeCommit = {}, bool fold = true);

}  // namespace zv::library
