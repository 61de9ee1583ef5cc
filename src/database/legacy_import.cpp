/*
 * Brings the songs and locators of an older database into a new library file and puts that file in
 * place of the current one. RunLegacyImport reads and maps the rows and hands them to a sink;
 * BuildLegacyStaging supplies a sink that writes to a staging file, then checks and syncs it.
 * LegacyImportCommand asks the questions, starts the job and, in Finish, swaps the staging file in
 * or discards it. The command and the job share the cancel flag and the reader. Until the swap,
 * rows are written to the staging file alone.
 */
#include "database/legacy_import.h"

#include "core/language.h"
#include "core/rounding.h"
#include "core/services.h"
#include "database/add_data_row.h"
#include "database/file_commands.h"
#include "platform/db/connection.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <algorithm>
#include <stdexcept>

namespace zv::database {

using platform::legacydb::FindLegacyTable;
using platform::legacydb::LegacyTableInfo;

namespace {

// Thins out progress captions. With a clock, a caption that comes less than kProgressIntervalMs
// after the last one shown is dropped, unless it is forced or the first; without a clock each one
// passes.
class ProgressGate {
public:
    explicit ProgressGate(const LegacyImportProgress& p) : p_(p) {}
    void report(const std::string& caption, bool force) {
        if (!p_.onCaption) return;
        if (p_.clock) {
            const std::int64_t now = p_.clock->NowMs();
            if (!force && shown_ && now - last_ < kProgressIntervalMs) return;
            // Only a shown caption moves the time, so a stream of dropped ones cannot put off the
            // next caption for ever.
            last_ = now;
        }
        shown_ = true;
        p_.onCaption(caption);
    }

private:
    // Held by reference: the progress object must outlive the run.
    const LegacyImportProgress& p_;
    std::int64_t last_ = 0;
    bool shown_ = false;
};

// The state of one import run. The result grows while rows are read and is moved out by finish, so
// finish has to be the last use of it.
struct Run {
    platform::legacydb::LegacyTableReader& reader;
    LegacyImportSink& sink;
    const std::atomic<bool>& cancel;
    ProgressGate gate;
    LegacyImportResult result;
    // Rows handled so far in the table being read. It is raised before onRow is called, so the
    // first row reports as row 1, and it starts again at 0 for the next table.
    std::int64_t n = 0;

