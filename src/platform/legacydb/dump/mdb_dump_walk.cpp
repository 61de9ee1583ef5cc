/*
 * Turns an opened libmdb handle into a stream of frames, passed one at a time to a write callback.
 * Each walk begins with a start frame. Without a table name it then sends one 'L' frame per user
 * table; with a name it sends one 'T' frame, the rows and an end frame. A finish frame closes a
 * complete stream, while a failure frame takes its place when a table is missing or cannot be
 * read. A callback that returns false ends the walk with its own exit status. Table definitions
 * are freed here, but the handle stays the caller's.
 */
#include "platform/legacydb/dump/mdb_dump_walk.h"

#include "platform/legacydb/mdb_stream.h"

#include <cstdint>
#include <cstdio>
#include <iterator>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace zv::platform::legacydb {

namespace {

// Returns the failure status so a caller can send the reason and leave in one statement. No finish
// frame follows it.
int Fail(const MdbDumpWrite& write, std::string_view reason) {
    write(MdbFailureFrame(reason));
    return kMdbDumpFailed;
}

// The entries belong to the handle's catalog and are not freed here, so they must not be used
// after mdb_close.
std::vector<MdbCatalogEntry*> UserTables(MdbHandle* mdb) {
    std::vector<MdbCatalogEntry*> out;
    if (!mdb_read_catalog(mdb, MDB_TABLE)) return out;
    for (unsigned k = 0; k < mdb->num_catalog; ++k) {
        auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, k));
        if (entry->object_type == MDB_TABLE && !mdb_is_system_table(entry)) out.push_back(entry);
    }
    return out;
}

// The Jet type name of a column, as Access names it. Our own table: libmdb's
// lookup dereferences an empty entry for the codes 0, 0x0D and 0x0E, which a
// damaged file can hold.
std::string TypeName(int code) {
    static const char* const kNames[] = {nullptr,  "Boolean",  "Byte", "Integer", "Long Integer",
                                         "Currency", "Single", "Double", "DateTime", "Binary",
                                         "Text",     "OLE",    "Memo/Hyperlink", nullptr, nullptr,
                                         "Replication ID", "Numeric"};
    // The index is the Jet type code: 4 gives "Long Integer". Codes outside the array and the null
    // slots fall through to the hex form, so 13 gives "Unknown_000d" and 17 gives "Unknown_0011".
    if (code >= 0 && code < static_cast<int>(std::size(kNames)) && kNames[code]) return kNames[code];
    char buf[24];
    std::snprintf(buf, sizeof buf, "Unknown_%04x", static_cast<unsigned>(code) & 0xFFFFu);
    return buf;
}

// Needs the columns loaded, as ReadTable leaves them: it has checked that the list is as long as
// num_cols, which keeps the index below in range. The row count is the stored one, which DumpRows
// replaces with its own.
LegacyTableInfo Describe(MdbTableDef* table) {
    LegacyTableInfo info;
    info.name = table->name;
    for (unsigned c = 0; c < table->num_cols; ++c) {
        auto* col = static_cast<MdbColumn*>(g_ptr_array_index(table->columns, c));
        info.columns.push_back(LegacyColumn{col->name, TypeName(col->col_type)});
    }
    info.rowCount = table->num_rows;
    return info;
}

// Makes a typed value from the text libmdb left in a bound buffer. A length of 0 or less gives
// null, so a cell with empty text arrives as null too.
LegacyValue Convert(const MdbColumn* col, const char* bound, int len) {
    if (len <= 0) return LegacyValue::null();
    const std::string text(bound, static_cast<size_t>(len));
    switch (col->col_type) {
    case MDB_BOOL: return LegacyValue::boolean(text != "0");
    case MDB_BYTE:
    case MDB_INT:
    case MDB_LONGINT: {
        char* end = nullptr;
        const long long v = std::strtoll(text.c_str(), &end, 10);
        // The number must take up the whole text: "12" becomes the integer 12, while "12x" stays
        // text and loses nothing.
        if (end && *end == '\0') return LegacyValue::integer(v);
        return LegacyValue::text(text);
    }
    case MDB_FLOAT:
    case MDB_DOUBLE:
    case MDB_MONEY:
    case MDB_NUMERIC: {
        char* end = nullptr;
        const double v = std::strtod(text.c_str(), &end);
        if (end && *end == '\0') return LegacyValue::real(v);
        return LegacyValue::text(text);
    }
    case MDB_DATETIME: return LegacyValue::date(text);
    case MDB_BINARY: return LegacyValue::bytes(text);
    case MDB_OLE: return LegacyValue::null();  // no table of ours holds one
    default: return LegacyValue::text(text);
    }
}

