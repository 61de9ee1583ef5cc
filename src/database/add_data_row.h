#pragma once
// AddDataRow: the one row builder through which imports add songs.
//
// One INSERT of the row's columns; every other column takes the table's
// default. `Tempo` and `TempoP` are stored only when above 0. The channel
// cells are bytes (code page 1252), padded with FF or cut to their width.
// `Type` and `Karaoke` are upper-cased. A row the table refuses is not
// stored: the result says so, and callers count such rows.

#include <cstdint>
#include <memory>
#include <string>

namespace SQLite {
class Database;
class Statement;
}  // namespace SQLite

namespace zv {

struct DataRow {
    int list = 0;             // Songlist
    std::string title;        // UTF-8
    std::string author;
    std::string interpreter;
    std::string file;
    std::string karaoke;      // "Y" / "N"
    std::string type;         // the type code, e.g. "MID"
    int tempo = 0;            // Tempo, stored when > 0
    int tempoP = 0;           // TempoP, stored when > 0
    std::string mutedChannels;  // ChOff, e.g. "2,10"
    int transpose = 0;
    std::string program;      // TrackPCG bytes (16)
    std::string bank;         // TrackBANK bytes (32)
    std::string volume;       // TrackVol bytes (16)
    int order = 0;            // Ordine
    std::string reverb;       // TrackRev bytes (16)
    std::string chorus;       // TrackCho bytes (16)
    std::string dynamics;     // TrackMDL bytes (16)
};

struct AddDataRowResult {
    bool stored = false;
    int64_t id = 0;       // the new row's ID when stored
    std::string error;    // the engine's message when not
};

// A prepared row builder for many rows on one connection (an import runs it
// inside its own transaction).
class DataRowInserter {
public:
    explicit DataRowInserter(SQLite::Database& db);
    ~DataRowInserter();
    DataRowInserter(const DataRowInserter&) = delete;
    DataRowInserter& operator=(const DataRowInserter&) = delete;
    AddDataRowResult add(const DataRow& row);

private:
    SQLite::Database& db_;
    std::unique_ptr<SQLite::Statement> insert_;
};

// One row on its own.
AddDataRowResult AddDataRow(SQLite::Database& db, const DataRow& row);

// Bytes padded with FF or cut to width.
std::string FitChannelBytes(const std::string& bytes, size_t width);

}  // namespace zv