    void skip(std::int64_t row, const std::string& reason) {
        // The count covers each skipped row, while the list of reasons stops at
        // kMaxSummaryReasons, so the count can be larger than the list.
        ++result.summary.skipped;
        if (result.summary.reasons.size() < kMaxSummaryReasons) {
            result.summary.reasons.push_back("row " + std::to_string(row) + ": " + reason);
        }
    }
    void note(std::int64_t row, const LegacyMapNote& m) {
        // Notes are for rows that are imported with a remark; skipped rows go through skip
        // instead.
        if (!m.skipped && !m.reason.empty() && result.summary.notes.size() < kMaxSummaryReasons) {
            result.summary.notes.push_back("row " + std::to_string(row) + ": " + m.reason);
        }
    }
    LegacyImportResult finish(LegacyImportStatus status, std::string message) {
        result.status = status;
        result.message = std::move(message);
        return std::move(result);
    }
    // Reads a table; onRow returns false on a sink failure (stored in failure).
    bool read(const std::string& table, const std::function<bool(const platform::legacydb::LegacyRow&)>& onRow,
              std::string* error) {
        n = 0;
        // False may mean a cancel, a failed store or a reader error. The caller tells them apart
        // by testing the cancel flag first, then its own sinkFailed, and only then using the
        // reader's error.
        return reader.readRows(
            table,
            [&](const platform::legacydb::LegacyRow& row) {
                if (cancel) return false;
                ++n;
                return onRow(row);
            },
            error);
    }
};

// Row 3 of 120 gives "3 / 120 : " and then the text.
std::string Caption(std::int64_t n, std::int64_t total, const std::string& what) {
    return std::to_string(n) + " / " + std::to_string(total) + " : " + what;
}

}  // namespace

// Problems found before the first row, such as an unknown kind, a file that does not open or a
// missing table or column, end as Refused. Once rows are being read, a problem ends as Failed. A
// row that cannot be mapped is neither: it is counted as skipped and the run goes on.
LegacyImportResult RunLegacyImport(platform::legacydb::LegacyTableReader& reader, LegacyKind kind,
                                   const std::string& path, const LegacyImportOptions& options,
                                   LegacyImportSink& sink, const LegacyImportProgress& progress,
                                   const std::atomic<bool>& cancel) {
    Run run{reader, sink, cancel, ProgressGate(progress), {}, 0};
    if (kind == LegacyKind::None) return run.finish(LegacyImportStatus::Refused, "not a database of this program");

    std::string error;
    // Only the 4.x files had the built-in password.
    if (!reader.open(path, kind == LegacyKind::V4x ? options.password : std::string(), &error)) {
        // A cancel during the open also makes it fail, so the flag is tested before the file is
        // blamed.
        if (cancel) return run.finish(LegacyImportStatus::Cancelled, {});
        return run.finish(LegacyImportStatus::Refused, "cannot be read");
    }
    // Kept for the whole run, because songs and later the locator table are looked up in this
    // list.
    const auto tables = reader.tables();
    const LegacyTableInfo* songs = FindLegacyTable(tables, kind == LegacyKind::V4x ? "tblSongs" : "Songs");
    if (!songs) return run.finish(LegacyImportStatus::Refused, "not a database of this program");
    const std::int64_t total = songs->rowCount;

    std::string sinkError;
    // The reader learns only that a row callback returned false. This flag records that the sink
    // was the cause, so that sinkError is reported and not the reader's error.
    bool sinkFailed = false;
    auto store = [&](bool ok) {
        if (!ok) sinkFailed = true;
        return ok;
    };
    // The 'File' column for the progress caption of 5.x rows.
    const int fileCol = platform::legacydb::FindLegacyColumn(*songs, "File");

    std::function<bool(const platform::legacydb::LegacyRow&)> onRow;
    Map4xOptions opt4{options.skipProgramsAndVolumes, options.probes};
    V50Columns cols50;
    // These two kinds share one mapping. Columns are located by name before reading, so a missing
    // one refuses the file before a song is stored.
    if (kind == LegacyKind::V50 || kind == LegacyKind::Home5) {
        std::string missing;
        const auto c = FindV50Columns(*songs, &missing);
        if (!c) return run.finish(LegacyImportStatus::Refused, "missing column " + missing);
        cols50 = *c;
    }
    if (kind == LegacyKind::V55) {
        const auto diffs = CheckV55SongColumns(*songs);
        // An empty result refuses the file; differences in a present result become notes and the
        // import continues.
        if (!diffs) return run.finish(LegacyImportStatus::Refused, "missing columns in Songs");
        for (const auto& d : *diffs) run.result.summary.notes.push_back("Songs column " + d);
    }

    auto captionOf = [&](const platform::legacydb::LegacyRow& row, int col) {
        // A column that was not found, or a row shorter than expected, falls back to a default
        // value instead of indexing outside the row.
        const auto& v = col >= 0 && static_cast<size_t>(col) < row.size() ? row[static_cast<size_t>(col)]
                                                                          : platform::legacydb::LegacyValue{};
        // The first and last rows are forced, so the caption starts at 1 and ends at the total
        // however fast the rows come.
        run.gate.report(Caption(run.n, total, v.asText()), run.n == 1 || run.n == total);
    };

    // The switch only chooses the row handler; reading starts at run.read. The handlers capture
    // locals by reference, which is sound because they are not used after this function returns.
    switch (kind) {
    case LegacyKind::V4x:
        onRow = [&](const platform::legacydb::LegacyRow& row) {
            captionOf(row, 3);
            LegacyMapNote note;
            const auto song = Map4xRow(row, opt4, &note);
            if (!song) {
                run.skip(run.n, note.reason);
                // Returning true keeps the reader going after a skipped row; only a failed store
                // stops it.
                return true;
            }
            run.note(run.n, note);
            if (!store(sink.addSong(*song, &sinkError))) return false;
            // Counted after the store succeeded. BuildLegacyStaging passes this number to its
            // check of the finished file.
            ++run.result.summary.songs;
            return true;
        };
        break;
    case LegacyKind::V50:
    case LegacyKind::Home5:
        onRow = [&](const platform::legacydb::LegacyRow& row) {
            captionOf(row, cols50.file);
            LegacyMapNote note;
            const auto song = MapV50Row(row, cols50, &note);
            if (!song) {
                run.skip(run.n, note.reason);
                return true;
            }
            if (!store(sink.addSong(*song, &sinkError))) return false;
            ++run.result.summary.songs;
            return true;
        };
        break;
    case LegacyKind::V55:
        onRow = [&](const platform::legacydb::LegacyRow& row) {
            captionOf(row, fileCol);
            LegacyMapNote note;
            const auto mapped = MapV55SongRow(row, &note);
            if (!mapped) {
                run.skip(run.n, note.reason);
                return true;
            }
            run.note(run.n, note);
            // A 5.5 row keeps its own column names and goes in through insertSong, while the older
            // kinds build a LegacySong for addSong.
            if (!store(sink.insertSong(*mapped, &sinkError))) return false;
            ++run.result.summary.songs;
            return true;
        };
        break;
    case LegacyKind::None: break;
    }

    const bool ok = run.read(songs->name, onRow, &error);
    // Tested even when the read succeeded, so a cancel that arrives after the last row still ends
    // as Cancelled.
    if (cancel) return run.finish(LegacyImportStatus::Cancelled, {});
    if (sinkFailed) return run.finish(LegacyImportStatus::Failed, sinkError);
    if (!ok) return run.finish(LegacyImportStatus::Failed, error);

    // Locators follow the songs, in a second read that restarts the row count. Captions then count
    // against the locator total, and skip reasons carry the word Locatori to tell their row
    // numbers from those of songs.
    if (kind == LegacyKind::V55) {
        // A 5.5 file without locators, or without the table, is complete.
        const LegacyTableInfo* loc = FindLegacyTable(tables, "Locatori");
        if (loc) {
            const auto cols = FindV55LocatorColumns(*loc);
            for (const auto& d : cols.dropped) run.result.summary.notes.push_back("Locatori column dropped: " + d);
            // known[0] is the ID_Song column, and a negative position means the table lacks it.
            // The songs are kept and the locators left out with a note.
            if (cols.known[0].second < 0) {
                run.result.summary.notes.push_back("Locatori has no ID_Song: no locators");
            } else {
                const std::int64_t m = loc->rowCount;
                const int idCol = cols.known[0].second;
                const bool okLoc = run.read(
                    loc->name,
                    [&](const platform::legacydb::LegacyRow& row) {
                        const auto& id = static_cast<size_t>(idCol) < row.size() ? row[static_cast<size_t>(idCol)]
                                                                                : platform::legacydb::LegacyValue{};
                        run.gate.report("Import LOCATORS :" + Caption(run.n, m, id.asText()), run.n == 1 || run.n == m);
                        LegacyMapNote note;
                        const auto mapped = MapV55LocatorRow(row, cols, &note);
                        if (!mapped) {
                            run.skip(run.n, "Locatori " + note.reason);
                            return true;
                        }
                        if (!store(sink.insertLocator(*mapped, &sinkError))) return false;
                        ++run.result.summary.locators;
                        return true;
                    },
                    &error);
                if (cancel) return run.finish(LegacyImportStatus::Cancelled, {});
                if (sinkFailed) return run.finish(LegacyImportStatus::Failed, sinkError);
                if (!okLoc) return run.finish(LegacyImportStatus::Failed, error);
            }
        }
    }
    // Done does not mean that each row was taken: skipped rows are only counted in the summary,
    // and Finish asks about them.
    return run.finish(LegacyImportStatus::Done, {});
}

}  // namespace zv::database

