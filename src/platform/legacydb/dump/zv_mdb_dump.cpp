// zv-mdb-dump: reads an old Jet database with libmdb and writes its tables
// to standard output as the length-framed stream of mdb_stream.h.
//
//   zv-mdb-dump list <file>          every user table: name, columns, row count
//   zv-mdb-dump rows <file> <table>  that table's rows
//
// The player starts it as a child process under memory and CPU limits, so a
// file that makes libmdb crash or loop costs only this process. The file is
// opened read-only. Exit status 0 after a complete stream; otherwise the
// stream ends with a failure frame where one could be written.

#include "platform/legacydb/mdb_stream.h"

#include <mdbtools.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using zv::platform::legacydb::LegacyColumn;
using zv::platform::legacydb::LegacyRow;
using zv::platform::legacydb::LegacyTableInfo;
using zv::platform::legacydb::LegacyValue;
namespace ld = zv::platform::legacydb;

constexpr size_t kBindSize = 64 * 1024;  // a memo cell up to 64 KiB

bool WriteAll(const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(1, bytes.data() + done, bytes.size() - done);
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

int Fail(const std::string& reason) {
    WriteAll(ld::MdbFailureFrame(reason));
    return 2;
}

// libmdb takes any file; the signature tells a Jet (or ACE) file first.
bool LooksLikeJet(const char* path) {
    FILE* f = std::fopen(path, "rb");
    if (!f) return false;
    char head[19] = {};
    const size_t n = std::fread(head, 1, sizeof head, f);
    std::fclose(f);
    if (n < sizeof head) return false;
    return std::memcmp(head + 4, "Standard Jet DB", 15) == 0 || std::memcmp(head + 4, "Standard ACE DB", 15) == 0;
}

std::vector<MdbCatalogEntry*> UserTables(MdbHandle* mdb) {
    std::vector<MdbCatalogEntry*> out;
    if (!mdb_read_catalog(mdb, MDB_TABLE)) return out;
    for (unsigned k = 0; k < mdb->num_catalog; ++k) {
        auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, k));
        if (entry->object_type == MDB_TABLE && !mdb_is_system_table(entry)) out.push_back(entry);
    }
    return out;
}

LegacyTableInfo Describe(MdbTableDef* table) {
    LegacyTableInfo info;
    info.name = table->name;
    for (unsigned c = 0; c < table->num_cols; ++c) {
        auto* col = static_cast<MdbColumn*>(g_ptr_array_index(table->columns, c));
        info.columns.push_back(LegacyColumn{col->name, mdb_get_colbacktype_string(col)});
    }
    info.rowCount = table->num_rows;
    return info;
}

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

int DumpRows(MdbCatalogEntry* entry) {
    MdbTableDef* table = mdb_read_table(entry);
    if (!table) return Fail("cannot be read");
    mdb_read_columns(table);
    const unsigned ncols = table->num_cols;
    if (ncols > ld::kMaxMdbColumns) return Fail("too many columns");
    std::vector<std::vector<char>> bound(ncols, std::vector<char>(kBindSize + 1));
    std::vector<int> lens(ncols, 0);
    for (unsigned c = 0; c < ncols; ++c) mdb_bind_column(table, static_cast<int>(c + 1), bound[c].data(), &lens[c]);

    // The stored count can disagree with the rows found; the stream
    // promises the true one, so count first.
    std::int64_t count = 0;
    mdb_rewind_table(table);
    while (mdb_fetch_row(table)) ++count;

    LegacyTableInfo info = Describe(table);
    info.rowCount = count;
    if (!WriteAll(ld::MdbTableFrame('T', info))) return 3;
    mdb_rewind_table(table);
    std::int64_t written = 0;
    while (written < count && mdb_fetch_row(table)) {
        LegacyRow row;
        row.reserve(ncols);
        for (unsigned c = 0; c < ncols; ++c) {
            auto* col = static_cast<MdbColumn*>(g_ptr_array_index(table->columns, c));
            row.push_back(Convert(col, bound[c].data(), lens[c]));
        }
        if (!WriteAll(ld::MdbRowFrame(row))) return 3;
        ++written;
    }
    mdb_free_tabledef(table);
    if (written != count) return Fail("rows changed while reading");
    if (!WriteAll(ld::MdbEndFrame(written)) || !WriteAll(ld::MdbFinishFrame())) return 3;
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: zv-mdb-dump list <file> | rows <file> <table>\n");
        return 64;
    }
    const std::string mode = argv[1];
    const char* path = argv[2];
    const bool list = mode == "list" && argc == 3;
    const bool rows = mode == "rows" && argc == 4;
    if (!list && !rows) return 64;
    if (!LooksLikeJet(path)) {
        WriteAll(ld::MdbStartFrame());
        return Fail("not a Jet database");
    }
    MdbHandle* mdb = mdb_open(path, MDB_NOFLAGS);
    if (!mdb) {
        WriteAll(ld::MdbStartFrame());
        return Fail("cannot be read");
    }
    mdb_set_bind_size(mdb, kBindSize);
    mdb_set_date_fmt(mdb, "%Y-%m-%d %H:%M:%S");
    const auto tables = UserTables(mdb);
    int rc = 0;
    if (list) {
        if (!WriteAll(ld::MdbStartFrame())) return 3;
        for (MdbCatalogEntry* entry : tables) {
            MdbTableDef* table = mdb_read_table(entry);
            if (!table) {
                rc = Fail("cannot be read");
                break;
            }
            mdb_read_columns(table);
            if (table->num_cols > ld::kMaxMdbColumns) {
                rc = Fail("too many columns");
                break;
            }
            const bool ok = WriteAll(ld::MdbTableFrame('L', Describe(table)));
            mdb_free_tabledef(table);
            if (!ok) return 3;
        }
        if (rc == 0 && !WriteAll(ld::MdbFinishFrame())) return 3;
    } else {
        if (!WriteAll(ld::MdbStartFrame())) return 3;
        MdbCatalogEntry* found = nullptr;
        for (MdbCatalogEntry* entry : tables) {
            if (std::strcmp(entry->object_name, argv[3]) == 0) found = entry;
        }
        if (!found) {
            rc = Fail("no such table");
        } else {
            rc = DumpRows(found);
        }
    }
    mdb_close(mdb);
    return rc;
}
