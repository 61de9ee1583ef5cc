// Any bytes as an old Jet file, opened from memory and walked as zv-mdb-dump
// walks a file: the list of tables, then the rows of each (the first few).
// Never a crash of ours, and whatever libmdb makes of the bytes, the dump
// writes a stream its parser takes: complete, or ended by a failure frame.
// A crash inside libmdb itself stays in the dump's child process in the
// player (its tests kill and refuse such a child); here it stops the run.

#ifdef ZV_NO_LIBMDB

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t*, std::size_t) { return 0; }

#else

#include "platform/legacydb/dump/mdb_dump_walk.h"
#include "platform/legacydb/mdb_stream.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace ld = zv::platform::legacydb;

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "fuzz_mdb_dump: %s\n", what);
    std::abort();
}

struct Parsed {
    std::vector<ld::LegacyTableInfo> listed;
    std::int64_t rows = 0;
    bool complete = false;
    bool failure = false;  // ended by a failure frame
};

// The walk's stream, as the player's parser reads it.
Parsed Walk(MdbHandle* mdb, const char* table) {
    Parsed p;
    std::string stream;
    const int rc = ld::MdbDumpWalk(mdb, table, [&](const std::string& frame) {
        if (frame.size() > ld::kMaxMdbFrame + 5) Fail("a frame above the limit");
        stream += frame;
        return true;
    });
    ld::MdbStreamParser parser({[&](const ld::LegacyTableInfo& t) { p.listed.push_back(t); },
                                [](const ld::LegacyTableInfo&) {},
                                [&](const ld::LegacyRow&) {
                                    ++p.rows;
                                    return true;
                                },
                                [&](const std::string&) { p.failure = true; }});
    parser.feed(stream);
    p.complete = parser.finish();
    if (rc == ld::kMdbDumpOk && !p.complete) Fail("a finished walk wrote a stream the parser refuses");
    if (rc == ld::kMdbDumpFailed && !p.failure) Fail("a failed walk wrote no failure frame");
    if (rc != ld::kMdbDumpOk && rc != ld::kMdbDumpFailed) Fail("a walk with a writer that never fails failed to write");
    return p;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    // The program refuses any other file before libmdb sees it.
    if (!ld::LooksLikeJetHead(bytes)) return 0;
    // libmdb may keep the buffer for the life of the handle.
    std::vector<char> buffer(bytes.begin(), bytes.end());
    MdbHandle* mdb = mdb_open_buffer(buffer.data(), buffer.size(), MDB_NOFLAGS);
    if (!mdb) return 0;
    const Parsed list = Walk(mdb, nullptr);
    mdb_close(mdb);
    if (!list.complete) return 0;
    // Each rows walk runs on a handle of its own, as each is a process of
    // its own in the player.
    for (std::size_t k = 0; k < list.listed.size() && k < 3; ++k) {
        MdbHandle* again = mdb_open_buffer(buffer.data(), buffer.size(), MDB_NOFLAGS);
        if (!again) Fail("the file opened once and then no more");
        Walk(again, list.listed[k].name.c_str());
        mdb_close(again);
    }
    return 0;
}

#endif
