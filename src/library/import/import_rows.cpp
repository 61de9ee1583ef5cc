/*
 * Turns checked files and YouTube items into Songs rows and writes a batch of them in one
 * transaction. The row builders shorten texts and decide which optional columns are filled; that
 * choice, as four bits, selects the INSERT text. The parameters are positional, so the binding
 * code in InsertImportRows must follow the column order of InsertText exactly. The connection's
 * triggers are off while the rows go in and on again before the songs are folded and the caller's
 * hook runs.
 */
#include "library/import/import_rows.h"

#include "core/helpers.h"
#include "database/schema.h"
#include "library/import/import_job.h"
#include "songsettings/songs_cell_codec.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Statement.h>
#include <sqlite3.h>

#include <array>
#include <memory>
#include <optional>

namespace zv::library {

namespace {

// The length of the UTF-8 sequence that starts with byte c (1 for a stray
// continuation byte, so a cut never loops).
std::size_t SeqLen(unsigned char c) {
    if (c < 0xC0) return 1;
    if (c < 0xE0) return 2;
    if (c < 0xF0) return 3;
    return 4;
}

// A sequence broken off at the end of the text still counts as one, because the step may pass the
// end and simply ends the loop. CutCodePoints steps the same way, so both agree on malformed text
// too.
std::size_t CountCodePoints(std::string_view s) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < s.size(); i += SeqLen(static_cast<unsigned char>(s[i]))) ++n;
    return n;
}

// One bit for each optional column. Combined they give 0 to 15, the index into the 16 statement
// slots of InsertImportRows, so another bit would need a larger array there.
constexpr unsigned kAuthor = 1, kTempo = 2, kChOff = 4, kExtra1 = 8;

// Presence counts, not content: an author set to "" still sets its bit and gets written. A row
// with author and chOff gives 1 + 4 = 5. tempoP needs no bit because its column is always listed.
unsigned VariantOf(const ImportRow& r) {
    return (r.author ? kAuthor : 0) | (r.tempo ? kTempo : 0) | (r.chOff ? kChOff : 0) | (r.extra1 ? kExtra1 : 0);
}

std::string InsertText(unsigned variant) {
    std::string cols = "Songlist, Title, Interpreter";
    if (variant & kAuthor) cols += ", Author";
    cols += ", File, Type, Karaoke";
    if (variant & kTempo) cols += ", Tempo";
    if (variant & kChOff) cols += ", ChOff";
    cols += ", TempoP";
    if (variant & kExtra1) cols += ", Extra1";
    // One more column than commas. Variant 0 names seven columns with six commas, so it gets seven
    // question marks.
    std::size_t count = 1;
    for (char c : cols)
        if (c == ',') ++count;
    std::string values;
    for (std::size_t i = 0; i < count; ++i) values += i ? ", ?" : "?";
    return "INSERT INTO Songs (" + cols + ") VALUES (" + values + ")";
}

}  // namespace

std::string Trim(std::string_view s) {
    std::size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r' || s[b] == '\n')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r' || s[e - 1] == '\n')) --e;
    return std::string(s.substr(b, e - b));
}

bool HasControlCharacters(std::string_view s) {
    for (std::size_t i = 0; i < s.size(); ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x20 || c == 0x7F) return true;
        // C1 controls U+0080..U+009F are C2 80..C2 9F in UTF-8.
        if (c == 0xC2 && i + 1 < s.size()) {
            const auto d = static_cast<unsigned char>(s[i + 1]);
            if (d >= 0x80 && d <= 0x9F) return true;
        }
    }
    return false;
}

std::string CutCodePoints(std::string_view s, std::size_t n) {
    std::size_t i = 0, count = 0;
    while (i < s.size() && count < n) {
        i += SeqLen(static_cast<unsigned char>(s[i]));
        ++count;
    }
    // The last step can pass the end when the text stops inside a sequence, so the length is
    // clamped.
    return std::string(s.substr(0, std::min(i, s.size())));
}

