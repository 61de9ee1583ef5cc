// The mdbtools back end: the child process, its environment and limits, and
// every way it can go wrong (crash, silence, garbage, too much output).
// Stand-in dump programs are shell scripts that play generated streams; the
// real zv-mdb-dump runs on files that are not Jet databases, and on the
// project's own Jet files when there are any.

#include "platform/legacydb/mdb_legacy_reader.h"
#include "platform/legacydb/mdb_stream.h"

#include "zv_paths.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace zv::platform::legacydb {
namespace legacydb_reader_test {

namespace fs = std::filesystem;

// Time moves a fixed step at every reading, so a silent child is declared
// dead after a few real polls; a hook can act at a given reading.
class SteppingClock : public MonotonicClock {
public:
    explicit SteppingClock(std::int64_t step) : step_(step) {}
    std::int64_t NowMs() const override {
        const std::int64_t n = reads_++;
        if (onRead) onRead(n);
        return now_ += step_;
    }
    std::int64_t now() const { return now_; }
    std::function<void(std::int64_t)> onRead;

private:
    std::int64_t step_;
    mutable std::atomic<std::int64_t> now_{0};
    mutable std::atomic<std::int64_t> reads_{0};
};

struct TempDir {
    fs::path path;
    TempDir() {
        path = fs::temp_directory_path() / ("zv_legacydb_" + std::to_string(::getpid()) + "_" + std::to_string(counter()++));
        fs::create_directories(path);
    }
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    static int& counter() {
        static int c = 0;
        return c;
    }
    std::string write(const std::string& name, const std::string& bytes) const {
        const fs::path p = path / name;
        std::ofstream(p, std::ios::binary) << bytes;
        return p.string();
    }
};

// A stand-in dump program: a shell script (our arguments arrive as $1...).
MdbDumpCommand Script(const std::string& script) { return {"/bin/sh", {"-c", script, "sh"}}; }

std::string Quoted(const std::string& path) { return "'" + path + "'"; }

MdbReaderLimits QuickLimits() {
    MdbReaderLimits l;
    l.pollMs = 5;
    return l;
}

LegacyTableInfo Songs(std::int64_t rows) {
    return {"tblSongs", {{"ID", "Long Integer"}, {"Title", "Text"}}, rows};
}

std::string ListStream() { return MdbStartFrame() + MdbTableFrame('L', Songs(2)) + MdbFinishFrame(); }

std::string RowsStream(int rows) {
    std::string s = MdbStartFrame() + MdbTableFrame('T', Songs(rows));
    for (int k = 0; k < rows; ++k) {
        s += MdbRowFrame({LegacyValue::integer(k), LegacyValue::text(std::string("A\0B", 3) + std::to_string(k))});
    }
    return s + MdbEndFrame(rows) + MdbFinishFrame();
}

// Plays the list stream for "list" and the given stream for "rows".
MdbDumpCommand Player(const TempDir& dir, const std::string& rowsScript) {
    const std::string list = dir.write("list.bin", ListStream());
    return Script("if [ \"$1\" = list ]; then cat " + Quoted(list) + "; else " + rowsScript + "; fi");
}

TEST(MdbLegacyReader, ReadsTablesAndRowsFromTheChildWithItsEnvironmentAndLimits) {
    TempDir dir;
    const std::string rows = dir.write("rows.bin", RowsStream(3));
    const std::string seen = (dir.path / "seen.txt").string();
    SteppingClock clock(1);
    MdbLegacyReader reader(Player(dir, "echo \"$MDB_JET3_CHARSET $MDBICONV $(ulimit -v) $(ulimit -t) $2 $3\" > " +
                                           Quoted(seen) + "; cat " + Quoted(rows)),
                           clock, QuickLimits());
    std::string error;
    ASSERT_TRUE(reader.open("/old/My Lib.zv47", "582914", &error)) << error;
    ASSERT_EQ(reader.tables().size(), 1u);
    EXPECT_EQ(reader.tables()[0], Songs(2));
    std::vector<LegacyRow> got;
    ASSERT_TRUE(reader.readRows("TBLSONGS", [&](const LegacyRow& r) {
        got.push_back(r);
        return true;
    }, &error)) << error;
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[2][1].s, std::string("A\0B2", 4));
    std::ifstream in(seen);
    std::string line;
    std::getline(in, line);
    // The path reaches the child as one argument, blanks and all; the table
    // goes by its stored name.
    EXPECT_EQ(line, "CP1252 UTF-8 1048576 600 /old/My Lib.zv47 tblSongs");
}