// ---- Into a library file --------------------------------------------------------

namespace zv::database {

// What the sink keeps between rows. The connection is borrowed and must outlive the sink, since
// the inserter and the prepared statements work on it.
struct SqliteLegacySink::Impl {
    explicit Impl(SQLite::Database& d) : db(d), adder(d) {}
    SQLite::Database& db;
    DataRowInserter adder;
    // Prepared from the first song row and reused, so later rows must carry the same columns in
    // the same order; the values are bound by position.
    std::unique_ptr<SQLite::Statement> songInsert;
    // Locator rows name the columns the old table had; one statement per set.
    std::string locatorColumns;
    std::unique_ptr<SQLite::Statement> locatorInsert;
};

SqliteLegacySink::SqliteLegacySink(SQLite::Database& db) : impl_(std::make_unique<Impl>(db)) {}
SqliteLegacySink::~SqliteLegacySink() = default;

// Copies the song into a DataRow and leaves the storing to the shared inserter, unlike insertSong,
// which writes the named columns directly.
bool SqliteLegacySink::addSong(const LegacySong& s, std::string* error) {
    DataRow r;
    r.list = s.list;
    r.title = s.title;
    r.author = s.author;
    r.interpreter = s.interpreter;
    r.file = s.file;
    r.karaoke = s.karaoke;
    r.type = s.type;
    r.tempo = s.tempo;
    r.tempoP = s.tempoP;
    r.mutedChannels = s.chOff;
    r.transpose = s.transpose;
    r.program = s.trackPCG;
    r.bank = s.trackBANK;
    r.volume = s.trackVol;
    r.order = roundHalfEvenTo<int>(s.ordine);
    r.reverb = s.trackRev;
    r.chorus = s.trackCho;
    r.dynamics = s.trackMDL;
    const AddDataRowResult res = impl_->adder.add(r);
    // An inserter that refuses a row without a message still yields a text, so the failure box is
    // not left without a reason.
    if (!res.stored && error) *error = res.error.empty() ? "value cannot be stored" : res.error;
    return res.stored;
}

namespace {

void BindCell(SQLite::Statement& st, int index, const DbCell& c) {
    switch (c.kind) {
    // bind with an index alone binds NULL.
    case DbCell::Kind::Null: st.bind(index); break;
    case DbCell::Kind::Integer: st.bind(index, static_cast<std::int64_t>(c.i)); break;
    case DbCell::Kind::Real: st.bind(index, c.d); break;
    case DbCell::Kind::Text: st.bind(index, c.s); break;
    // A blob needs its size, because its bytes may include NULs.
    case DbCell::Kind::Blob: st.bind(index, c.s.data(), static_cast<int>(c.s.size())); break;
    }
}

// The names come from our constant column lists only, never from the file.
std::string InsertSql(const char* table, const NamedRow& row) {
    // Names and marks grow together, one mark for each cell. Cells a and b for Songs give INSERT
    // INTO Songs (a, b) VALUES (?, ?), the order in which RunInsert binds them.
    std::string cols, marks;
    for (const auto& [name, cell] : row.cells) {
        if (!cols.empty()) {
            cols += ", ";
            marks += ", ";
        }
        cols += name;
        marks += "?";
    }
    return std::string("INSERT INTO ") + table + " (" + cols + ") VALUES (" + marks + ")";
}

bool RunInsert(SQLite::Statement& st, const NamedRow& row, std::string* error) {
    try {
        // A statement that has been run must be reset before it takes new values, and clearing the
        // bindings keeps the last row's values out of this one.
        st.reset();
        st.clearBindings();
        // SQLite numbers its parameters from 1.
        int k = 1;
        for (const auto& [name, cell] : row.cells) BindCell(st, k++, cell);
        st.exec();
        return true;
    } catch (const std::exception& e) {
        if (error) *error = e.what();
        return false;
    }
}

}  // namespace

bool SqliteLegacySink::insertSong(const NamedRow& row, std::string* error) {
    try {
        // Preparing can throw as well, for instance when the table lacks a named column, and is
        // reported like a failed insert.
        if (!impl_->songInsert) impl_->songInsert = std::make_unique<SQLite::Statement>(impl_->db, InsertSql("Songs", row));
    } catch (const std::exception& e) {
        if (error) *error = e.what();
        return false;
    }
    return RunInsert(*impl_->songInsert, row, error);
}

bool SqliteLegacySink::insertLocator(const NamedRow& row, std::string* error) {
    try {
        std::string cols;
        // The joined names serve as the key of the prepared statement: columns A and B give
        // "A,B,". A row with other columns, or the same ones in another order, gets a new
        // statement.
        for (const auto& [name, cell] : row.cells) cols += name + ",";
        if (!impl_->locatorInsert || cols != impl_->locatorColumns) {
            impl_->locatorInsert = std::make_unique<SQLite::Statement>(impl_->db, InsertSql("Locatori", row));
            // Stored after the new statement exists. If preparing throws, the old statement and
            // its key still belong together.
            impl_->locatorColumns = cols;
        }
    } catch (const std::exception& e) {
        if (error) *error = e.what();
        return false;
    }
    return RunInsert(*impl_->locatorInsert, row, error);
}

// Runs an import in one transaction on a connection the caller has already opened. Only Done
// commits; on another status or an exception the transaction's destructor rolls the rows back.
LegacyImportResult ImportIntoStaging(SQLite::Database& staging, platform::legacydb::LegacyTableReader& reader,
                                     LegacyKind kind, const std::string& path, const LegacyImportOptions& options,
                                     const LegacyImportProgress& progress, const std::atomic<bool>& cancel) {
    LegacyImportResult result;
    try {
        SQLite::Transaction tx(staging);
        {
            // The inner block ends the sink, and with it the prepared statements, before the
            // commit.
            SqliteLegacySink sink(staging);
            result = RunLegacyImport(reader, kind, path, options, sink, progress, cancel);
        }
        if (result.status == LegacyImportStatus::Done) tx.commit();
    } catch (const std::exception& e) {
        // Replaces the status already there, so a Done import whose commit throws is reported as
        // Failed.
        result.status = LegacyImportStatus::Failed;
        result.message = e.what();
    }
    return result;
}

namespace {

// Passes every row on and reaches the named point "row n" after the n-th
// stored song, as the other copies into staging do.
class CountingSink : public LegacyImportSink {
public:
    // Both the inner sink and the point callback are held by reference and must outlive this
    // object.
    CountingSink(LegacyImportSink& inner, const DbPointFn& point) : inner_(inner), point_(point) {}
    bool addSong(const LegacySong& song, std::string* error) override { return counted(inner_.addSong(song, error)); }
    bool insertSong(const NamedRow& row, std::string* error) override {
        return counted(inner_.insertSong(row, error));
    }
    // Locators pass through uncounted, as the row points number songs.
    bool insertLocator(const NamedRow& row, std::string* error) override {
        return inner_.insertLocator(row, error);
    }

private:
    bool counted(bool stored) {
        // The number goes up only after a successful store, and only when a callback is set; the
        // first stored song is row 1.
        if (stored && point_) point_(dbpoints::Row(++songs_));
        return stored;
    }
    LegacyImportSink& inner_;
    const DbPointFn& point_;
    long long songs_ = 0;
};

}  // namespace

// Builds a complete library in a staging file: create it empty, fill it in one transaction, check
// it, sync it. The status and message come back in out.import. out.staging is set at the very end,
// so a path in it means a finished file, and an empty one means there is nothing to swap in or
// discard.
LegacyStagingOutcome BuildLegacyStaging(const std::filesystem::path& liveFile, const LibrarySchema& schema,
                                        IDbFileOps& ops, const DbPointFn& point,
                                        const std::function<LegacyImportResult(LegacyImportSink&)>& fill) {
    LegacyStagingOutcome out;
    // Writes the error into out and returns a copy of it. A refusal carries its text in reason,
    // other failures in message.
    auto failed = [&](const DbFileResult& r) {
        out.import.status = LegacyImportStatus::Failed;
        out.import.message = r.refused ? r.reason : r.message;
        out.code = r.code;
        return out;
    };
    const std::filesystem::path staging = NewStagingPath(liveFile, "import");
    // The empty library's own check and flush come before any row: of its
    // points only its creation is this command's.
    const DbPointFn created = [&point](std::string_view p) {
        if (point && p == dbpoints::kStagingCreated) point(p);
    };
    const DbFileResult made = BuildEmptyStaging(liveFile, staging, schema, ops, created);
    if (!made.ok) return failed(made);
    {
        // This block closes the connection before the file is checked and synced, or discarded.
        std::string error;
        auto conn = platform::db::OpenConnection(staging, platform::db::OpenMode::WorkerWrite, &error);
        if (!conn) {
            DiscardStaging(ops, staging);
            return failed(DbFileResult::Failed(1, error));
        }
        try {
            SQLite::Transaction tx(conn->db());
            // The indexes and the search index are built once after the songs, not row by row.
            std::string indexError;
            // Both upkeep callbacks are optional. Their failures are thrown to reach the one
            // handler below, and the transaction is rolled back on the way out.
            if (schema.suspendUpkeep && !schema.suspendUpkeep(conn->db(), &indexError))
                throw std::runtime_error(indexError);
            {
                SqliteLegacySink sink(conn->db());
                CountingSink counting(sink, point);
                // fill runs the import against the counting sink, which may be used only during
                // this call.
                out.import = fill(counting);
            }
            if (out.import.status == LegacyImportStatus::Done) {
                // Upkeep is restored inside the same transaction, so if rebuilding fails the songs
                // are not committed without their indexes.
                if (schema.restoreUpkeep && !schema.restoreUpkeep(conn->db(), 0, &indexError))
                    throw std::runtime_error(indexError);
                tx.commit();
            }
            // Comes after the commit, so that the write-ahead log is folded into the file, which
            // is then checked, synced and swapped as one.
            conn->checkpointTruncate();
        } catch (const std::exception& e) {
            out.import.status = LegacyImportStatus::Failed;
            out.import.message = e.what();
        }
    }
    // A refused, cancelled or failed import keeps its own status and message and only loses its
    // file.
    if (out.import.status != LegacyImportStatus::Done) {
        DiscardStaging(ops, staging);
        return out;
    }
    if (point) point(dbpoints::kFilled);
    // Gets the number of songs the import counted as stored.
    const DbFileResult checked = CheckStaging(staging, schema, out.import.summary.songs);
    std::string error;
    // The sync is tried only when the check passed, so error is filled only in that case.
    if (!checked.ok || !ops.SyncFile(staging, &error)) {
        DiscardStaging(ops, staging);
        const LegacyImportSummary summary = out.import.summary;
        failed(checked.ok ? DbFileResult::Failed(1, error) : checked);
        out.import.summary = summary;
        return out;
    }
    // Both points are reported together, once the check and the sync have succeeded.
    if (point) {
        point(dbpoints::kChecked);
        point(dbpoints::kSynced);
    }
    // From here the caller owns the file and has to swap it in or discard it.
    out.staging = staging.string();
    return out;
}

}  // namespace zv::database

