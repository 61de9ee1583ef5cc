// The old-database import without a database: 200,000 rows of a fake 4.x
// and 5.5 file mapped to our rows (target: 15 s for the whole import), and
// the same number of rows through the dump stream's parser, which is the
// player's side of the mdbtools read. libmdb's own read rate needs a real Jet
// file and is not measured here.

#include "bench/bench_stats.h"
#include "database/legacy_import.h"
#include "platform/legacydb/fake_legacy_reader.h"
#include "platform/legacydb/mdb_stream.h"
#include "platform/text_codec.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

namespace {

using namespace zv;
using platform::legacydb::FakeLegacyReader;
using platform::legacydb::LegacyRow;
using platform::legacydb::LegacyValue;

constexpr std::int64_t kRows = 200000;

// p50, p95 and max over the repetitions (at least 20).
void LegacyStats(benchmark::internal::Benchmark* b) { zv::bench::TimedRuns(b); }

// Takes the place of the song table: it accepts each row by returning true and stores nothing, so
// the timings hold the reading and mapping of rows and no database work.
class CountingSink : public database::LegacyImportSink {
public:
    // A sum of sizes, not a row count: addSong adds the length of trackBANK, the other two the
    // number of cells. Reading it after the run keeps the work from being optimized away.
    std::int64_t n = 0;
    bool addSong(const database::LegacySong& s, std::string*) override {
        n += static_cast<std::int64_t>(s.trackBANK.size());
        return true;
    }
    bool insertSong(const database::NamedRow& r, std::string*) override {
        n += static_cast<std::int64_t>(r.cells.size());
        return true;
    }
    bool insertLocator(const database::NamedRow& r, std::string*) override {
        n += static_cast<std::int64_t>(r.cells.size());
        return true;
    }
};

// Makes a repeatable string from bytes 7 apart, wrapped at 256: seed 1 and count 3 give 31, 38,
// 45. Bytes above 127 take more than one byte in UTF-8, so the result can be longer than count.
std::string Codes(int seed, int count) {
    std::string b;
    for (int k = 0; k < count; ++k) b.push_back(static_cast<char>((seed * 31 + k * 7) % 256));
    return platform::Cp1252ToUtf8(b);
}

// Builds row n from n alone, so the import and the stream parser work on the same data in every
// run. The 22 slots match the columns F0 to F21; slots not set here keep their default value.
LegacyRow Row4x(std::int64_t n) {
    LegacyRow r(22);
    r[1] = LegacyValue::integer(n % 41);
    r[2] = LegacyValue::integer(n);
    // Every third row is an .mp3: n = 0 and 3 are, 1 and 2 are .kar. Artist names repeat after 977
    // rows.
    r[3] = LegacyValue::text("C:\\Karaoke\\Artista " + std::to_string(n % 977) + "\\Canzone perché " + std::to_string(n) +
                             (n % 3 ? ".kar" : ".mp3"));
    r[4] = LegacyValue::text("Canzone perché " + std::to_string(n));
    r[5] = LegacyValue::text("Artista " + std::to_string(n % 977));
    r[6] = LegacyValue::text("Autore");
    r[7] = LegacyValue::integer(n % 16);
    r[8] = LegacyValue::integer(n % 65536);
    // Wraps to stay within 16 bits: row 65536 gives 0 again.
    r[9] = LegacyValue::integer(n % 7 - 3);
    // Runs from -3 to 3.
    r[11] = LegacyValue::integer(0);
    r[12] = LegacyValue::integer(90 + n % 60);
    r[15] = LegacyValue::text(Codes(static_cast<int>(n), 48));
    r[16] = LegacyValue::text(Codes(static_cast<int>(n) + 1, 16));
    r[21] = LegacyValue::text(Codes(static_cast<int>(n) + 2, 16));
    return r;
}

void BM_LegacyImport4x(benchmark::State& state) {
    FakeLegacyReader reader;
    std::vector<std::string> cols;
    for (int k = 0; k < 22; ++k) cols.push_back("F" + std::to_string(k));
    auto& t = reader.addTable("tblSongs", cols);
    t.info.rowCount = kRows;
    t.generate = Row4x;
    database::LegacyImportOptions opt;
    // The paths in the rows are made up, so this probe answers no without touching the disk.
    opt.probes.fileExists = [](const std::string&) { return false; };
    std::atomic<bool> cancel{false};
    for (auto _ : state) {
        CountingSink sink;
        const auto r = database::RunLegacyImport(reader, database::LegacyKind::V4x, "/old/lib.zv47", opt, sink, {},
                                                 cancel);
        benchmark::DoNotOptimize(sink.n);
        // Each row must end as imported or skipped; a smaller sum would mean a time measured on
        // less work.
        if (r.summary.songs + r.summary.skipped != kRows) state.SkipWithError("rows lost");
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_LegacyImport4x)->Apply(LegacyStats);

void BM_LegacyImport55(benchmark::State& state) {
    FakeLegacyReader reader;
    std::vector<std::string> cols;
    // Row slots are filled by index below, so they depend on the order of this list.
    for (auto c : database::V55SongColumns()) cols.emplace_back(c);
    auto& t = reader.addTable("Songs", cols);
    t.info.rowCount = kRows;
    t.generate = [](std::int64_t n) {
        LegacyRow r(36);
        r[0] = LegacyValue::integer(n + 1);
        r[1] = LegacyValue::integer(n % 40 + 1);
        r[2] = LegacyValue::text("Titolo " + std::to_string(n));
        r[5] = LegacyValue::text("/m/" + std::to_string(n) + ".mid");
        r[6] = LegacyValue::text("MID");
        r[16] = LegacyValue::text(Codes(static_cast<int>(n), 4));
        // Slot 22 gets 32 codes, slots 23 to 35 get 16 each. Adding c to the seed makes
        // neighbouring slots differ.
        for (size_t c = 22; c < 36; ++c) r[c] = LegacyValue::text(Codes(static_cast<int>(n + c), c == 22 ? 32 : 16));
        return r;
    };
    std::atomic<bool> cancel{false};
    for (auto _ : state) {
        CountingSink sink;
        database::RunLegacyImport(reader, database::LegacyKind::V55, "/old/lib.zv5pro", {}, sink, {}, cancel);
        benchmark::DoNotOptimize(sink.n);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_LegacyImport55)->Apply(LegacyStats);

// The whole stream is built in memory before the loop, so only parsing is timed.
void BM_MdbStreamParse(benchmark::State& state) {
    platform::legacydb::LegacyTableInfo info{"tblSongs", {}, kRows};
    for (int k = 0; k < 22; ++k) info.columns.push_back({"F" + std::to_string(k), "Text"});
    std::string stream = platform::legacydb::MdbStartFrame() + platform::legacydb::MdbTableFrame('T', info);
    for (std::int64_t n = 0; n < kRows; ++n) stream += platform::legacydb::MdbRowFrame(Row4x(n));
    stream += platform::legacydb::MdbEndFrame(kRows) + platform::legacydb::MdbFinishFrame();
    for (auto _ : state) {
        std::int64_t rows = 0;
        // A new parser for each pass, as it carries state between feeds: a piece can end in the
        // middle of a row. The row callback counts and always returns true, since rows is at least
        // 1 after the increment.
        platform::legacydb::MdbStreamParser p({{}, {}, [&](const LegacyRow&) { return ++rows > 0; }, {}});
        // In the pieces a pipe hands over.
        for (size_t k = 0; k < stream.size(); k += 65536) p.feed(std::string_view(stream).substr(k, 65536));
        // Checks both that the stream ended properly and that no row was lost on the way.
        if (!p.finish() || rows != kRows) state.SkipWithError("stream refused");
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(stream.size()));
}
BENCHMARK(BM_MdbStreamParse)->Apply(LegacyStats);

}  // namespace