TEST(MdbLegacyReader, EveryBrokenChildIsAFailureAndNeverAHang) {
    TempDir dir;
    const std::string partial = dir.write("partial.bin", RowsStream(3).substr(0, 40));
    const std::string full = dir.write("full.bin", RowsStream(3));
    const std::string big = dir.write("big.bin", RowsStream(200));
    const std::string head = dir.write("head.bin", MdbStartFrame() + MdbTableFrame('T', Songs(1'000'000'000'000)));
    std::string manyRows;
    for (int k = 0; k < 2000; ++k) manyRows += MdbRowFrame({LegacyValue::integer(k), LegacyValue::text("x")});
    const std::string rows = dir.write("rows.bin", manyRows);
    const struct Case {
        const char* what;
        std::string script;
        std::string error;
        std::uint64_t maxBytes = 1ull << 30;
        bool silent = false;
    } cases[] = {
        {"crash", "kill -SEGV $$", "the dump program crashed (signal 11)"},
        {"crash halfway", "cat " + Quoted(partial) + "; kill -ABRT $$", "the dump program crashed (signal 6)"},
        {"silent", "exec sleep 600", "the dump program stopped answering", 1ull << 30, true},
        // (Its bytes come after the shell starts, which the clock also counts.)
        {"silent halfway", "cat " + Quoted(partial) + "; exec sleep 600", "the dump program stopped answering"},
        {"garbage", "head -c 100000 /dev/urandom", ""},
        {"ends early", "cat " + Quoted(partial), "bad dump stream: the stream ended inside a frame"},
        {"exit status", "cat " + Quoted(full) + "; exit 3", "the dump program failed (exit 3)"},
        {"too much", "cat " + Quoted(big), "the dump program wrote too much", 2000},
        {"endless", "cat " + Quoted(head) + "; while :; do cat " + Quoted(rows) + "; done", "the dump program wrote too much",
         100000},
        {"its own reason", "cat " + Quoted(dir.write("f.bin", MdbStartFrame() + MdbFailureFrame("not a Jet database"))),
         "not a Jet database"},
    };
    for (const auto& c : cases) {
        SteppingClock clock(100);
        MdbReaderLimits limits = QuickLimits();
        limits.maxStreamBytes = c.maxBytes;
        MdbLegacyReader reader(Player(dir, c.script), clock, limits);
        std::string error;
        ASSERT_TRUE(reader.open("/old/a.zv47", "", &error)) << c.what << ": " << error;
        const std::int64_t start = clock.now();
        int rows = 0;
        EXPECT_FALSE(reader.readRows("tblSongs", [&](const LegacyRow&) { return ++rows > 0; }, &error)) << c.what;
        if (!c.error.empty()) {
            EXPECT_EQ(error, c.error) << c.what;
        } else {
            EXPECT_FALSE(error.empty()) << c.what;
        }
        // Silence is noticed after 30 s of it: within 31 s on the clock,
        // counted from the last byte (each byte read reads the clock once).
        // (The clock's step is 100 ms: the start and a byte read add their steps.)
        if (c.silent) {
            EXPECT_LE(clock.now() - start, 31000 + 300) << c.what;
        }
    }
}

TEST(MdbLegacyReader, CancelKillsARunningChild) {
    TempDir dir;
    SteppingClock clock(1);
    MdbLegacyReader reader(Player(dir, "exec sleep 600"), clock, QuickLimits());
    std::string error;
    ASSERT_TRUE(reader.open("/old/a.zv47", "", &error));
    clock.onRead = [&](std::int64_t n) {
        if (n == 20) reader.cancel();
    };
    EXPECT_FALSE(reader.readRows("tblSongs", [](const LegacyRow&) { return true; }, &error));
    EXPECT_EQ(error, "cancelled");
}

TEST(MdbLegacyReader, ACallerStoppingEarlyIsASuccess) {
    TempDir dir;
    const std::string rows = dir.write("rows.bin", RowsStream(50));
    SteppingClock clock(1);
    MdbLegacyReader reader(Player(dir, "cat " + Quoted(rows) + "; exec sleep 600"), clock, QuickLimits());
    std::string error;
    ASSERT_TRUE(reader.open("/old/a.zv47", "", &error));
    int seen = 0;
    EXPECT_TRUE(reader.readRows("tblSongs", [&](const LegacyRow&) { return ++seen < 5; }, &error)) << error;
    EXPECT_EQ(seen, 5);
    EXPECT_FALSE(reader.readRows("NoSuchTable", [](const LegacyRow&) { return true; }, &error));
    EXPECT_EQ(error, "no table NoSuchTable");
}

