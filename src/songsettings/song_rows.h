#pragma once
// The settings store's own statements on the library's Songs table (on the
// song library's user-interface connection, app.db.songDb): three row reads
// by ID and the save's UPDATE, the library catalogue's own (SongDbStatements),
// run with bound parameters.
// Every failure comes back as a reason; no exception leaves these functions.

#include "songsettings/songs_cell_codec.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace zv {
struct App;
}

namespace zv::songset {

// The cells of one row, by the column names of the read.
struct RowCells {
    std::vector<std::string> names;
    std::vector<Cell> cells;
    const Cell& operator[](std::string_view name) const;
};

enum class RowRead { MidiLoad, MediaLoad, NextSong };

enum class ReadStatus { Found, NoRow, Failed };
struct ReadResult {
    ReadStatus status = ReadStatus::NoRow;
    RowCells row;
    std::string error;  // for Failed: the reason
};
ReadResult ReadSongRow(App& app, RowRead which, std::int64_t id);

// One cell to write: an INTEGER, a TEXT (UTF-8) or a BLOB (bytes).
struct CellValue {
    enum class Kind { Integer, Text, Blob };
    Kind kind = Kind::Integer;
    std::int64_t integer = 0;
    std::string bytes;
    static CellValue Int(std::int64_t v) { return {Kind::Integer, v, {}}; }
    static CellValue Text(std::string t) { return {Kind::Text, 0, std::move(t)}; }
    static CellValue Blob(std::string b) { return {Kind::Blob, 0, std::move(b)}; }
};

enum class RowWrite { Midi, MidiWithPorts, Audio, Video };
// The columns each write sets, in the order of its values.
const std::vector<std::string>& WriteColumns(RowWrite which);

enum class WriteFailure { None, NotOpen, NoRow, Busy, DbError };
struct WriteResult {
    WriteFailure failure = WriteFailure::None;
    std::string error;  // the database's text for DbError
};
// One transaction (BEGIN IMMEDIATE, busy time-out 250 ms), one UPDATE by ID;
// it counts only when exactly one row changed, else nothing is kept. Busy
// without trying while a file command holds the library (SongDb::busy).
WriteResult WriteSongRow(App& app, RowWrite which, std::int64_t id, const std::vector<CellValue>& values);

// The busy time-out the save's transaction waits for a lock held elsewhere.
inline constexpr int kSaveBusyTimeoutMs = 250;

}  // namespace zv::songset