std::string DropLastCodePoints(std::string_view s, std::size_t n) {
    const std::size_t total = CountCodePoints(s);
    // The difference is taken only when total is larger than n, since both are unsigned and would
    // wrap.
    return total <= n ? std::string() : CutCodePoints(s, total - n);
}

ImportRow BuildFileRow(const ImportRequest& req, const CheckedFile& cf, const std::string& stored,
                       const std::string& name, const std::string* videoRef, const std::string& ytbKey) {
    const FileCheckResult& r = cf.result;
    ImportRow row;
    row.songlist = req.targetList;
    const std::string& type = r[kFileCheckType];
    row.file = videoRef ? *videoRef : stored;
    std::string title = r[1];
    // Four code points are the dot and a three-letter extension: "Song.mid" becomes "Song". A name
    // of four or fewer leaves the title empty.
    if (title.empty() || req.nameAsTitle) title = DropLastCodePoints(name, 4);
    row.title = CutCodePoints(title, kImportTextLimit);
    if (req.singerFromFolder)
        row.interpreter = CutCodePoints(ParentFolderName(stored), kImportTextLimit);
    else
        row.interpreter = CutCodePoints(r[2], kImportTextLimit);
    row.karaoke = r[kFileCheckKaraoke];
    // stoll reads leading digits, so "120.5" gives 120; text without a number or out of range
    // throws and leaves the tempo empty. Copying to tempoP after the catch keeps the two fields
    // either both set or both empty.
    if (!r[4].empty()) {
        try {
            row.tempo = std::stoll(r[4]);
        } catch (...) {
            row.tempo.reset();
        }
        row.tempoP = row.tempo;
    }
    if (!r[5].empty()) row.author = CutCodePoints(r[5], kImportTextLimit);
    row.type = type;
    if (type == "MID" || type == "KAR") {
        row.chOff = req.muteList;
        row.extra1 = songset::EncodeExtra1(cf.key);
    } else if (type == "YTB" && !ytbKey.empty()) {
        row.extra1 = songset::EncodeExtra1(ytbKey);
    }
    return row;
}

ImportRow BuildYouTubeRow(int targetList, const std::string& reference, const YouTubeItem& item) {
    ImportRow row;
    row.songlist = targetList;
    row.file = CutCodePoints(reference, kImportTextLimit);
    row.title = CutCodePoints(item.title, kImportTextLimit);
    row.author = item.author;
    row.karaoke = "Y";
    // Set but empty: ChOff is then written as empty text instead of keeping the table's default.
    row.chOff = std::string();
    row.interpreter = item.artist;
    row.extra1 = songset::EncodeExtra1(item.key);
    row.type = "YTB";
    return row;
}

std::int64_t InsertFolderFile(SQLite::Database& db, int targetList, const std::string& reference,
                              const std::string& title, const std::string& artist, const std::string& author,
                              const std::string& key, std::string* error) {
    const YouTubeItem item{reference, title, artist, author, key};
    std::vector<std::int64_t> ids;
    // Runs with the default arguments, so the song is folded at once and no hook is called. 0
    // stands for failure, with the message left in error by InsertImportRows.
    if (!InsertImportRows(db, {BuildYouTubeRow(targetList, reference, item)}, ids, error) || ids.empty()) return 0;
    return ids[0];
}

void CopysString(std::vector<std::string>& importPathList, const std::string& path) { importPathList = {path}; }

std::string InsertStatementText(const ImportRow& row) { return InsertText(VariantOf(row)); }

