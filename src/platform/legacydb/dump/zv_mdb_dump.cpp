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

#include "platform/legacydb/dump/mdb_dump_walk.h"

#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

namespace ld = zv::platform::legacydb;

bool WriteAll(const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(1, bytes.data() + done, bytes.size() - done);
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

bool LooksLikeJet(const char* path) {
    FILE* f = std::fopen(path, "rb");
    if (!f) return false;
    char head[19] = {};
    const size_t n = std::fread(head, 1, sizeof head, f);
    std::fclose(f);
    return ld::LooksLikeJetHead(std::string_view(head, n));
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
    if (!LooksLikeJet(path)) return ld::MdbDumpUnreadable(WriteAll, "not a Jet database");
    MdbHandle* mdb = mdb_open(path, MDB_NOFLAGS);
    if (!mdb) return ld::MdbDumpUnreadable(WriteAll, "cannot be read");
    const int rc = ld::MdbDumpWalk(mdb, rows ? argv[3] : nullptr, WriteAll);
    mdb_close(mdb);
    return rc;
}
