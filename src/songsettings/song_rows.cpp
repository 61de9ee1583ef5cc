/*
 * Reads and writes single rows of the Songs table for the settings code. A read prepares its
 * SELECT, copies the row into typed cells and pairs them by position with a fixed list of column
 * names, so callers look cells up by name. A write binds its values in order, then the ID, and
 * runs one UPDATE in its own transaction. Both check first that the library is bound and turn
 * exceptions into a status or a failure reason. The column lists, the statements and the callers'
 * value order have to change together.
 */
#include "songsettings/song_rows.h"

#include "core/app.h"
#include "database/database_state.h"
#include "database/statements.h"
#include "platform/db/connection.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Statement.h>
#include <sqlite3.h>

namespace zv::songset {

namespace {

// The names label the result columns by position: entry i names column i of the statement
// SelectSql returns for the same read. A name out of order would hand callers another column's
// cell.
const std::vector<std::string>& ReadColumns(RowRead which) {
    static const std::vector<std::string> kMidi{
        "Title",    "Interpreter", "Author",   "Tempo",    "TempoP",   "Transpose", "ChOff",    "Volume",
        "Media",    "TextFile",    "TrackVol", "TrackOut", "TrackPan", "TrackRev",  "TrackCho", "TrackKey",
        "TrackTim", "TrackCut",    "TrackAtk", "TrackRel", "TrackDec", "TrackMod",  "TrackMDL", "TrackMFQ",
        "TrackPCG", "TrackBANK",   "DrumEdit", "Locators", "Extra2",   "Extra1",    "DrumEx1"};
    static const std::vector<std::string> kMedia{"Title",    "Interpreter", "Author",   "Transpose",
                                                 "Volume",   "Media",       "TextFile", "Locators",
                                                 "TrackVol", "TrackOut",    "TrackPan", "TrackRev",
                                                 "TrackCho", "TempoP",      "Extra1",   "DrumEx1"};
    static const std::vector<std::string> kNext{"Title", "Interpreter", "Author", "Tempo",    "TempoP",
                                                "Transpose", "ChOff",   "Media",  "Locators", "Extra1"};
    switch (which) {
    case RowRead::MidiLoad: return kMidi;
    case RowRead::MediaLoad: return kMedia;
    default: return kNext;
    }
}

// The statements are the library catalogue's.
const char* SelectSql(RowRead which) {
    switch (which) {
    case RowRead::MidiLoad: return SongDbStatements::kLoadMidi;
    case RowRead::MediaLoad: return SongDbStatements::kLoadMedia;
    default: return SongDbStatements::kNextSong;
    }
}

// The two MIDI names cross over: RowWrite::Midi leaves the ports out and maps to MidiWithoutPorts,
// while MidiWithPorts maps to the catalogue's plain Midi.
std::string UpdateSql(RowWrite which) {
    switch (which) {
    case RowWrite::Midi: return SongDbStatements::Save(SettingsSaveKind::MidiWithoutPorts);
    case RowWrite::MidiWithPorts: return SongDbStatements::Save(SettingsSaveKind::Midi);
    case RowWrite::Audio: return SongDbStatements::Save(SettingsSaveKind::Audio);
    default: return SongDbStatements::Save(SettingsSaveKind::Video);
    }
}

Cell ToCell(const SQLite::Column& c) {
    switch (c.getType()) {
    case SQLITE_INTEGER: return Cell::Int(c.getInt64());
    case SQLITE_FLOAT: return Cell::Float(c.getDouble());
    case SQLITE_TEXT: return Cell::Text(std::string(c.getText(), static_cast<std::size_t>(c.getBytes())));
    case SQLITE_BLOB:
        return Cell::Blob(std::string(static_cast<const char*>(c.getBlob()), static_cast<std::size_t>(c.getBytes())));
    default: return Cell::Null();
    }
}

}  // namespace

// A name the read did not select gives the shared Null cell instead of an error, so a misspelt
// name looks like an empty column. The reference to a found cell lasts only as long as this row
// does.
const Cell& RowCells::operator[](std::string_view name) const {
    static const Cell kNull;
    for (std::size_t i = 0; i < names.size() && i < cells.size(); ++i)
        if (names[i] == name) return cells[i];
    return kNull;
}

ReadResult ReadSongRow(App& app, RowRead which, std::int64_t id) {
    ReadResult r;
    SongDb& lib = app.db.songDb;
    if (!lib.isBound()) {
        r.status = ReadStatus::Failed;
        r.error = "the database is not open";
        return r;
    }
    try {
        // Prepared for this read: a statement kept between calls would hold
        // the connection open through a file command's close.
        SQLite::Statement q(lib.ui().db(), SelectSql(which));
        q.bind(1, static_cast<std::int64_t>(id));
        // A missing row is its own status, not a failure: callers then load neutral values without
        // reporting anything.
        if (!q.executeStep()) {
            r.status = ReadStatus::NoRow;
            return r;
        }
        r.row.names = ReadColumns(which);
        r.row.cells.reserve(r.row.names.size());
        for (int i = 0; i < q.getColumnCount(); ++i) r.row.cells.push_back(ToCell(q.getColumn(i)));
        // Set last, so an exception while the cells are copied ends as Failed; the row may then be
        // partly filled and counts only with Found.
        r.status = ReadStatus::Found;
    } catch (const std::exception& e) {
        r.status = ReadStatus::Failed;
        r.error = e.what();
    }
    return r;
}

const std::vector<std::string>& WriteColumns(RowWrite which) {
    static const std::vector<std::string> kMidi{
        "TempoP",   "ChOff",    "Transpose", "Volume",   "TrackVol", "TrackPan", "TrackRev", "TrackCho",
        "TrackPCG", "TrackKey", "TrackCut",  "TrackTim", "TrackAtk", "TrackRel", "TrackDec", "TrackMod",
        "TrackMDL", "TrackMFQ", "TrackBANK", "DrumEdit", "Extra2",   "DrumEx1"};
    static const std::vector<std::string> kMidiPorts = [] {
        std::vector<std::string> v = kMidi;
        // Position 5 is right after TempoP, ChOff, Transpose, Volume and TrackVol, where the save
        // inserts its port blob.
        v.insert(v.begin() + 5, "TrackOut");
        return v;
    }();
    static const std::vector<std::string> kAudio{"Transpose", "Volume",   "TrackVol", "TrackOut", "TrackPan",
                                                 "TrackRev",  "TrackCho", "TempoP",   "DrumEx1"};
    static const std::vector<std::string> kVideo{"Transpose", "Volume",   "TrackVol", "TrackOut",
                                                 "TrackPan",  "TrackRev", "TrackCho"};
    switch (which) {
    case RowWrite::Midi: return kMidi;
    case RowWrite::MidiWithPorts: return kMidiPorts;
    case RowWrite::Audio: return kAudio;
    default: return kVideo;
    }
}

WriteResult WriteSongRow(App& app, RowWrite which, std::int64_t id, const std::vector<CellValue>& values) {
    WriteResult r;
    SongDb& lib = app.db.songDb;
    if (!lib.isBound()) {
        r.failure = WriteFailure::NotOpen;
        return r;
    }
    // A file command, a merge or an import holds the library.
    if (lib.busy()) {
        r.failure = WriteFailure::Busy;
        return r;
    }
    platform::db::Connection& c = lib.ui();
    SQLite::Database& db = c.db();
    bool inTransaction = false;
    try {
        SQLite::Statement q(db, UpdateSql(which));
        int n = 1;
        for (const CellValue& v : values) {
            switch (v.kind) {
            case CellValue::Kind::Integer: q.bind(n, static_cast<std::int64_t>(v.integer)); break;
            // Bound without a copy: the bytes stay in `values`, which must remain unchanged until
            // q.exec() has run.
            case CellValue::Kind::Text: q.bindNoCopy(n, v.bytes); break;
            case CellValue::Kind::Blob: q.bindNoCopy(n, v.bytes.data(), static_cast<int>(v.bytes.size())); break;
            }
            ++n;
        }
        // After the loop n is one past the last value, so the ID is the final parameter: 8 after
        // the seven video values, 24 after the 23 MIDI values with ports.
        q.bind(n, static_cast<std::int64_t>(id));
        auto wait = c.busyTimeout(kSaveBusyTimeoutMs);
        // Takes the write lock up front, so a lock held elsewhere shows here, after the time-out,
        // before anything is changed.
        db.exec("BEGIN IMMEDIATE");
        inTransaction = true;
        const int changed = q.exec();
        if (changed != 1) {
            db.exec("ROLLBACK");
            inTransaction = false;
            r.failure = WriteFailure::NoRow;
            return r;
        }
        db.exec("COMMIT");
        inTransaction = false;
    } catch (const SQLite::Exception& e) {
        // The low byte is the primary result code: the extended 517 (SQLITE_BUSY_SNAPSHOT) gives
        // 5, SQLITE_BUSY.
        const int code = e.getErrorCode() & 0xFF;
        r.failure = (code == SQLITE_BUSY || code == SQLITE_LOCKED) ? WriteFailure::Busy : WriteFailure::DbError;
        r.error = e.what();
        // Autocommit is off only inside a transaction. If the engine has already rolled back, it
        // is on again and a ROLLBACK would itself fail.
        if (inTransaction && !sqlite3_get_autocommit(db.getHandle())) {
            try {
                db.exec("ROLLBACK");
            } catch (const std::exception&) {
                // The engine already rolled the transaction back.
            }
        }
    } catch (const std::exception& e) {
        r.failure = WriteFailure::DbError;
        r.error = e.what();
    }
    return r;
}

}  // namespace zv::songset