TEST(MdbLegacyReader, AMissingProgramFails) {
    SteppingClock clock(1);
    MdbLegacyReader reader({"/nonexistent/zv-mdb-dump", {}}, clock, QuickLimits());
    std::string error;
    EXPECT_FALSE(reader.open("/old/a.zv47", "", &error));
    EXPECT_EQ(error, "cannot start the dump program");
}

#ifdef ZV_MDB_DUMP
// The real dump program on files that are not Jet databases: refused with
// its reason, whatever the bytes.
TEST(ZvMdbDump, RefusesFilesThatAreNotJetDatabases) {
    TempDir dir;
    std::string jetHeadOnly(4096, '\0');
    jetHeadOnly.replace(4, 15, "Standard Jet DB");
    std::string aceGarbage;
    for (int k = 0; k < 20000; ++k) aceGarbage.push_back(static_cast<char>((k * 7919 + 13) % 256));
    aceGarbage.replace(4, 15, "Standard ACE DB");
    const struct Case {
        const char* what;
        std::string path;
        std::string error;
    } cases[] = {
        {"text renamed", dir.write("notes.zv47", "just some text, not a database\n"), "not a Jet database"},
        {"empty", dir.write("empty.zv5pro", ""), "not a Jet database"},
        {"sqlite", dir.write("lib.zv5pdb", std::string("SQLite format 3\0", 16) + std::string(4080, '\0')),
         "not a Jet database"},
        {"missing", (dir.path / "missing.zv47").string(), "not a Jet database"},
        {"directory", dir.path.string(), "not a Jet database"},
        // A Jet signature over nothing usable: libmdb fails or crashes in
        // the child; either way only the read fails.
        {"jet header only", dir.write("head.zv47", jetHeadOnly), ""},
        {"ace garbage", dir.write("garbage.zv5pro", aceGarbage), ""},
    };
    for (const auto& c : cases) {
        SteppingClock clock(1);
        MdbLegacyReader reader({ZV_MDB_DUMP, {}}, clock);
        std::string error;
        const bool opened = reader.open(c.path, "582914", &error);
        if (!c.error.empty()) {
            EXPECT_FALSE(opened) << c.what;
            EXPECT_EQ(error, c.error) << c.what;
        } else if (opened) {
            // libmdb may list nothing from such a file; reading then fails.
            for (const auto& t : reader.tables()) {
                reader.readRows(t.name, [](const LegacyRow&) { return true; }, &error);
            }
        }
    }
}

