#pragma once
// The mdbtools back end of the legacy reader. libmdb is not hardened against
// malformed files, so it never runs in the player: our dump program
// zv-mdb-dump opens the file read-only in a child process, under limits on
// memory and CPU time, and writes the length-framed stream of mdb_stream.h,
// which this side parses. A child that crashes, hangs, falls silent for
// 30 s, or writes a bad stream is killed and its read fails; the player
// carries on.

#include "platform/legacydb/legacy_table_reader.h"
#include "platform/time/monotonic_clock.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace zv::platform::legacydb {

// How the dump program is started: the program, and arguments that go
// before ours ("list <file>" or "rows <file> <table>").
struct MdbDumpCommand {
    std::string program;
    std::vector<std::string> leadingArgs;
};

struct MdbReaderLimits {
    std::int64_t silenceMs = 30000;               // no byte for this long: killed
    int pollMs = 100;                             // how often silence and cancel are checked
    std::uint64_t addressSpace = 1ull << 30;      // RLIMIT_AS of the child
    std::uint64_t cpuSeconds = 600;               // RLIMIT_CPU of the child
    std::uint64_t maxStreamBytes = 1ull << 30;    // more output than this: refused
    std::size_t maxTables = 4096;
};

// zv-mdb-dump beside the running program.
MdbDumpCommand DefaultMdbDumpCommand();

class MdbLegacyReader : public LegacyTableReader {
public:
    MdbLegacyReader(MdbDumpCommand command, const MonotonicClock& clock, MdbReaderLimits limits = {});

    // mdbtools has no password argument: it is accepted and dropped here.
    bool open(const std::string& path, const std::string& password, std::string* error) override;
    std::vector<LegacyTableInfo> tables() const override { return tables_; }
    bool readRows(const std::string& table, const std::function<bool(const LegacyRow&)>& onRow,
                  std::string* error) override;
    void cancel() override { cancelled_ = true; }

private:
    struct Handlers;
    bool run(const std::vector<std::string>& args, const std::function<bool(const LegacyRow&)>* onRow,
             std::string* error);

    MdbDumpCommand command_;
    const MonotonicClock& clock_;
    MdbReaderLimits limits_;
    std::string path_;
    std::vector<LegacyTableInfo> tables_;
    std::atomic<bool> cancelled_{false};
};

}  // namespace zv::platform::legacydb