namespace {

// The connection's own triggers off for as long as it lives (statements
// prepared meanwhile carry none); temporary triggers still run.
class TriggersOff {
public:
    explicit TriggersOff(SQLite::Database& db) : db_(db.getHandle()) {
        sqlite3_db_config(db_, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
    }
    // Switches triggers on whatever their state was before, so two of these must not overlap on
    // one connection: the first to end would switch them on for the other.
    ~TriggersOff() { sqlite3_db_config(db_, SQLITE_DBCONFIG_ENABLE_TRIGGER, 1, nullptr); }
    // A copy's destructor would switch the triggers on too early.
    TriggersOff(const TriggersOff&) = delete;
    TriggersOff& operator=(const TriggersOff&) = delete;

private:
    sqlite3* db_;
};

}  // namespace

bool InsertImportRows(SQLite::Database& db, const std::vector<ImportRow>& rows, std::vector<std::int64_t>& ids,
                      std::string* error, const std::function<void()>& beforeCommit, bool fold) {
    ids.clear();
    bool begun = false;
    try {
        db.exec("BEGIN IMMEDIATE");
        // Set only once BEGIN has succeeded, so the catch block never rolls back a transaction
        // that this call did not open.
        begun = true;
        // The songs go in without the search triggers; one statement then
        // folds the chunk's songs, and the trigram tables take them in that
        // one statement. Row by row, each song's insert made a segment of
        // its own in both trigram tables, most of a chunk's write time. The
        // write lock is ours, so every song above the first ID is this
        // chunk's.
        std::optional<TriggersOff> off(std::in_place, db);
        std::array<std::unique_ptr<SQLite::Statement>, 16> inserts;
        SQLite::Statement ordine(db, kSetOrdineText);
        for (const ImportRow& r : rows) {
            const unsigned v = VariantOf(r);
            // Each variant is prepared on first use and then reused for the rest of the rows. This
            // must happen while off is alive, or the statement would carry the triggers.
            if (!inserts[v]) inserts[v] = std::make_unique<SQLite::Statement>(db, InsertText(v));
            SQLite::Statement& st = *inserts[v];
            // k advances only for columns that this variant lists, so each condition below has to
            // match the one in InsertText.
            int k = 1;
            st.bind(k++, r.songlist);
            st.bind(k++, r.title);
            st.bind(k++, r.interpreter);
            if (r.author) st.bind(k++, *r.author);
            st.bind(k++, r.file);
            st.bind(k++, r.type);
            st.bind(k++, r.karaoke);
            if (r.tempo) st.bind(k++, static_cast<int64_t>(*r.tempo));
            if (r.chOff) st.bind(k++, *r.chOff);
            // TempoP is in every variant, so a missing value must still take up its parameter;
            // bind with only an index binds NULL.
            if (r.tempoP)
                st.bind(k++, static_cast<int64_t>(*r.tempoP));
            else
                st.bind(k++);
            // Pointer and size bind a blob, so the bytes are stored as they are.
            if (r.extra1) st.bind(k++, r.extra1->data(), static_cast<int>(r.extra1->size()));
            st.exec();
            st.reset();
            const std::int64_t id = db.getLastInsertRowid();
            ordine.bind(1, static_cast<int64_t>(id));
            ordine.exec();
            ordine.reset();
            ids.push_back(id);
        }
        for (auto& st : inserts) st.reset();
        off.reset();
        // With 501 as the first new ID the call gets 500. Without rows there is no first ID to
        // pass.
        if (fold && !ids.empty()) FillSongFolds(db, ids.front() - 1);
        // Still inside the transaction: a standard exception thrown by the hook undoes the songs
        // as well.
        if (beforeCommit) beforeCommit();
        db.exec("COMMIT");
        return true;
    } catch (const std::exception& e) {
        if (error) *error = e.what();
        if (begun) {
            // SQLite may already have rolled back by itself after some errors, and ROLLBACK then
            // fails. That is swallowed so the first message stays the one reported.
            try {
                db.exec("ROLLBACK");
            } catch (...) {
            }
        }
        // These IDs belonged to rows that were rolled back.
        ids.clear();
        return false;
    }
}

}  // namespace zv::library
