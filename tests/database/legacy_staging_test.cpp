// The import written into a real library file (the staging copy): the
// columns each kind fills, every byte of the byte cells surviving from
// Unicode text, and all-or-nothing on failure and cancel.

#include "database/file_commands.h"
#include "database/legacy_import.h"
#include "platform/db/connection.h"
#include "platform/legacydb/fake_legacy_reader.h"
#include "platform/text_codec.h"
#include "tests/support/song_library.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <atomic>
#include <filesystem>
#include <string>
#include <vector>

namespace zv::database {
namespace legacy_staging_test {

namespace fs = std::filesystem;
using platform::legacydb::FakeLegacyReader;
using platform::legacydb::LegacyRow;
using platform::legacydb::LegacyValue;

// A library file in a temporary directory with an open write connection. Members are destroyed in
// reverse order, so the connection closes before the directory is removed; keep dir first and conn
// last.
struct Staging {
    QTemporaryDir dir;
    fs::path file;
    std::unique_ptr<platform::db::Connection> conn;
    Staging() {
        file = test::CreateTestLibrary(fs::path(dir.path().toStdString()));
        conn = platform::db::OpenConnection(file, platform::db::OpenMode::WorkerWrite);
    }
    SQLite::Database& db() { return conn->db(); }
    long long count(const char* sql) { return db().execAndGet(sql).getInt64(); }
    // The column name is joined into the SQL because SQLite can bind values but not names. The
    // result is built from pointer and length, so zero bytes inside a cell are kept. A missing row
    // and a NULL cell both read as "<null>".
    std::string blob(const char* column, long long id) {
        SQLite::Statement st(db(), std::string("SELECT ") + column + " FROM Songs WHERE ID = ?");
        st.bind(1, static_cast<std::int64_t>(id));
        if (!st.executeStep() || st.getColumn(0).isNull()) return "<null>";
        const auto c = st.getColumn(0);
        return std::string(static_cast<const char*>(c.getBlob()), static_cast<size_t>(c.getBytes()));
    }
};

// The probe reports that no file exists, so no companion file can change a song's type. The cancel
// flag is passed by reference, which lets a reader hook raise it while the import runs.
LegacyImportResult Import(Staging& s, FakeLegacyReader& reader, LegacyKind kind, const std::atomic<bool>& cancel) {
    LegacyImportOptions opt;
    opt.probes.fileExists = [](const std::string&) { return false; };
    return ImportIntoStaging(s.db(), reader, kind, "/old/lib", opt, {}, cancel);
}

std::vector<std::string> V55Names() {
    std::vector<std::string> names;
    // The names come in position order, as the 5.5 check compares both name and position.
    for (auto n : V55SongColumns()) names.emplace_back(n);
    return names;
}

TEST(LegacyStaging, FourXRowsAreAddedWithNewIdsAndTheirCells) {
    Staging s;
    // Both counts are taken before the import, so the test compares with the library's own
    // contents and not with fixed numbers.
    const long long lists = s.count("SELECT count(*) FROM SongList");
    const long long samples = s.count("SELECT count(*) FROM SAMPLES");
    FakeLegacyReader reader;
    std::vector<std::string> cols;
    // The names mean nothing on purpose: 4.x tables are read by position, so F0 to F21 must do.
    for (int k = 0; k < 22; ++k) cols.push_back("F" + std::to_string(k));
    LegacyRow r(22);
    r[1] = LegacyValue::integer(3);
    r[2] = LegacyValue::integer(9);
    r[3] = LegacyValue::text("C:\\Basi\\Perché.kar");
    r[4] = LegacyValue::text("Perché");
    r[7] = LegacyValue::integer(8);
    r[8] = LegacyValue::integer(513);
    for (size_t p : {9, 11, 12}) r[p] = LegacyValue::integer(0);
    // Byte 7F is 127, and 127 x 0.58 = 73.66 rounds to 74, the 4A expected in TrackVol below.
    r[16] = LegacyValue::text(platform::Cp1252ToUtf8(std::string(16, '\x7F')));
    LegacyRow second = r;
    second[12] = LegacyValue::integer(100);
    second[11] = LegacyValue::integer(-10);
    reader.addTable("tblSongs", cols).rows = {r, second};
    std::atomic<bool> cancel{false};
    const auto res = Import(s, reader, LegacyKind::V4x, cancel);
    ASSERT_EQ(res.status, LegacyImportStatus::Done) << res.message;

    SQLite::Statement st(s.db(), "SELECT ID, Songlist, Title, File, Type, Karaoke, ChOff, Ordine, Tempo, TempoP FROM Songs ORDER BY ID");
    ASSERT_TRUE(st.executeStep());
    // The table was empty and a 4.x row brings no ID of its own, so numbering starts at 1. Old
    // list 3 becomes 31, and mask 513 becomes channels 1 and 10.
    EXPECT_EQ(st.getColumn(0).getInt64(), 1);
    EXPECT_EQ(st.getColumn(1).getInt(), 31);
    EXPECT_EQ(st.getColumn(2).getString(), "Perché");
    EXPECT_EQ(st.getColumn(3).getString(), "C:\\Basi\\Perché.kar");
    EXPECT_EQ(st.getColumn(4).getString(), "KAR");
    EXPECT_EQ(st.getColumn(5).getString(), "Y");
    EXPECT_EQ(st.getColumn(6).getString(), "1,10");
    EXPECT_EQ(st.getColumn(7).getDouble(), 9);
    // Tempo 0 leaves both tempo columns unstored.
    EXPECT_TRUE(st.getColumn(8).isNull());
    EXPECT_TRUE(st.getColumn(9).isNull());
    ASSERT_TRUE(st.executeStep());
    EXPECT_EQ(st.getColumn(8).getInt(), 100);
    EXPECT_EQ(st.getColumn(9).getInt(), 90);
    EXPECT_EQ(s.blob("TrackVol", 1), std::string(16, '\x4A'));
    EXPECT_EQ(s.blob("TrackBANK", 1), std::string(32, '\xFF'));
    EXPECT_EQ(s.blob("TrackRev", 1), std::string(16, '\xFF'));
    // The lists' names and the sample pads are the live library's.
    EXPECT_EQ(s.count("SELECT count(*) FROM SongList"), lists);
    EXPECT_EQ(s.count("SELECT count(*) FROM SAMPLES"), samples);
}

TEST(LegacyStaging, EveryByteAtEveryPositionSurvivesFromUnicodeText) {
    // The byte cells 5.5 fills, with their widths. Across columns and rows
    // each position sees every byte 0..255.
    const std::vector<std::pair<const char*, size_t>> cells = {
        {"Extra1", 16},   {"DrumEx1", 32},  {"TrackVol", 16}, {"TrackOut", 16}, {"TrackPan", 16},
        {"TrackRev", 16}, {"TrackCho", 16}, {"TrackKey", 16}, {"TrackTim", 16}, {"TrackCut", 16},
        {"TrackAtk", 16}, {"TrackRel", 16}, {"TrackDec", 16}, {"TrackMod", 16}, {"TrackMDL", 16}};
    const int rows = 18;  // 15 columns x 18 rows >= 256 combinations
    // Column and row together count from 0 to 14 x 18 + 17 = 269, which passes through all 256
    // values; the position just shifts the start. Column 2, row 5, position 3 gives 36 + 5 + 21 =
    // 62. The step of 7 keeps neighbouring bytes different, so a cell shifted by one place would
    // be noticed.
    auto byteAt = [&](size_t col, int row, size_t pos) {
        return static_cast<char>((col * rows + static_cast<size_t>(row) + pos * 7) % 256);
    };
    FakeLegacyReader reader;
    auto& t = reader.addTable("Songs", V55Names());
    for (int row = 0; row < rows; ++row) {
        LegacyRow r(36);
        r[0] = LegacyValue::integer(1000 + row);
        for (size_t c = 0; c < cells.size(); ++c) {
            std::string bytes;
            for (size_t p = 0; p < cells[c].second; ++p) bytes.push_back(byteAt(c, row, p));
            const auto names = V55SongColumns();
            // The field index is looked up by name. A name absent from the 5.5 list would give 36,
            // one past the end of the row, so the cells table may hold only names from that list.
            const size_t at = static_cast<size_t>(std::find(names.begin(), names.end(), cells[c].first) - names.begin());
            r[at] = LegacyValue::text(platform::Cp1252ToUtf8(bytes));
        }
        t.rows.push_back(r);
    }
    Staging s;
    std::atomic<bool> cancel{false};
    const auto res = Import(s, reader, LegacyKind::V55, cancel);
    ASSERT_EQ(res.status, LegacyImportStatus::Done) << res.message;
    EXPECT_TRUE(res.summary.notes.empty());
    // There are 32 positions because DrumEx1 is that wide. The final loop stops at 16, since the
    // positions beyond are seen in DrumEx1 alone and 18 rows cannot show 256 values there.
    std::vector<std::vector<bool>> seen(32, std::vector<bool>(256, false));
    for (int row = 0; row < rows; ++row) {
        for (size_t c = 0; c < cells.size(); ++c) {
            const std::string got = s.blob(cells[c].first, 1000 + row);
            ASSERT_EQ(got.size(), cells[c].second) << cells[c].first;
            for (size_t p = 0; p < got.size(); ++p) {
                ASSERT_EQ(got[p], byteAt(c, row, p)) << cells[c].first << " row " << row << " pos " << p;
                // The byte is made unsigned first; a char of 80 hex or more can be negative and
                // would give a huge index.
                seen[p][static_cast<unsigned char>(got[p])] = true;
            }
        }
    }
    for (size_t p = 0; p < 16; ++p) {
        for (int b = 0; b < 256; ++b) EXPECT_TRUE(seen[p][static_cast<size_t>(b)]) << "pos " << p << " byte " << b;
    }
    // The columns 5.5 does not fill keep the table's defaults.
    EXPECT_EQ(s.blob("TrackPCG", 1000), std::string(16, '\xFF'));
    EXPECT_EQ(s.blob("DrumEdit", 1000), std::string(32, '\xFF'));
}

TEST(LegacyStaging, V55KeepsIdsAndWritesLocatorsByName) {
    FakeLegacyReader reader;
    LegacyRow song(36);
    song[0] = LegacyValue::integer(4711);
    // The quotes in the title would break a statement put together from text, so this row also
    // needs its values to be bound.
    song[2] = LegacyValue::text("Rock 'n' Roll");
    song[18] = LegacyValue::boolean(true);
    reader.addTable("Songs", V55Names()).rows = {song};
    LegacyRow loc(4);
    loc[0] = LegacyValue::integer(4711);
    loc[1] = LegacyValue::integer(960);
    loc[2] = LegacyValue::text("Chorus");
    loc[3] = LegacyValue::text("old only");
    // A locator table may have fewer columns than ours and one we do not know: Spare is dropped
    // without failing the import. The same row is given twice, and both copies must be stored.
    reader.addTable("Locatori", {"ID_Song", "Loc1", "Name1", "Spare"}).rows = {loc, loc};
    Staging s;
    std::atomic<bool> cancel{false};
    const auto res = Import(s, reader, LegacyKind::V55, cancel);
    ASSERT_EQ(res.status, LegacyImportStatus::Done) << res.message;
    EXPECT_EQ(res.summary.locators, 2);
    EXPECT_EQ(s.count("SELECT ID FROM Songs"), 4711);
    // Jet keeps true as -1; any non-zero flag reads as true.
    EXPECT_EQ(s.count("SELECT Locators <> 0 FROM Songs"), 1);
    SQLite::Statement q(s.db(), "SELECT count(*) FROM Locatori WHERE ID_Song = ? AND Loc1 = ? AND Name1 = ?");
    q.bind(1, static_cast<std::int64_t>(4711));
    q.bind(2, 960);
    q.bind(3, std::string("Chorus"));
    ASSERT_TRUE(q.executeStep());
    EXPECT_EQ(q.getColumn(0).getInt64(), 2);
    // Columns the old table lacks are left out of the insert, so the defaults of our table apply.
    EXPECT_EQ(s.count("SELECT count(*) FROM Locatori WHERE Loc2 = 0 AND Name2 = ''"), 2);  // our defaults
}

TEST(LegacyStaging, FailureAndCancelLeaveTheStagingLibraryAsItWas) {
    for (bool cancelIt : {false, true}) {
        FakeLegacyReader reader;
        LegacyRow song(36);
        song[0] = LegacyValue::integer(7);
        // The same ID twice: the second row cannot be stored.
        reader.addTable("Songs", V55Names()).rows = {song, song, song};
        std::atomic<bool> cancel{false};
        if (cancelIt) {
            // The hook raises the flag in the middle of the import, at row number 1. The rows
            // still share one ID, so the run must notice the cancel before the duplicate turns it
            // into a failure.
            reader.beforeRow = [&](std::int64_t n) {
                if (n == 1) cancel = true;
            };
        }
        Staging s;
        const auto res = Import(s, reader, LegacyKind::V55, cancel);
        EXPECT_EQ(res.status, cancelIt ? LegacyImportStatus::Cancelled : LegacyImportStatus::Failed);
        // The first song can be stored before the second one collides, so a count of 0 means that
        // the work already done was rolled back.
        EXPECT_EQ(s.count("SELECT count(*) FROM Songs"), 0);
        if (!cancelIt) {
            // SQLite names the broken constraint in its error text, and that text has to reach the
            // result's message.
            EXPECT_NE(res.message.find("UNIQUE"), std::string::npos) << res.message;
        }
    }
}

TEST(LegacyStaging, TheFileCommandsStagingIsFilledProvenAndLeftOnlyOnSuccess) {
    QTemporaryDir dir;
    const fs::path live = test::CreateTestLibrary(fs::path(dir.path().toStdString()));
    PosixDbFileOps ops;
    const LibrarySchema schema = OurLibrarySchema();
    std::vector<std::string> points;
    auto point = [&](std::string_view p) { points.emplace_back(p); };
    // The successful run comes first, and its staging file lies in the same directory that the
    // failing run searches. Without the discard at the end of the loop body, that file would be
    // counted as a leftover.
    for (bool fail : {false, true}) {
        points.clear();
        FakeLegacyReader reader;
        std::vector<std::string> cols;
        for (int k = 0; k < 22; ++k) cols.push_back("F" + std::to_string(k));
        LegacyRow r(22);
        r[1] = LegacyValue::integer(0);
        r[2] = LegacyValue::integer(1);
        r[3] = LegacyValue::text("/m/a.mid");
        for (size_t p : {7, 8, 9, 11, 12}) r[p] = LegacyValue::integer(0);
        reader.addTable("tblSongs", cols).rows = {r, r, r};
        // The reader breaks off after two of the three rows, so the failure comes when the staging
        // file already exists and rows have been read.
        if (fail) reader.failAfterRows = 2;
        std::atomic<bool> cancel{false};
        LegacyImportOptions opt;
        // The builder creates the staging copy and hands the import a sink to write through. The
        // import's status then decides whether the file stays or is removed.
        const auto out = BuildLegacyStaging(live, schema, ops, point, [&](LegacyImportSink& sink) {
            return RunLegacyImport(reader, LegacyKind::V4x, "/old/a.zv47", opt, sink, {}, cancel);
        });
        int leftovers = 0;
        for (const auto& e : fs::directory_iterator(live.parent_path())) {
            // rfind with position 0 finds a match at the very start or nowhere, so this tests
            // whether the name begins with the staging prefix.
            if (e.path().filename().string().rfind(kStagingPrefix, 0) == 0) ++leftovers;
        }
        if (fail) {
            EXPECT_EQ(out.import.status, LegacyImportStatus::Failed);
            EXPECT_TRUE(out.staging.empty());
            EXPECT_EQ(leftovers, 0);
            continue;
        }
        ASSERT_EQ(out.import.status, LegacyImportStatus::Done) << out.import.message;
        ASSERT_FALSE(out.staging.empty());
        // The points are reported in order, and "synced" has to be the last, so nothing further is
        // announced once the file has been synced.
        EXPECT_EQ(points.front(), "staging created");
        EXPECT_EQ(points.back(), "synced");
        auto conn = platform::db::OpenConnection(out.staging, platform::db::OpenMode::WorkerWrite);
        EXPECT_EQ(conn->db().execAndGet("SELECT count(*) FROM Songs").getInt64(), 3);
        EXPECT_EQ(conn->db().execAndGet("SELECT count(*) FROM SongList").getInt64(), 40);
        // The connection has to be closed before its file is discarded. After a success the
        // staging file belongs to the caller, who must use it or remove it.
        conn.reset();
        DiscardStaging(ops, out.staging);
    }
}

}  // namespace legacy_staging_test
}  // namespace zv::database
