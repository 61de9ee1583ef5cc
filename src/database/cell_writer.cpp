/*
 * Writes single cells and mute lists of the song library and reads a grid row back. An edit goes
 * from grid column to table column, then from typed text to a database value, and then into an
 * UPDATE by song id. Writes run as callbacks handed to the library's write call, whose Ok, Busy or
 * Failed answer becomes the result the caller can show; the row read uses the library's ui
 * connection instead.
 */
#include "database/cell_writer.h"

#include "core/app.h"
#include "core/core_state.h"
#include "core/language.h"
#include "core/services.h"
#include "database/database_state.h"
#include "database/number_readers.h"
#include "database/song_db.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <sqlite3.h>

#include <cmath>
#include <stdexcept>

namespace zv::db {

namespace {

// The project's slots of these texts.
constexpr int kNotSavedSlot = 1040;
constexpr int kSongGoneSlot = 1041;
constexpr int kBusySlot = 960;

CellWriteResult Refused(std::string reason) { return {CellWriteOutcome::Refused, std::move(reason)}; }

std::string BusyReason(App& app) { return Ui(app.core.lang, kBusySlot); }

}  // namespace

// Grid columns without a case here, such as 7, give nullopt and so have no table column to write
// to.
std::optional<SongsColumn> GridWriteColumn(int gridCol) {
    switch (gridCol) {
    case 2: return SongsColumn::Songlist;
    case 3: return SongsColumn::Title;
    case 4: return SongsColumn::Interpreter;
    case 5: return SongsColumn::Author;
    case 6: return SongsColumn::File;
    case 8: return SongsColumn::Karaoke;
    case 9: return SongsColumn::Tempo;
    case 10: return SongsColumn::ChOff;
    case 11: return SongsColumn::TempoP;
    case 12: return SongsColumn::Transpose;
    case 13: return SongsColumn::Volume;
    case 14: return SongsColumn::Media;
    case 15: return SongsColumn::TextFile;
    case 16: return SongsColumn::Ordine;
    case 17: return SongsColumn::Extra1;
    default: return std::nullopt;
    }
}

bool IsNumberColumn(SongsColumn c) {
    switch (c) {
    case SongsColumn::Songlist:
    case SongsColumn::Tempo:
    case SongsColumn::TempoP:
    case SongsColumn::Transpose:
    case SongsColumn::Volume:
    case SongsColumn::Ordine:
        return true;
    default:
        return false;
    }
}

// In a number column blank text becomes null, while in a text column it is stored as typed, even
// when empty. On nullopt nothing may be written, and reason, when given, says why.
std::optional<DbValue> CellValueFromText(SongsColumn c, std::string_view text, std::string* reason) {
    if (c == SongsColumn::Extra1) {
        if (reason) *reason = "the key is written as bytes";
        return std::nullopt;
    }
    if (!IsNumberColumn(c)) return DbValue(std::string(text));
    bool blank = true;
    for (char ch : text)
        if (ch != ' ' && ch != '\t') blank = false;
    if (blank) return DbValue(std::monostate{});
    const auto n = WholeTextNumber(text);
    if (!n) {
        if (reason) *reason = "\"" + std::string(text.substr(0, 64)) + "\" is not a number";
        return std::nullopt;
    }
    const double v = *n;
    // A whole value is stored as an integer and others as a real: 120 becomes the integer 120, 1.5
    // stays 1.5. The bound of 9.0e18 lies below the 64-bit limit of about 9.22e18, so the cast
    // cannot overflow.
    if (std::trunc(v) == v && std::fabs(v) < 9.0e18) return DbValue(static_cast<std::int64_t>(v));
    return DbValue(v);
}

CellWriteResult WriteCell(App& app, std::int64_t id, SongsColumn column, const DbValue& value) {
    SongDb& songDb = app.db.songDb;
    if (!songDb.isBound()) return Refused("the song library is not open");
    int changed = 0;
    std::string error;
    const DbResult r = songDb.write(
        [&](SQLite::Database& db) {
            SQLite::Statement q(db, SongDbStatements::UpdateCell(column));
            // The order of the values must match the statement's parameters: the new value first,
            // then the id.
            BindValues(q, {value, DbValue(id)});
            changed = q.exec();
        },
        &error);
    if (r == DbResult::Busy) return Refused(BusyReason(app));
    if (r == DbResult::Failed) return Refused(error);
    // SQLite counts a matched row as changed even when the value is the same, so 0 means that no
    // row has this id.
    if (changed == 0) return {CellWriteOutcome::Missing, {}};
    return {};
}

void ShowCellWriteFailure(App& app, const CellWriteResult& r) {
    if (r.ok()) return;
    // A missing song has its own text; other failures show the general one, with the reason on a
    // new line when there is one.
    const std::string text = r.outcome == CellWriteOutcome::Missing
                                 ? Ui(app.core.lang, kSongGoneSlot)
                                 : Ui(app.core.lang, kNotSavedSlot) + (r.reason.empty() ? "" : "\r\n" + r.reason);
    ShowMessage(app.core.services, Ui(app.core.lang, 123), text, MsgIcon::Critical);
}

// A closed library, an unknown id and a database error all give nullopt, so the caller cannot tell
// them apart.
std::optional<std::vector<DbValue>> ReadGridRow(App& app, std::int64_t id) {
    SongDb& songDb = app.db.songDb;
    if (!songDb.isBound()) return std::nullopt;
    try {
        SQLite::Statement q(songDb.ui().db(), SongDbStatements::kPage);
        // The query takes its ids as bracketed text, so song 42 is asked for as "[42]".
        q.bind(1, "[" + std::to_string(id) + "]");
        if (!q.executeStep()) return std::nullopt;
        std::vector<DbValue> row;
        row.reserve(kGridColumnCount);
        for (int i = 0; i < kGridColumnCount; ++i) row.push_back(ColumnValue(q, i));
        return row;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

namespace {

// A mute list written inside one write transaction of the library: not open,
// busy or failed counts every row as not changed, with the reason.
template <class Writes>
MuteWriteResult WriteMuteLists(App& app, std::size_t rows, Writes writes) {
    MuteWriteResult out;
    SongDb& songDb = app.db.songDb;
    if (!songDb.isBound()) {
        out.failed = true;
        out.reason = "the song library is not open";
        return out;
    }
    std::string error;
    const DbResult r = songDb.write([&](SQLite::Database& db) { writes(db, out); }, &error);
    if (r != DbResult::Ok) {
        out.failed = true;
        // Assigned, not added: if 2 of 10 rows were already counted when the write as a whole
        // failed, the result is 10, not 12.
        out.notChanged = static_cast<int>(rows);
        out.reason = r == DbResult::Busy ? BusyReason(app) : error;
    }
    return out;
}

}  // namespace

MuteWriteResult WriteMuteToEachRow(App& app, const std::vector<std::int64_t>& ids, const std::string& list) {
    return WriteMuteLists(app, ids.size(), [&](SQLite::Database& db, MuteWriteResult& out) {
        SQLite::Statement q(db, SongDbStatements::UpdateCell(SongsColumn::ChOff));
        for (std::int64_t id : ids) {
            // tryReset returns the previous row's error code where reset would throw it, which
            // would count that failure against this row as well.
            try {
                // A failed row leaves its error on the statement; the
                // next row starts clean.
                q.tryReset();
                q.clearBindings();
                BindValues(q, {DbValue(list), DbValue(id)});
                // An id without a row raises no error, so it is counted here by the 0 changed
                // rows.
                if (q.exec() == 0) ++out.notChanged;
            } catch (const SQLite::Exception&) {
                ++out.notChanged;
                // A failure that ended the transaction must not let the
                // rest run outside it.
                if (sqlite3_get_autocommit(db.getHandle())) throw;
            }
        }
    });
}

// Hands over the ids first and then runs a single statement for them all, both on the same
// connection inside one write. Rows are not checked one by one, so notChanged is raised only when
// the write as a whole is busy or fails.
MuteWriteResult WriteMuteToSelection(App& app, const std::vector<std::int64_t>& ids, const std::string& list) {
    return WriteMuteLists(app, ids.size(), [&](SQLite::Database& db, MuteWriteResult&) {
        FillSelection(db, ids);
        SQLite::Statement q(db, SongDbStatements::kMuteSelectedMidi);
        q.bind(1, list);
        q.exec();
    });
}

}  // namespace zv::db
