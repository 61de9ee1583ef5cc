#pragma once
// Writing one cell of the database grid by song ID, the mute list of the
// selection, and reading a grid row back. Every write names its song by ID
// and its column through a fixed map, with the value bound by type; a
// write that fails changes nothing and says why, so the window can show the
// stored value and the reason.

#include "database/statements.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zv {
struct App;
class SongDb;
}  // namespace zv

namespace zv::db {

// The Songs column behind grid columns 2-6 and 8-17; nothing for 1 (ID),
// 7 (Type) and anything outside, which are never written.
std::optional<SongsColumn> GridWriteColumn(int gridCol);

// Songlist, Tempo, TempoP, Transpose, Volume and Ordine hold numbers.
bool IsNumberColumn(SongsColumn c);

// The value a cell's text is bound as: in a number column "" is NULL and a
// number (as the text box writes it) an integer, or a real when it has a
// fraction; other text there is refused (nothing, with the reason). Text
// columns take the text as it is ('' for empty). Extra1 is not a text
// cell: its bytes come from the per-song codec.
std::optional<DbValue> CellValueFromText(SongsColumn c, std::string_view text, std::string* reason = nullptr);

enum class CellWriteOutcome {
    Written,
    Missing,  // no song with that ID
    Refused,  // the value, a busy library, a trigger, a read-only file...
};
struct CellWriteResult {
    CellWriteOutcome outcome = CellWriteOutcome::Written;
    std::string reason;
    bool ok() const { return outcome == CellWriteOutcome::Written; }
};

// UPDATE Songs SET <column> = ? WHERE ID = ? in one transaction.
CellWriteResult WriteCell(App& app, std::int64_t id, SongsColumn column, const DbValue& value);

// The box of a failed write: UiText 123 "Error!" over "The change was not
// saved." and the reason, or "The song is no longer in the database.".
void ShowCellWriteFailure(App& app, const CellWriteResult& r);

// The grid's 17 terms of one song in grid order (ID ... Extra1); nothing
// when the song is gone or the library cannot be read.
std::optional<std::vector<DbValue>> ReadGridRow(App& app, std::int64_t id);

// The mute list written to many songs.
struct MuteWriteResult {
    int notChanged = 0;  // rows whose statement failed or found no song
    bool failed = false; // nothing was written at all (the commit, a busy library)
    std::string reason;
};
// Select-all: each shown song gets the list whatever its type, one bound
// statement per song inside one transaction; a statement that fails is
// skipped and counted.
MuteWriteResult WriteMuteToEachRow(App& app, const std::vector<std::int64_t>& ids, const std::string& list);
// A selection list: one statement over the selected MID and KAR songs; a
// refusal changes no row.
MuteWriteResult WriteMuteToSelection(App& app, const std::vector<std::int64_t>& ids, const std::string& list);

}  // namespace zv::db