// ---- The command --------------------------------------------------------------

namespace zv::database {

std::vector<FileFilter> LegacyImportFilters() {
    // The first filter fits the file name that ImportaDaZavora47 proposes.
    return {{"Zavora 5.5 Database  (*.zv5pro)", "*.zv5pro"},
            {"Zavora 4.5/4.6/4.7 Database  (*.zv45;*.zv46;*.zv47)", "*.zv45;*.zv46;*.zv47"},
            {"Zavora 5.0.0 Database  (*.zv5pdb)", "*.zv5pdb"},
            {"Zavora Home 5 Database  (*.zv5db)", "*.zv5db"}};
}

LegacyImportCommand::LegacyImportCommand(LegacyImportEnv env, LegacyImportPeers peers)
    : env_(std::move(env)), peers_(std::move(peers)) {}

std::string LegacyImportCommand::Text(int slot) const { return env_.lang ? Ui(*env_.lang, slot) : std::string(); }

void LegacyImportCommand::NothingImported() {
    ShowMessage(*env_.services, Text(128), Text(kUiTextNothingImported), MsgIcon::Information);
}

// Asks whether to import at all and then whether to save a copy first. A No to the second question
// goes on without a copy; it does not stop the import.
void LegacyImportCommand::CmdImportFrom47_Click() {
    if (running_) return;
    if (ShowMessage(*env_.services, Text(128), Text(175), MsgIcon::Question, MsgButtons::YesNo) != MsgAnswer::Yes) {
        return;
    }
    const bool save = ShowMessage(*env_.services, Text(128), Text(172) + "\r\n" + Text(173), MsgIcon::Question,
                                  MsgButtons::YesNo) == MsgAnswer::Yes;
    // The library is not touched before a file is chosen and read: the old
    // program emptied it here, so a Cancel lost it.
    if (save) {
        // The rest is passed as a continuation, so SaveCopy decides when the file dialog opens.
        peers_.SaveCopy([this] { ImportaDaZavora47(); });
    } else {
        ImportaDaZavora47();
    }
}

void LegacyImportCommand::ImportaDaZavora47() {
    FileDialogRequest req;
    req.filters = LegacyImportFilters();
    req.folder = env_.programFolder + "/Database";
    req.fileName = env_.programFolder + "/Database/zv5.zv5pro";
    // Without a dialog service the path stays empty, which is handled like a cancelled dialog.
    const std::string path = env_.services->dialogs ? env_.services->dialogs->OpenFile(req) : std::string();
    if (path.empty()) {
        NothingImported();
        return;
    }
    ImportFile(path);
}

void LegacyImportCommand::ImportFile(const std::string& path) {
    // Tested here as well as in the click, because questions, a copy and a dialog lie between the
    // two, and this method can also be called directly.
    if (running_) return;
    const LegacyKind kind = LegacyKindOfPath(path);
    if (kind == LegacyKind::None) {
        ShowMessage(*env_.services, Text(123), "Not supported file -" + path + "\r\nnot a database of this program",
                    MsgIcon::Critical);
        return;
    }
    LegacyImportOptions opt;
    // Only the 4.x import has program changes and volumes to skip.
    if (kind == LegacyKind::V4x) {
        // The question comes before BeginCommand, so no lock is held while it waits for an answer.
        opt.skipProgramsAndVolumes =
            ShowMessage(*env_.services, Text(126), Text(346), MsgIcon::Question, MsgButtons::YesNo) == MsgAnswer::Yes;
        if (env_.password) opt.password = env_.password();
    }
    opt.probes = env_.probes;
    // Once this succeeds, each way out of Finish must reach EndCommand. A refusal returns with
    // nothing changed.
    if (!peers_.BeginCommand()) return;
    running_ = true;
    // Cleared before the reader is published, so a Cancel that finds this reader is not wiped out.
    cancel_ = false;
    // Shared by the command and the job: Finish can drop the command's hold, and Cancel can reach
    // the reader while the job is using it.
    std::shared_ptr<platform::legacydb::LegacyTableReader> reader(env_.makeReader());
    {
        std::lock_guard<std::mutex> lock(readerMutex_);
        reader_ = reader;
    }
    peers_.LockDatabaseWindow(true);
    peers_.MousePause();

    // The work step fills this and the done step reads it, so the runner must call done after the
    // work has ended. The shared pointer keeps it alive between the two.
    auto outcome = std::make_shared<LegacyStagingOutcome>();
    auto post = peers_.PostProgress;
    const platform::MonotonicClock* clock = env_.clock;
    // Both steps hold a plain this, so the command must outlive the job.
    peers_.RunJob(
        [this, outcome, reader, kind, path, opt, post, clock] {
            // Lives on the job's stack for the whole build, as the progress gate keeps a reference
            // to it.
            LegacyImportProgress progress{clock, post};
            *outcome = peers_.BuildStaging([&](LegacyImportSink& sink) {
                return RunLegacyImport(*reader, kind, path, opt, sink, progress, cancel_);
            });
        },
        [this, outcome, path] { Finish(*outcome, path); });
}

void LegacyImportCommand::Cancel() {
    // Set before the reader is told to stop. When the interrupted read returns, the flag is
    // already there and the run ends as Cancelled, not as Failed.
    cancel_ = true;
    std::lock_guard<std::mutex> lock(readerMutex_);
    // The lock keeps Finish from resetting the pointer between the test and the call; with no
    // import running there is no reader to stop.
    if (reader_) reader_->cancel();
}

std::string LegacyImportCommand::SummaryText(const LegacyImportSummary& s) const {
    auto line = [&](int slot, std::int64_t n) {
        std::string t = Text(slot);
        const auto at = t.find("%1");
        // Only the first %1 is replaced: with 120 songs it becomes 120. A text without the mark is
        // shown without its number.
        if (at != std::string::npos) t.replace(at, 2, std::to_string(n));
        return t;
    };
    std::string text = line(kUiTextImportedSongs, s.songs) + "\r\n" + line(kUiTextImportedLocators, s.locators) +
                       "\r\n" + line(kUiTextSkippedRows, s.skipped);
    // The skip reasons are listed; the notes in the summary are not part of this text.
    for (const auto& r : s.reasons) text += "\r\n" + r;
    return text;
}

// Runs as the job's done step: it releases the reader, unlocks the window and then settles the
// outcome. Each path calls end once and leaves no staging file behind unless it goes on to the
// swap.
void LegacyImportCommand::Finish(const LegacyStagingOutcome& outcome, const std::string& path) {
    {
        std::lock_guard<std::mutex> lock(readerMutex_);
        reader_.reset();
    }
    peers_.LockDatabaseWindow(false);
    peers_.MouseReady();
    auto end = [this] {
        running_ = false;
        peers_.EndCommand();
    };
    auto discard = [&] {
        // BuildLegacyStaging already removes its file when it fails, so the path is usually empty
        // for those outcomes.
        if (!outcome.staging.empty()) peers_.Discard(outcome.staging);
    };
    const LegacyImportResult& r = outcome.import;
    switch (r.status) {
    case LegacyImportStatus::Refused:
        discard();
        // Ending the command before the box opens means it is no longer marked as running while
        // the box waits.
        end();
        ShowMessage(*env_.services, Text(123), "Not supported file -" + path + "\r\n" + r.message, MsgIcon::Critical);
        return;
    case LegacyImportStatus::Cancelled:
        discard();
        end();
        NothingImported();
        return;
    case LegacyImportStatus::Failed:
        discard();
        end();
        ShowMessage(*env_.services, Text(123), "Failed - Error #" + std::to_string(outcome.code) + "\r\n" + r.message,
                    MsgIcon::Critical);
        return;
    case LegacyImportStatus::Done: break;
    }
    // Done without a file leaves nothing to swap in, so it is shown as a failure.
    if (outcome.staging.empty()) {
        end();
        ShowMessage(*env_.services, Text(123), "Failed - Error #" + std::to_string(outcome.code) + "\r\n" + r.message,
                    MsgIcon::Critical);
        return;
    }
    const std::string summary = SummaryText(r.summary);
    // With no skipped rows the summary is only shown and the swap follows without a question. The
    // command stays open during either box, so no second import can start before the swap.
    if (r.summary.skipped > 0) {
        // Rows were left out: the performer decides whether this library
        // still replaces the current one.
        if (ShowMessage(*env_.services, Text(126), summary + "\r\n\r\n" + Text(kUiTextReplaceWithImport),
                        MsgIcon::Question, MsgButtons::YesNo) != MsgAnswer::Yes) {
            discard();
            end();
            return;
        }
    } else {
        ShowMessage(*env_.services, Text(128), summary, MsgIcon::Information);
    }
    std::string error;
    // The swap happens before end, inside the span that BeginCommand opened.
    const bool swapped = peers_.SwapIn(outcome.staging, &error);
    end();
    if (!swapped) {
        ShowMessage(*env_.services, Text(123), "Failed - Error #" + std::to_string(outcome.code) + "\r\n" + error,
                    MsgIcon::Critical);
    }
}

// Connects the import command to the file commands, so that it uses their locks, runner, progress
// caption and swap.
LegacyImportPeers LegacyImportPeersOn(std::shared_ptr<FileCommands> commands) {
    // The functions below hold this plain pointer, except BeginCommand, whose captured shared_ptr
    // keeps the object alive for all of them. Replacing or dropping BeginCommand alone would leave
    // the others without an owner.
    FileCommands* c = commands.get();
    LegacyImportPeers p;
    p.BeginCommand = [commands] { return commands->BeginReplacement(); };
    p.EndCommand = [c] { c->EndReplacement(); };
    p.SaveCopy = [c](std::function<void()> then) { c->salvaDB(std::move(then)); };
    p.LockDatabaseWindow = [c](bool locked) { c->hooks().LockDatabaseWindow(locked); };
    p.MousePause = [c] { c->hooks().MousePause(); };
    p.MouseReady = [c] { c->hooks().MouseReady(); };
    // The caption function is fetched once here and reused for each progress text.
    p.PostProgress = [caption = c->ProgressCaption()](const std::string& text) { caption(text, false); };
    p.BuildStaging = [c](const std::function<LegacyImportResult(LegacyImportSink&)>& fill) {
        // Read when the build starts, not when the peers are made, so it uses the main file and
        // schema in force at that moment.
        const FileCommandsEnv& env = c->env();
        return BuildLegacyStaging(env.mainFile, env.schema, *env.ops, env.point, fill);
    };
    p.SwapIn = [c](const std::string& staging, std::string* error) {
        const DbFileResult r = c->SwapInReplacement(staging);
        if (!r.ok && error) *error = r.message;
        return r.ok;
    };
    p.Discard = [c](const std::string& staging) { DiscardStaging(*c->env().ops, staging); };
    p.RunJob = [c](std::function<void()> work, std::function<void()> done) {
        c->env().runner(std::move(work), std::move(done));
    };
    return p;
}

}  // namespace zv::database
