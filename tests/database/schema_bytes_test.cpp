// Byte-coded cells keep every byte: each value 0-255 goes in and comes back
// with its exact length through every writer of the catalogue.

#include "database/add_data_row.h"
#include "database/schema.h"
#include "database/statements.h"
#include "platform/db/connection.h"
#include "tests/support/song_library.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace zv::test {
// The tests below share one scheme: Pattern makes the bytes, a writer stores them, and ReadBytes
// fetches the row again for an exact comparison. The namespace keeps short helper names such as
// Pattern and Width apart from those of other tests, and being inline it still leaves them
// reachable as members of zv::test.
inline namespace schema_bytes_test {

namespace fs = std::filesystem;
using platform::db::Connection;
using platform::db::OpenMode;
using S = SongDbStatements;

// Sixteen rows already cover a 16-byte cell. In the seventeenth, r * w passes 255 and the mask
// wraps the values round to 0.
constexpr int kPatternRows = 17;

// Row r's bytes for a cell of width w: 16 rows of a 16-byte cell hold all
// 256 values, each row rotated so that a value moves through the positions.
std::string Pattern(int r, int w) {
    std::string s(static_cast<size_t>(w), '\0');
    // For r = 1 and w = 16 the cell starts with 16 + 1 = 17, runs up to 31 and ends with 16. The
    // mask keeps the sum within one byte.
    for (int p = 0; p < w; ++p) s[static_cast<size_t>(p)] = static_cast<char>((r * w + (p + r) % w) & 0xFF);
    return s;
}

// A width of 0 means that the column is not byte-coded, and callers use the result as that test.
// Extra1 is answered before the table is searched.
int Width(std::string_view col) {
    if (col == "Extra1") return 4;
    for (const ByteColumn& b : kByteColumns)
        if (b.name == col) return b.width;
    return 0;
}

// Returns the byte-coded cells of one row by column name, or an empty map when no row has the ID.
// A cell stored as text or a number yields a marker instead of its content, so a lost blob type
// fails the comparison even if the characters survived.
std::map<std::string, std::string> ReadBytes(SQLite::Database& db, int64_t id) {
    std::map<std::string, std::string> cells;
    SQLite::Statement q(db, S::kWholeRow);
    q.bind(1, id);
    if (!q.executeStep()) return cells;
    for (int i = 0; i < q.getColumnCount(); ++i) {
        const std::string name = q.getColumnName(i);
        if (!Width(name)) continue;
        const DbValue v = ColumnValue(q, i);
        const auto* b = std::get_if<DbBytes>(&v);
        cells[name] = b ? b->bytes : "<stored as another type>";
    }
    return cells;
}

// The order of the members matters: the folder must exist before the library is created in it, and
// the file before it is opened. Destruction runs in reverse, so the connection closes before the
// folder is removed.
struct BytesLibrary {
    QTemporaryDir dir{QDir::tempPath() + "/zv-bytes-XXXXXX"};
    fs::path file = CreateTestLibrary(fs::path(dir.path().toStdString()));
    Connection c{file, OpenMode::WorkerWrite};
};

TEST(ByteCells, EveryByteValueCoversEveryColumnOfThePatterns) {
    // The patterns themselves: each column's 17 rows hold all 256 values.
    for (int w : {4, 16, 32}) {
        std::set<int> seen;
        // Seventeen rows of a 4-byte cell hold just 68 bytes, so that width gets 68 rows, which is
        // 272 bytes and enough for all 256 values.
        for (int r = 0; r < kPatternRows * (w == 4 ? 4 : 1); ++r)
            for (char ch : Pattern(r, w)) seen.insert(static_cast<unsigned char>(ch));
        EXPECT_EQ(seen.size(), 256u) << w;
    }
}

TEST(ByteCells, TheSettingsSaveTheMergeInsertAndACellWriteKeepEveryByte) {
    BytesLibrary lib;
    SQLite::Database& db = lib.c.db();
    for (int r = 0; r < kPatternRows; ++r) {
        DataRow base;
        base.title = "row " + std::to_string(r);
        const int64_t viaSave = AddDataRow(db, base).id;
        // S3: the MIDI save writes all 18 channel cells.
        const auto cols = S::SaveColumns(SettingsSaveKind::Midi);
        // The values are matched to the columns by position, so exactly one is added per column,
        // in the order SaveColumns gives.
        std::vector<DbValue> values;
        for (std::string_view col : cols) {
            const int w = Width(col);
            if (w) values.emplace_back(DbBytes{Pattern(r, w)});
            else if (col == "ChOff") values.emplace_back(std::string());
            else values.emplace_back(int64_t{r});
        }
        SaveSongSettings(db, SettingsSaveKind::Midi, viaSave, values);
        // S14 for the key name.
        SQLite::Statement key(db, S::UpdateCell(SongsColumn::Extra1));
        // Each step moves the key on by 16 values: r = 3 gives the bytes 48 to 51, and r = 16
        // wraps back to 0 to 3.
        const std::string k = Pattern(r * 4, 4) + "";
        // The length is passed explicitly because the key of row 0 begins with a zero byte, where
        // a C string would end.
        key.bind(1, k.data(), 4);
        key.bind(2, viaSave);
        key.exec();
        const auto saved = ReadBytes(db, viaSave);
        // The 18 channel cells and Extra1 make 19. The test must stop here on a mismatch, since
        // the loop below would pass without a check on an empty map.
        ASSERT_EQ(saved.size(), 19u);
        for (const auto& [name, bytes] : saved) {
            const std::string want = name == "Extra1" ? k : Pattern(r, Width(name));
            EXPECT_EQ(bytes, want) << name << " row " << r;
        }

        // S18: the merge's insert by name carries the same cells over.
        SQLite::Statement whole(db, S::kWholeRow);
        whole.bind(1, viaSave);
        ASSERT_TRUE(whole.executeStep());
        std::vector<DbValue> row;
        // Starting at 1 leaves the first column out, so the insert makes a second row instead of
        // colliding with the one being copied.
        for (int i = 1; i < whole.getColumnCount(); ++i) row.push_back(ColumnValue(whole, i));
        SQLite::Statement merged(db, S::InsertRow(false));
        BindValues(merged, row);
        merged.exec();
        EXPECT_EQ(ReadBytes(db, db.getLastInsertRowid()), saved) << "row " << r;

        // AddDataRow's six channel cells.
        DataRow add;
        // The five 16-byte cells take different pattern rows, r to r + 4, so two columns swapped
        // by the writer would show up as wrong bytes.
        add.program = Pattern(r, 16);
        add.bank = Pattern(r, 32);
        add.volume = Pattern(r + 1, 16);
        add.reverb = Pattern(r + 2, 16);
        add.chorus = Pattern(r + 3, 16);
        add.dynamics = Pattern(r + 4, 16);
        const auto added = ReadBytes(db, AddDataRow(db, add).id);
        EXPECT_EQ(added.at("TrackPCG"), add.program);
        EXPECT_EQ(added.at("TrackBANK"), add.bank);
        EXPECT_EQ(added.at("TrackVol"), add.volume);
        EXPECT_EQ(added.at("TrackRev"), add.reverb);
        EXPECT_EQ(added.at("TrackCho"), add.chorus);
        EXPECT_EQ(added.at("TrackMDL"), add.dynamics);
    }
}

// TrackVol gets two bytes here instead of its full 16. They must come back as exactly "12",
// neither padded nor turned into a number.
TEST(ByteCells, AnAudioRowKeepsItsDecimalDigits) {
    BytesLibrary lib;
    SQLite::Database& db = lib.c.db();
    DataRow row;
    row.type = "MP3";
    const int64_t id = AddDataRow(db, row).id;
    std::vector<DbValue> values;
    for (std::string_view col : S::SaveColumns(SettingsSaveKind::Audio)) {
        // This test has to come first: TrackVol is also a byte column, and the next branch would
        // fill it to its full width.
        if (col == "TrackVol") values.emplace_back(DbBytes{"12"});
        else if (Width(col)) values.emplace_back(DbBytes{std::string(static_cast<size_t>(Width(col)), '\xFF')});
        else values.emplace_back(int64_t{100});
    }
    SaveSongSettings(db, SettingsSaveKind::Audio, id, values);
    EXPECT_EQ(ReadBytes(db, id).at("TrackVol"), "12");
}

}  // namespace schema_bytes_test
}  // namespace zv::test