// A table with its columns, or null after a failure frame. libmdb leaves
// the column list empty when a damaged definition names columns it cannot
// read, while the count still says how many there were, and leaves the page
// map empty when the definition points it at nothing.
MdbTableDef* ReadTable(MdbCatalogEntry* entry, const MdbDumpWrite& write) {
    // On success the caller owns the definition and must release it with mdb_free_tabledef; on
    // failure it is released here.
    MdbTableDef* table = mdb_read_table(entry);
    if (!table) {
        Fail(write, "cannot be read");
        return nullptr;
    }
    const char* failure = nullptr;
    if (!mdb_read_columns(table) || !table->columns || table->columns->len != table->num_cols)
        failure = "cannot be read";
    // Without its page map libmdb's row scan follows a null map.
    else if (!table->usage_map)
        failure = "cannot be read";
    else if (table->num_cols > kMaxMdbColumns)
        failure = "too many columns";
    if (failure) {
        mdb_free_tabledef(table);
        Fail(write, failure);
        return nullptr;
    }
    return table;
}

// Reads the table twice through the same bound buffers, first to count the rows and then to send
// them.
int DumpRows(MdbCatalogEntry* entry, const MdbDumpWrite& write) {
    MdbTableDef* table = ReadTable(entry, write);
    if (!table) return kMdbDumpFailed;
    const unsigned ncols = table->num_cols;
    // libmdb keeps the buffer and length addresses and overwrites both on each fetch, so neither
    // vector may be resized while rows are read. The extra byte leaves room past the bind size.
    std::vector<std::vector<char>> bound(ncols, std::vector<char>(kMdbDumpBindSize + 1));
    std::vector<int> lens(ncols, 0);
    // libmdb numbers bound columns from 1, while the vectors count from 0.
    for (unsigned c = 0; c < ncols; ++c) mdb_bind_column(table, static_cast<int>(c + 1), bound[c].data(), &lens[c]);

    // The stored count can disagree with the rows found; the stream
    // promises the true one, so count first.
    std::int64_t count = 0;
    mdb_rewind_table(table);
    while (mdb_fetch_row(table)) ++count;

    LegacyTableInfo info = Describe(table);
    info.rowCount = count;
    int rc = kMdbDumpOk;
    if (!write(MdbTableFrame('T', info))) rc = kMdbDumpWriteFailed;
    std::int64_t written = 0;
    // The count left the table at its end; without this second rewind no row would be fetched.
    if (rc == kMdbDumpOk) mdb_rewind_table(table);
    // Stopping at count keeps the stream from holding more rows than the table frame promised.
    while (rc == kMdbDumpOk && written < count && mdb_fetch_row(table)) {
        LegacyRow row;
        row.reserve(ncols);
        for (unsigned c = 0; c < ncols; ++c) {
            auto* col = static_cast<MdbColumn*>(g_ptr_array_index(table->columns, c));
            row.push_back(Convert(col, bound[c].data(), lens[c]));
        }
        if (!write(MdbRowFrame(row))) rc = kMdbDumpWriteFailed;
        else ++written;
    }
    mdb_free_tabledef(table);
    if (rc != kMdbDumpOk) return rc;
    // A second pass that comes up short, say 3 rows after counting 5, ends in a failure frame
    // instead of an end frame that contradicts the header.
    if (written != count) return Fail(write, "rows changed while reading");
    if (!write(MdbEndFrame(written)) || !write(MdbFinishFrame())) return kMdbDumpWriteFailed;
    return kMdbDumpOk;
}

}  // namespace

bool LooksLikeJetHead(std::string_view head) {
    // The signature fills bytes 4 to 18, so 19 bytes are the least that can hold it. A shorter
    // head is refused before substr is reached.
    if (head.size() < 19) return false;
    return head.substr(4, 15) == "Standard Jet DB" || head.substr(4, 15) == "Standard ACE DB";
}

int MdbDumpUnreadable(const MdbDumpWrite& write, std::string_view reason) {
    write(MdbStartFrame());
    return Fail(write, reason);
}

int MdbDumpWalk(MdbHandle* mdb, const char* tableName, const MdbDumpWrite& write) {
    // Both settings belong to the handle and must be in place before rows are fetched. The bind
    // size has to match the buffers in DumpRows, and the date format yields the text form that a
    // LegacyValue date holds.
    mdb_set_bind_size(mdb, kMdbDumpBindSize);
    mdb_set_date_fmt(mdb, "%Y-%m-%d %H:%M:%S");
    const auto tables = UserTables(mdb);
    if (!write(MdbStartFrame())) return kMdbDumpWriteFailed;
    if (tableName) {
        MdbCatalogEntry* found = nullptr;
        for (MdbCatalogEntry* entry : tables) {
            // The comparison is exact, including case, so the caller has to pass the name as the
            // catalog spells it.
            if (std::strcmp(entry->object_name, tableName) == 0) found = entry;
        }
        return found ? DumpRows(found, write) : Fail(write, "no such table");
    }
    for (MdbCatalogEntry* entry : tables) {
        MdbTableDef* table = ReadTable(entry, write);
        // One table that cannot be read ends the whole listing; the frames of the tables before it
        // have already gone out.
        if (!table) return kMdbDumpFailed;
        const bool ok = write(MdbTableFrame('L', Describe(table)));
        mdb_free_tabledef(table);
        if (!ok) return kMdbDumpWriteFailed;
    }
    return write(MdbFinishFrame()) ? kMdbDumpOk : kMdbDumpWriteFailed;
}

}  // namespace zv::platform::legacydb
