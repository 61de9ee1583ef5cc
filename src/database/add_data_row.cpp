/*
 * Inserts song rows through one prepared statement that is rewound and bound afresh for each row.
 * Text and numbers are bound as given, while the codes are upper-cased and the channel cells
 * brought to a fixed width first. Database errors come back in the result instead of being thrown,
 * so a loop over many rows can go on after a refused one.
 */
#include "database/add_data_row.h"

#include "database/statements.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

namespace zv {

namespace {

std::string AsciiUpper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return s;
}

void BindBlob(SQLite::Statement& q, int index, const std::string& bytes) {
    q.bind(index, bytes.data(), static_cast<int>(bytes.size()));
}

}  // namespace

// With width 16, 3 bytes gain 13 of FF, 20 bytes lose the last 4, and an empty string becomes 16
// of FF.
std::string FitChannelBytes(const std::string& bytes, size_t width) {
    std::string out = bytes.substr(0, width);
    out.resize(width, static_cast<char>(0xFF));
    return out;
}

DataRowInserter::DataRowInserter(SQLite::Database& db)
    : db_(db),
      insert_(std::make_unique<SQLite::Statement>(db, SongDbStatements::kAddDataRow)) {}

DataRowInserter::~DataRowInserter() = default;

AddDataRowResult DataRowInserter::add(const DataRow& row) {
    AddDataRowResult r;
    SQLite::Statement& q = *insert_;
    try {
        q.reset();
        // A reset keeps the old bindings; without this, a row with no tempo would store the
        // previous row's.
        q.clearBindings();
        q.bind(1, row.list);
        q.bind(2, row.file);
        q.bind(3, row.title);
        q.bind(4, row.interpreter);
        q.bind(5, row.author);
        q.bind(6, AsciiUpper(row.karaoke));
        q.bind(7, AsciiUpper(row.type));
        BindBlob(q, 8, FitChannelBytes(row.program, 16));
        BindBlob(q, 9, FitChannelBytes(row.bank, 32));
        BindBlob(q, 10, FitChannelBytes(row.volume, 16));
        q.bind(11, row.order);
        BindBlob(q, 12, FitChannelBytes(row.reverb, 16));
        BindBlob(q, 13, FitChannelBytes(row.chorus, 16));
        BindBlob(q, 14, FitChannelBytes(row.dynamics, 16));
        // Not stored unless above 0: the column keeps its null.
        if (row.tempo > 0) q.bind(15, row.tempo);
        if (row.tempoP > 0) q.bind(16, row.tempoP);
        q.bind(17, row.mutedChannels);
        q.bind(18, row.transpose);
        q.exec();
        r.stored = true;
        r.id = db_.getLastInsertRowid();
    } catch (const std::exception& e) {
        r.error = e.what();
    }
    // Reset reports the failed insert's error a second time; r.error already holds it, so it is
    // dropped here.
    try {
        q.reset();
    } catch (const std::exception&) {
    }
    return r;
}

AddDataRowResult AddDataRow(SQLite::Database& db, const DataRow& row) {
    // Preparing the statement can throw too, and that happens outside the handler in add.
    try {
        DataRowInserter ins(db);
        return ins.add(row);
    } catch (const std::exception& e) {
        AddDataRowResult r;
        r.error = e.what();
        return r;
    }
}

}  // namespace zv