// A column whose type code has no name (0, 0x0D, 0x0E, or beyond the
// known ones, as a damaged file holds) is listed and read under its code;
// the dump used to crash on the first three.
TEST(ZvMdbDump, AColumnOfAnUnknownTypeIsListedByItsCode) {
    std::ifstream in(fs::path(ZV_TESTDATA_DIR) / "jet" / "songs.zv5pro", std::ios::binary);
    const std::string songs((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(songs.size(), 6u * 2048);
    // The type code of Songs' second column (Title): page 4, after the page
    // header, the table block and the first column.
    const std::size_t titleType = 4 * 2048 + 8 + 35 + 18;
    ASSERT_EQ(songs[titleType], 10);  // Text
    TempDir dir;
    const struct Case {
        int code;
        const char* name;
    } cases[] = {{0, "Unknown_0000"}, {13, "Unknown_000d"}, {14, "Unknown_000e"}, {31, "Unknown_001f"},
                 {10, "Text"}, {12, "Memo/Hyperlink"}};
    for (const auto& c : cases) {
        std::string bytes = songs;
        bytes[titleType] = static_cast<char>(c.code);
        SteppingClock clock(1);
        MdbLegacyReader reader({ZV_MDB_DUMP, {}}, clock);
        std::string error;
        ASSERT_TRUE(reader.open(dir.write("songs.zv5pro", bytes), "", &error)) << c.code << ": " << error;
        const auto tables = reader.tables();
        ASSERT_EQ(tables.size(), 1u) << c.code;
        ASSERT_EQ(tables[0].columns.size(), 5u) << c.code;
        EXPECT_EQ(tables[0].columns[1].type, c.name) << c.code;
        std::int64_t rows = 0;
        EXPECT_TRUE(reader.readRows("Songs", [&](const LegacyRow&) { return ++rows, true; }, &error))
            << c.code << ": " << error;
        EXPECT_EQ(rows, 1) << c.code;
    }
}

// A table definition naming more index entries than the file holds: libmdb
// reads no columns but keeps their count. The read fails with the dump's
// reason; the dump used to crash on the missing columns.
TEST(ZvMdbDump, ATableWhoseColumnsCannotBeReadFailsTheRead) {
    std::ifstream in(fs::path(ZV_TESTDATA_DIR) / "jet" / "songs.zv5pro", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(bytes.size(), 6u * 2048);
    // num_real_idx of Songs' definition (page 4): 1024, little-endian.
    bytes.replace(4 * 2048 + 8 + 23, 4, std::string("\x00\x04\x00\x00", 4));
    TempDir dir;
    SteppingClock clock(1);
    MdbLegacyReader reader({ZV_MDB_DUMP, {}}, clock);
    std::string error;
    EXPECT_FALSE(reader.open(dir.write("songs.zv5pro", bytes), "", &error));
    EXPECT_EQ(error, "cannot be read");
}

// A Jet file cut short anywhere (a copy that stopped) reads what it holds or
// fails with a reason; the dump never crashes. Cut inside the table's
// definition page, libmdb left the table without its page map and the dump
// crashed in the row scan.
TEST(ZvMdbDump, AJetFileCutShortIsReadOrRefusedWithoutACrash) {
    std::ifstream in(fs::path(ZV_TESTDATA_DIR) / "jet" / "songs.zv5pro", std::ios::binary);
    const std::string songs((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(songs.size(), 6u * 2048);
    TempDir dir;
    std::vector<std::size_t> cuts = {4 * 2048 + 58};  // inside Songs' definition
    for (std::size_t cut = 0; cut <= songs.size(); cut += 1024) cuts.push_back(cut);
    for (const std::size_t cut : cuts) {
        SteppingClock clock(1);
        MdbLegacyReader reader({ZV_MDB_DUMP, {}}, clock);
        std::string error;
        if (!reader.open(dir.write("cut.zv5pro", songs.substr(0, cut)), "", &error)) {
            EXPECT_EQ(error.find("crashed"), std::string::npos) << cut << ": " << error;
            continue;
        }
        for (const auto& t : reader.tables()) {
            error.clear();
            reader.readRows(t.name, [](const LegacyRow&) { return true; }, &error);
            EXPECT_EQ(error.find("crashed"), std::string::npos) << cut << ": " << error;
        }
    }
}

// A file on which libmdb 1.0 itself crashes (its catalog scan follows a null
// page map, before any code of ours runs on the file): the crash stays in
// the dump's child process and only the read fails. A libmdb that refuses
// the file instead is as good.
TEST(ZvMdbDump, ACrashInsideLibmdbFailsOnlyTheRead) {
    const fs::path file = fs::path(ZV_TESTDATA_DIR) / "jet_damaged" / "catalog_scan.zv5pro";
    ASSERT_TRUE(fs::exists(file));
    SteppingClock clock(1);
    MdbLegacyReader reader({ZV_MDB_DUMP, {}}, clock);
    std::string error;
    EXPECT_FALSE(reader.open(file.string(), "", &error));
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(reader.tables().empty());
}

// Every Jet file the project keeps under tests/data/jet is read in full.
TEST(ZvMdbDump, ReadsTheProjectsJetFiles) {
    const fs::path dir = fs::path(ZV_TESTDATA_DIR) / "jet";
    std::vector<fs::path> files;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec)) {
        if (e.is_regular_file()) files.push_back(e.path());
    }
    if (files.empty()) GTEST_SKIP() << "skipped: no Jet file under " << dir;
    for (const auto& f : files) {
        SteppingClock clock(1);
        MdbLegacyReader reader({ZV_MDB_DUMP, {}}, clock);
        std::string error;
        ASSERT_TRUE(reader.open(f.string(), "582914", &error)) << f << ": " << error;
        for (const auto& t : reader.tables()) {
            std::int64_t n = 0;
            ASSERT_TRUE(reader.readRows(t.name, [&](const LegacyRow& r) {
                EXPECT_EQ(r.size(), t.columns.size());
                ++n;
                return true;
            }, &error)) << f << " " << t.name << ": " << error;
            EXPECT_EQ(n, t.rowCount) << f << " " << t.name;
        }
    }
}
#endif

}  // namespace legacydb_reader_test
}  // namespace zv::platform::legacydb
