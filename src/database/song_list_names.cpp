/*
 * Moves the names, flags and order codes of lists 1 to 40 between the SongList table and the
 * arrays of SongListsState, which are indexed by list number. Reading gathers the rows by ID first
 * and then applies all forty, so a list whose row was absent or not reached is treated alike. Both
 * saving procedures go through WriteSongListRows and differ in who supplies the transaction. Reads
 * and saves end with SetFixedListNames, because list 10 lies inside the stored range but has a
 * fixed name.
 */
#include "database/song_list_names.h"

#include "core/app.h"
#include "core/core_state.h"
#include "core/language.h"
#include "database/database_state.h"
#include "database/song_db.h"
#include "database/statements.h"
#include "platform/db/connection.h"
#include "songlists/songlists_state.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include <exception>
#include <filesystem>
#include <stdexcept>

namespace zv::db {

namespace {
constexpr std::uint8_t kOn = 1;
constexpr std::uint8_t kUnset = 0xFF;
}  // namespace

// The length is tested before each byte, so a short or empty blob gives defaults. The bytes 01 FF
// FF decode to stop on, melody off, order 0; a lone 01 leaves the order absent, and ApplyListRow
// then keeps the one in memory.
ListOptions DecodeListOptions(const std::vector<std::uint8_t>& bytes) {
    ListOptions o;
    o.stop = bytes.size() > 0 && bytes[0] == kOn;
    o.melody = bytes.size() > 1 && bytes[1] == kOn;
    if (bytes.size() > 2) o.order = bytes[2] == kUnset ? std::uint8_t{0} : bytes[2];
    return o;
}

// The inverse of DecodeListOptions: stop on, melody off and order 5 give 01 FF 05. The order must
// stay below 255, since FF reads back as 0.
std::array<std::uint8_t, 3> EncodeListOptions(bool stop, bool melody, std::uint8_t order) {
    return {stop ? kOn : kUnset, melody ? kOn : kUnset, order != 0 ? order : kUnset};
}

void ApplyListRow(SongListsState& lists, int list, const std::optional<ListRow>& row) {
    const auto i = static_cast<size_t>(list);
    if (!row) {
        // Mended: an unreadable row used to turn stop and melody on.
        lists.SongListStop[i] = false;
        lists.SongListMelody[i] = false;
        return;
    }
    if (row->name && !row->name->empty()) lists.SongListNames[i] = *row->name;
    // A null options column counts as an empty blob: both flags go off and the order stays, though
    // the row's name is still taken.
    const ListOptions o = DecodeListOptions(row->options.value_or(std::vector<std::uint8_t>{}));
    lists.SongListStop[i] = o.stop;
    lists.SongListMelody[i] = o.melody;
    if (o.order) lists.SongListOrder[i] = *o.order;
}

// Must run after the stored rows are applied, or row 10 would put its own name over the fixed one.
void SetFixedListNames(SongListsState& lists, const LanguageState& lang, bool withDemo) {
    lists.SongListNames[0] = Ui(lang, 224);
    lists.SongListNames[10] = kTempListName;
    lists.SongListNames[41] = Ui(lang, 222);
    // The second folder list shows its own name; the F11 one was a slip.
    lists.SongListNames[42] = Ui(lang, 223);
    lists.SongListNames[43] = Ui(lang, 158);
    if (withDemo) lists.SongListNames[44] = kDemoListName;
}

void ReadSongListNames(SQLite::Database& db, SongListsState& lists, const LanguageState& lang) {
    std::array<std::optional<ListRow>, kStoredListCount + 1> rows;
    try {
        SQLite::Statement q(db, SongDbStatements::kSongLists);
        while (q.executeStep()) {
            const std::int64_t id = q.getColumn(0).getInt64();
            // The ID becomes the array index below, so one outside 1 to 40 has to be dropped here.
            if (id < 1 || id > kStoredListCount) continue;
            ListRow row;
            if (!q.getColumn(1).isNull()) row.name = q.getColumn(1).getString();
            const SQLite::Column opt = q.getColumn(2);
            if (!opt.isNull()) {
                // The pointer belongs to the statement, so the bytes are copied out before the
                // next step.
                const auto* p = static_cast<const std::uint8_t*>(opt.getBlob());
                row.options = std::vector<std::uint8_t>(p, p + opt.getBytes());
            }
            rows[static_cast<size_t>(id)] = std::move(row);
        }
    } catch (const std::exception&) {
        // The rows not reached count as missing: names kept, flags off.
    }
    for (int list = 1; list <= kStoredListCount; ++list) ApplyListRow(lists, list, rows[static_cast<size_t>(list)]);
    SetFixedListNames(lists, lang, true);
}

void WriteSongListRows(SQLite::Database& db, const SongListsState& lists) {
    SQLite::Statement up(db, SongDbStatements::kSaveSongList);
    for (int list = 1; list <= kStoredListCount; ++list) {
        const auto i = static_cast<size_t>(list);
        const std::string name = list == 10 ? std::string(kTempListName) : lists.SongListNames[i];
        const auto opt = EncodeListOptions(lists.SongListStop[i], lists.SongListMelody[i], lists.SongListOrder[i]);
        up.bind(1, name);
        up.bind(2, opt.data(), static_cast<int>(opt.size()));
        up.bind(3, list);
        // Mended: a missing row used to lose its name without a word.
        if (up.exec() != 1) throw std::runtime_error("song list " + std::to_string(list) + " is missing");
        up.reset();
    }
}

std::string WriteSongListNames(SQLite::Database& db, SongListsState& lists, const LanguageState& lang) {
    std::string failure;
    try {
        // Mended: a failure halfway used to leave half the names written.
        SQLite::Transaction t(db);
        WriteSongListRows(db, lists);
        // If an exception skips this line, the transaction's destructor rolls back the rows
        // already updated.
        t.commit();
    } catch (const std::exception& e) {
        // An empty text means success to the caller, so an exception without a message gets one.
        failure = *e.what() ? e.what() : "write failed";
    }
    SetFixedListNames(lists, lang, false);
    return failure;
}

void AddSongListName(App& app) {
    SongDb& songDb = app.db.songDb;
    if (songDb.isBound()) {
        ReadSongListNames(songDb.ui().db(), app.lists, app.core.lang);
        return;
    }
    // Before the start-up binds the library (the menu form loads first) the
    // names come from the file itself, when there is one yet; percDATABASE
    // is not asked, so its box keeps its place in the start-up.
    const std::filesystem::path file =
        std::filesystem::path(app.core.paths.ProgramFolder) / kDatabaseFolderName / kLibraryFileName;
    std::error_code ec;
    if (std::filesystem::is_regular_file(file, ec)) {
        try {
            auto c = platform::db::OpenConnection(file, platform::db::OpenMode::Outside);
            // A null connection or an exception leads on to the defaults below, as a missing file
            // does.
            if (c) {
                ReadSongListNames(c->db(), app.lists, app.core.lang);
                return;
            }
        } catch (const std::exception&) {
        }
    }
    // Every list is treated as a missing row, so names already in memory stay.
    for (int list = 1; list <= kStoredListCount; ++list) ApplyListRow(app.lists, list, std::nullopt);
    SetFixedListNames(app.lists, app.core.lang, true);
}

std::string SaveSongListName(App& app) {
    std::string error;
    const DbResult r = app.db.songDb.write([&app](SQLite::Database& db) { WriteSongListRows(db, app.lists); }, &error);
    SetFixedListNames(app.lists, app.core.lang, false);
    // Any result but Ok must return some text, hence the fallbacks for an empty error.
    if (r == DbResult::Ok) return {};
    if (r == DbResult::Busy) return error.empty() ? "busy" : error;
    return error.empty() ? "write failed" : error;
}

}  // namespace zv::db
