// The statement catalogue: every shape prepares on a library our code made,
// binds what it says, and gives fixture A the rows the Parts ask for.

#include "database/add_data_row.h"
#include "database/schema.h"
#include "database/song_db.h"
#include "database/statements.h"
#include "platform/db/connection.h"
#include "platform/db/fault_vfs.h"
#include "platform/db/text_fold.h"
#include "tests/support/song_library.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Statement.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QDir>
#include <QTemporaryDir>

#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace zv::test {
inline namespace statements_test {

namespace fs = std::filesystem;
using platform::db::Connection;
using platform::db::OpenMode;
using S = SongDbStatements;
using Ids = std::vector<int64_t>;

// Members are built in declaration order: the directory, the library file inside it, the
// connection that opens that file, and a shortcut to the connection's database. They go in
// reverse, so the connection closes before the directory is removed. Keep this order when adding
// members, since each one uses the one above it.
struct FixtureALibrary {
    QTemporaryDir dir{QDir::tempPath() + "/zv-statements-XXXXXX"};
    fs::path file = MakeFixtureA(fs::path(dir.path().toStdString()));
    Connection c{file, OpenMode::WorkerWrite};
    SQLite::Database& db = c.db();
};

// A value of another type gives a marker text instead of the exception std::get would throw, so a
// wrongly typed column fails its comparison with a readable message and the test goes on.
std::string BlobOf(const DbValue& v) {
    const auto* b = std::get_if<DbBytes>(&v);
    return b ? b->bytes : std::string("<not a blob>");
}

// Binds the ID to the first parameter and reads at most one row. An empty vector means that no row
// matched, which the tests use as their check that a song or locator row is absent.
std::vector<DbValue> ReadRow(SQLite::Database& db, const std::string& sql, int64_t id) {
    SQLite::Statement q(db, sql);
    q.bind(1, id);
    std::vector<DbValue> row;
    if (!q.executeStep()) return row;
    for (int i = 0; i < q.getColumnCount(); ++i) row.push_back(ColumnValue(q, i));
    return row;
}

// Prepares each catalogue entry against a real schema, then scans its text with two patterns.
// Preparing proves that the tables and columns exist; the scan proves that values come in through
// parameters and are not written into the SQL.
TEST(StatementCatalogue, EveryShapePreparesBindsWhatItSaysAndHoldsNoValue) {
    FixtureALibrary lib;
    // Preparing resolves table names, so the selection table has to exist before the loop reaches
    // the statements that name it.
    lib.db.exec(S::kCreateSelection);  // as every library connection has it
    const auto all = S::All();
    ASSERT_GT(all.size(), 100u);
    // A literal a caller could have spliced in: a quoted text other than the
    // type codes and flags of the Parts, or a number other than 0 and 1.
    const std::regex quoted("'([^']*)'");
    // The character before the digits must not be a letter, digit, underscore or quote, so the 1
    // of Extra1 is no match. The whole run of digits is captured: LIMIT 128 would give 128 and
    // fail. A numbered placeholder is seen as well, so ?2 would give 2 and fail.
    const std::regex number("[^A-Za-z0-9_'](\\d+)");
    const std::set<std::string> allowedText = {"MID", "KAR", "MP3", "CDG", "WAV", "MPG", "AVI", "FLV", "MP4",
                                               "WMV", "TXT", "RTF", "JPG", "BMP", "GIF", "MGV", "AGV", "YTB", "Y"};
    for (const auto& e : all) {
        sqlite3_stmt* st = nullptr;
        const int rc = sqlite3_prepare_v2(lib.c.handle(), e.sql.c_str(), -1, &st, nullptr);
        EXPECT_EQ(rc, SQLITE_OK) << e.name << ": " << sqlite3_errmsg(lib.c.handle()) << "\n" << e.sql;
        if (st) {
            // SQLite reports the highest parameter index, so a numbered parameter used twice still
            // counts once.
            EXPECT_EQ(sqlite3_bind_parameter_count(st), e.params) << e.name;
        }
        // A failed prepare leaves st null, and finalizing null does nothing, so the failure path
        // needs no branch of its own.
        sqlite3_finalize(st);
        // The default-constructed iterator marks the end. Group 1 is the text without its quotes,
        // so an empty '' also fails, as the set holds no empty text.
        for (std::sregex_iterator it(e.sql.begin(), e.sql.end(), quoted), end; it != end; ++it)
            EXPECT_TRUE(allowedText.count((*it)[1].str())) << e.name << ": " << (*it)[0];
        for (std::sregex_iterator it(e.sql.begin(), e.sql.end(), number), end; it != end; ++it) {
            const std::string n = (*it)[1].str();
            EXPECT_TRUE(n == "0" || n == "1") << e.name << ": " << n;
        }
    }
}

// The checks go by position and by type: std::get throws when a column comes back with another
// storage type, so a number returned as text fails here too.
TEST(StatementCatalogue, TheReadsOfOneSongGiveID12sStoredValuesAndBytes) {
    FixtureALibrary lib;
    const auto s1 = ReadRow(lib.db, S::kLoadMidi, 12);
    // Fatal on purpose: the checks below index up to s1[30], which would read past the end of a
    // shorter row.
    ASSERT_EQ(s1.size(), 31u);
    EXPECT_EQ(std::get<std::string>(s1[0]), "Rock 'n' Roll");
    EXPECT_EQ(std::get<std::string>(s1[1]), "Rockers");
    EXPECT_TRUE(std::holds_alternative<std::monostate>(s1[3]));  // Tempo
    EXPECT_EQ(std::get<int64_t>(s1[7]), 100);                    // Volume
    EXPECT_EQ(BlobOf(s1[24]), FixtureATrackPCG());
    EXPECT_EQ(BlobOf(s1[25]), FixtureATrackBANK());
    EXPECT_EQ(BlobOf(s1[26]), FixtureADrumEdit());
    EXPECT_EQ(BlobOf(s1[29]), std::string(4, '\xFF'));  // Extra1: no key known
    EXPECT_EQ(BlobOf(s1[30]), FixtureADrumEx1());

    const auto s2 = ReadRow(lib.db, S::kWholeRow, 12);
    ASSERT_EQ(s2.size(), size_t(kSongsColumnCount));
    EXPECT_EQ(std::get<int64_t>(s2[0]), 12);
    EXPECT_EQ(std::get<std::string>(s2[5]), "/m/rock.mid");
    // The same blob sits at a different position in each shape: FixtureATrackPCG is column 24 of
    // the MIDI read and column 37 of the whole row. A column added to one statement shifts the
    // indexes of that statement alone.
    EXPECT_EQ(BlobOf(s2[37]), FixtureATrackPCG());
    EXPECT_EQ(BlobOf(s2[39]), FixtureADrumEdit());

    const auto s4 = ReadRow(lib.db, S::kNextSong, 12);
    ASSERT_EQ(s4.size(), 10u);
    EXPECT_EQ(std::get<std::string>(s4[0]), "Rock 'n' Roll");
    EXPECT_EQ(std::get<int64_t>(s4[8]), 0);  // Locators

    const auto s5 = ReadRow(lib.db, S::kLoadMedia, 12);
    ASSERT_EQ(s5.size(), 16u);
    EXPECT_EQ(BlobOf(s5[15]), FixtureADrumEx1());
    EXPECT_EQ(BlobOf(s5[8]), std::string(16, '\xFF'));

    // The fixture's IDs run from 1 to 12, so 99 matches nothing and the read gives an empty row.
    EXPECT_TRUE(ReadRow(lib.db, S::kLoadMidi, 99).empty());
}

// The same save runs twice on one connection: first with a failing sync, where the row must
// compare equal to its earlier copy, then undisturbed with a trace that shows the statements it
// sends.
TEST(StatementCatalogue, TheMidiSaveWritesItsColumnsInOneTransactionAndAFailedCommitChangesNothing) {
    // Declared before the connection, which is opened through this VFS by name, so that it is
    // destroyed after the connection has closed.
    platform::db::FaultVfsScope faults;
    QTemporaryDir dir(QDir::tempPath() + "/zv-statements-XXXXXX");
    const fs::path file = MakeFixtureA(fs::path(dir.path().toStdString()));
    Connection c(file, OpenMode::WorkerWrite, platform::db::kFaultVfsName);
    const auto cols = S::SaveColumns(SettingsSaveKind::Midi);
    ASSERT_EQ(cols.size(), 23u);
    EXPECT_EQ(S::SaveColumns(SettingsSaveKind::MidiWithoutPorts).size(), 22u);
    EXPECT_EQ(S::SaveColumns(SettingsSaveKind::Audio).size(), 9u);
    EXPECT_EQ(S::SaveColumns(SettingsSaveKind::Video).size(), 7u);
    std::vector<DbValue> values;
    // values[i] belongs to cols[i], so the loop walks the column list instead of assuming an
    // order. The named columns get recognisable numbers or text. The rest get blobs filled with
    // their own column index: 32 bytes for TrackBANK, DrumEdit and DrumEx1, 16 for the others.
    for (size_t i = 0; i < cols.size(); ++i) {
        const std::string_view col = cols[i];
        if (col == "TempoP") values.emplace_back(int64_t{137});
        else if (col == "ChOff") values.emplace_back(std::string("2,10"));
        else if (col == "Transpose") values.emplace_back(int64_t{-3});
        else if (col == "Volume" || col == "Extra2") values.emplace_back(int64_t{512});
        else values.emplace_back(DbBytes{std::string(col == "TrackBANK" || col == "DrumEdit" || col == "DrumEx1" ? 32 : 16,
                                                      static_cast<char>(i))});
    }
    const auto before = ReadRow(c.db(), S::kWholeRow, 12);
    // The commit's sync fails: the row stays exactly as it was.
    platform::db::FaultVfs::Arm(platform::db::FaultOp::Sync, 1);
    EXPECT_THROW(SaveSongSettings(c.db(), SettingsSaveKind::Midi, 12, values), SQLite::Exception);
    // Shows that the armed fault was really reached. A save that threw earlier for another reason
    // would leave the count at 0.
    EXPECT_GT(platform::db::FaultVfs::Failures(), 0);
    // Disarmed before reading back, so that neither the comparison nor the second save meets a
    // fault.
    platform::db::FaultVfs::Disarm();
    // DbValue compares type as well as content, so a column that came back as another type would
    // also count as a change.
    EXPECT_EQ(ReadRow(c.db(), S::kWholeRow, 12), before);

    std::vector<std::string> trace;
    c.setTrace([&trace](std::string_view s) { trace.emplace_back(s); });
    SaveSongSettings(c.db(), SettingsSaveKind::Midi, 12, values);
    // Cleared before the checks run their own queries, which would otherwise be recorded. The
    // callback also holds a reference to the local trace, which is destroyed before the
    // connection.
    c.setTrace({});
    // One UPDATE between BEGIN and COMMIT.
    ASSERT_EQ(trace.size(), 3u);
    EXPECT_EQ(trace[0], "BEGIN IMMEDIATE");
    // Searching backwards from position 0 can match only at the start, so a result of 0 means that
    // the statement begins with this text.
    EXPECT_EQ(trace[1].rfind("UPDATE Songs SET TempoP = ?", 0), 0u) << trace[1];
    EXPECT_EQ(trace[2], "COMMIT");
    // typeof shows the storage class: 137 must arrive as an integer, not as the text '137'.
    SQLite::Statement q(c.db(), "SELECT typeof(TempoP), TempoP, ChOff, TrackBANK FROM Songs WHERE ID = ?");
    q.bind(1, 12);
    ASSERT_TRUE(q.executeStep());
    EXPECT_EQ(q.getColumn(0).getString(), "integer");
    EXPECT_EQ(q.getColumn(1).getInt(), 137);
    EXPECT_EQ(q.getColumn(2).getString(), "2,10");
    EXPECT_EQ(q.getColumn(3).getBytes(), 32);
    // Other rows are untouched.
    EXPECT_EQ(ReadRow(c.db(), S::kLoadMidi, 3)[4], DbValue{});
}

TEST(StatementCatalogue, ListNamesWithQuotesRoundTrip) {
    FixtureALibrary lib;
    SQLite::Statement w(lib.db, S::kSaveSongList);
    w.bind(1, "Rock 'n' Roll");
    const std::string opts("\x01\xFF\x0C", 3);
    // The overload with pointer and length binds a blob, so the 0xFF byte is stored as it is and
    // never read as text.
    w.bind(2, opts.data(), 3);
    w.bind(3, 5);
    w.exec();
    SQLite::Statement r(lib.db, S::kSongLists);
    int n = 0;
    while (r.executeStep()) {
        ++n;
        // Skipped after counting, so n covers all the rows while the content checks look at list 5
        // alone.
        if (r.getColumn(0).getInt() != 5) continue;
        EXPECT_EQ(r.getColumn(1).getString(), "Rock 'n' Roll");
        EXPECT_EQ(std::string(static_cast<const char*>(r.getColumn(2).getBlob()), 3), opts);
    }
    // Still 40 lists, so the save changed list 5 instead of adding a row.
    EXPECT_EQ(n, 40);
}

// Each case is turned into a WHERE text and its parameters, and the resulting IDs are compared in
// ID order. The case with list 3, type 1 and a selection joins three terms but binds one value,
// the 3, because the type and selection terms need no parameter.
TEST(StatementCatalogue, TheGridQueryFiltersByListTypeAndSelection) {
    FixtureALibrary lib;
    // A zero list, a zero type and an empty selection each mean that the term is left out of the
    // query.
    struct Case {
        const char* what;
        int list, type;
        Ids selection;
        int mode;  // 0 keep the selection, -1 drop it
        Ids rows;
    };
    const Case cases[] = {
        {"nothing", 0, 0, {}, 0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
        {"list, MIDI, kept", 3, 1, {1, 12}, 0, {1, 12}},
        {"list, MIDI, dropped", 3, 1, {1, 12}, -1, {2, 3}},
        {"selection dropped", 0, 0, {5, 9}, -1, {1, 2, 3, 4, 6, 7, 8, 10, 11, 12}},
        {"YouTube", 0, 24, {}, 0, {10}},
        {"one kind, lower case stored", 0, 8, {}, 0, {1, 2}},
    };
    for (const Case& k : cases) {
        std::vector<std::string> terms;
        std::vector<DbValue> params;
        if (k.list) {
            terms.emplace_back(S::kListIs);
            params.emplace_back(int64_t{k.list});
        }
        if (k.type) terms.emplace_back(S::TypeClause(k.type));
        if (!k.selection.empty()) {
            // The selection lives in a table, so it is filled before the query runs. The fourth
            // case expects songs 1 and 12 back, which holds only if {5, 9} replaces the {1, 12} of
            // the case before it.
            FillSelection(lib.db, k.selection);
            terms.emplace_back(k.mode == -1 ? S::kNotInSelection : S::kInSelection);
        }
        std::string where;
        // The first term opens with WHERE and later ones with AND. With no terms the text stays
        // empty and the query is unfiltered.
        for (size_t i = 0; i < terms.size(); ++i) where += (i ? " AND " : " WHERE ") + terms[i];
        // A sort entry is a column ordinal and a descending flag, so {1, false} is ascending ID.
        EXPECT_EQ(QueryIds(lib.db, S::GridIds(where, {{1, false}}), params), k.rows) << k.what;
    }
    // The group entries leave out YouTube (10), the unfiltered entry keeps it.
    for (int entry = 1; entry <= 6; ++entry) {
        const Ids ids = QueryIds(lib.db, S::GridIds(" WHERE " + std::string(S::TypeClause(entry)), {}));
        EXPECT_EQ(std::count(ids.begin(), ids.end(), 10), 0) << entry;
    }
    // The list entry 10 is the quick list's: song 7.
    EXPECT_EQ(QueryIds(lib.db, S::GridIds(" WHERE " + std::string(S::kListIs), {}), {int64_t{10}}), Ids{7});
}

TEST(StatementCatalogue, TheSortOrdersFoldedAndDescendingIsTheExactReverse) {
    FixtureALibrary lib;
    const std::string list3 = " WHERE " + std::string(S::kListIs);
    const std::vector<DbValue> three = {int64_t{3}};
    // Artist sorts folded: Édith before Frank; equal artists go by ID.
    EXPECT_EQ(QueryIds(lib.db, S::GridIds(list3, {{4, false}}), three), (Ids{9, 1, 2, 3, 8, 5, 12}));
    // Key sorts by Extra1's bytes.
    {
        // Parameter 1 is the new value and parameter 2 the song ID. The key is bound by length, as
        // a blob, to match how this column is stored.
        SQLite::Statement u(lib.db, S::UpdateCell(SongsColumn::Extra1));
        const std::string key = "C#";
        u.bind(1, key.data(), 2);
        u.bind(2, 5);
        u.exec();
        // C is byte 0x43, which sorts before the 0xFF bytes of an unknown key such as song 12's,
        // so song 5 comes first.
        EXPECT_EQ(QueryIds(lib.db, S::GridIds(list3, {{17, false}}), three).front(), 5);
    }
    // Grouped by list, then title.
    EXPECT_EQ(QueryIds(lib.db, S::GridIds("", {{2, false}, {3, false}})),
              (Ids{10, 5, 1, 2, 9, 3, 12, 8, 7, 11, 4, 6}));
    // Every column: descending is the ascending order reversed, ties included.
    for (int o = 1; o <= kGridColumnCount; ++o) {
        // An exact reverse needs the ID tie-break to turn round with the column. If equal values
        // kept ascending IDs both ways, songs 1 and 2 with the same artist would read 1, 2 in
        // either direction and the comparison would fail.
        Ids up = QueryIds(lib.db, S::GridIds("", {{o, false}}));
        const Ids down = QueryIds(lib.db, S::GridIds("", {{o, true}}));
        std::reverse(up.begin(), up.end());
        EXPECT_EQ(up, down) << GridColumnName(o);
    }
    // Ordinals outside 1-17 sort by ID.
    for (int o : {0, 18, -5})
        EXPECT_EQ(QueryIds(lib.db, S::GridIds("", {{o, false}})), (Ids{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12})) << o;
}

TEST(StatementCatalogue, DuplicatesIgnoreCaseButNotAccentsAndStatsCountTheKinds) {
    FixtureALibrary lib;
    EXPECT_EQ(DuplicateFileIds(lib.db), (Ids{1, 2}));
    const LibraryStats s = ReadLibraryStats(lib.db);
    // The kinds overlap: 4 + 6 + 2 + 1 is 13 for 12 songs, so the four counts must not be expected
    // to add up to the total.
    EXPECT_EQ(s.total, 12);
    EXPECT_EQ(s.karaoke, 4);
    EXPECT_EQ(s.midi, 6);
    EXPECT_EQ(s.audio, 2);
    EXPECT_EQ(s.video, 1);
    EXPECT_EQ(s.text, 0);
}

// The duplicates view against a reference that groups every path by its
// case fold: runs of three, neighbouring groups, a group whose copies differ
// only in case, accent variants that stay apart, empty and missing paths.
TEST(StatementCatalogue, DuplicatesAreEveryGroupOfPathsEqualButForCase) {
    FixtureALibrary lib;
    WriteSongLibrary(lib.db, make_song_library(2000, 5));
    SQLite::Statement add(lib.db, "INSERT INTO Songs(Title, File) VALUES ('x', ?)");
    for (const char* file : {"/k/a.mid", "/k/A.MID", "/k/a.Mid", "/k/b.mid", "/k/B.mid", "/k/c.mid", "/k/č.mid",
                             "/k/C.mid", "", ""}) {
        add.bind(1, file);
        add.exec();
        // SQLite refuses new bindings on a statement that has run and was not reset, so the next
        // path could not be bound without this.
        add.reset();
    }
    // Two missing paths must not pair up as duplicates. The two empty paths above are real values
    // and do form a group.
    lib.db.exec("INSERT INTO Songs(Title, File) VALUES ('null', NULL), ('null', NULL)");

    // Keyed by the folded path: /k/a.mid, /k/A.MID and /k/a.Mid share one entry with three IDs,
    // while /k/č.mid keeps an entry apart from /k/c.mid and /k/C.mid.
    std::map<std::string, std::vector<int64_t>> groups;
    SQLite::Statement all(lib.db, "SELECT ID, File FROM Songs WHERE File IS NOT NULL ORDER BY ID");
    while (all.executeStep())
        groups[platform::db::TextFold::foldCase(all.getColumn(1).getString())].push_back(all.getColumn(0).getInt64());
    std::set<int64_t> expected;
    for (const auto& [key, ids] : groups)
        if (ids.size() > 1) expected.insert(ids.begin(), ids.end());

    const Ids got = DuplicateFileIds(lib.db);
    EXPECT_EQ(std::set<int64_t>(got.begin(), got.end()), expected);
    // The set above hides repeats, so the lengths are compared as well: an ID returned twice would
    // show up here.
    EXPECT_EQ(got.size(), expected.size()) << "each copy once";
    EXPECT_GT(expected.size(), 50u) << "the generated library holds case variants";
    // In the File index's order, then by ID: the same order SQL gives them.
    Ids ordered;
    // SQL sorts all the paths, and the loop keeps the expected IDs in that sequence, so the result
    // is checked position by position.
    SQLite::Statement q(lib.db, "SELECT ID FROM Songs WHERE File IS NOT NULL ORDER BY File, ID");
    while (q.executeStep())
        if (expected.count(q.getColumn(0).getInt64())) ordered.push_back(q.getColumn(0).getInt64());
    EXPECT_EQ(got, ordered);
}

TEST(StatementCatalogue, TheSelectedRowsToolsTouchOnlyTheSelection) {
    FixtureALibrary lib;
    // This selection stays in place for the whole test; the mute, the author update and both
    // deletes read it.
    FillSelection(lib.db, {4, 5, 7});
    {
        SQLite::Statement q(lib.db, S::kMuteSelectedMidi);
        q.bind(1, "2,10");
        q.exec();
    }
    SQLite::Statement r(lib.db, "SELECT ID FROM Songs WHERE ChOff = ? ORDER BY ID");
    r.bind(1, "2,10");
    Ids muted;
    while (r.executeStep()) muted.push_back(r.getColumn(0).getInt64());
    // Song 5 is selected but not changed, because this tool limits itself to MIDI songs.
    EXPECT_EQ(muted, (Ids{4, 7}));

    // S24 cuts at 128 characters, counting characters, not bytes.
    const std::string longText = std::string(100, 'a') + std::string(40, 'x').replace(0, 2, "é");
    const std::string cut = S::CutTo128(longText);
    // 100 a's, one é and 27 x's make 128 characters, and 100 + 2 + 27 makes 129 bytes. A cut by
    // bytes would stop one x sooner.
    EXPECT_EQ(cut, longText.substr(0, 129));  // é takes two bytes
    {
        SQLite::Statement q(lib.db, S::UpdateSelected(SongsColumn::Author));
        q.bind(1, cut);
        q.exec();
    }
    // Unlike the mute, this update has no filter by kind, so song 5 is included.
    EXPECT_EQ(QueryIds(lib.db, "SELECT ID FROM Songs WHERE Author = ? ORDER BY ID", {cut}), (Ids{4, 5, 7}));

    // S25: a locator row copied to another song by name, then the selection deleted.
    {
        SQLite::Statement ins(lib.db, S::kInsertLocators);
        // The values follow the table's column order: the song ID, ten numbers, ten labels and
        // three closing values. That makes 24, the width checked on the copy below.
        std::vector<DbValue> v = {int64_t{4}};
        for (int i = 0; i < 10; ++i) v.emplace_back(int64_t{1000 * (i + 1)});
        for (int i = 0; i < 10; ++i) v.emplace_back(std::string("L") + std::to_string(i));
        v.insert(v.end(), {int64_t{1}, int64_t{3}, std::string("x1x2")});
        BindValues(ins, v);
        ins.exec();
        SQLite::Statement copy(lib.db, S::kCopyLocators);
        // The target comes first and the source second: song 9 receives the row of song 4.
        copy.bind(1, 9);
        copy.bind(2, 4);
        copy.exec();
    }
    const auto copied = ReadRow(lib.db, S::kLocators, 9);
    ASSERT_EQ(copied.size(), 24u);
    EXPECT_EQ(std::get<std::string>(copied[23]), "x1x2");
    lib.db.exec(S::kDeleteSelectedLocators);
    lib.db.exec(S::kDeleteSelectedSongs);
    // Twelve songs less the three selected.
    EXPECT_EQ(lib.db.execAndGet("SELECT count(*) FROM Songs").getInt(), 9);
    EXPECT_TRUE(ReadRow(lib.db, S::kLocators, 4).empty());
    // Song 9 is outside the selection, so its copy outlives the row it was made from.
    EXPECT_FALSE(ReadRow(lib.db, S::kLocators, 9).empty());
}

TEST(StatementCatalogue, EmptyingTheLibraryKeepsListsPadsAndTheIdSequence) {
    FixtureALibrary lib;
    lib.db.exec(S::kDeleteAllSongs);
    lib.db.exec(S::kDeleteAllLocators);
    EXPECT_EQ(lib.db.execAndGet("SELECT count(*) FROM Songs").getInt(), 0);
    // The two deletes above must leave no rows in SongFold either, or its entries would belong to
    // songs that are gone.
    EXPECT_EQ(lib.db.execAndGet("SELECT count(*) FROM SongFold").getInt(), 0);
    DataRow row;
    row.title = "After";
    // The highest ID was 12, so the next is 13 although the table is empty. Without a kept
    // sequence SQLite would start again at 1, and an old ID could come to mean a new song.
    EXPECT_EQ(AddDataRow(lib.db, row).id, 13);
    EXPECT_EQ(lib.db.execAndGet("SELECT count(*) FROM SongList").getInt(), 40);
    EXPECT_EQ(lib.db.execAndGet("SELECT count(*) FROM SAMPLES").getInt(), 100);
}

TEST(StatementCatalogue, ThePageStatementReadsTheGridColumnsOfBoundIds) {
    FixtureALibrary lib;
    SQLite::Statement q(lib.db, S::kPage);
    // The IDs travel as one JSON array in a single text parameter, so the statement stays the same
    // for any number of rows. ID 99 has no song and simply yields no row.
    q.bind(1, "[12, 3, 99]");
    std::map<int64_t, std::string> titles;
    while (q.executeStep()) {
        EXPECT_EQ(q.getColumnCount(), kGridColumnCount);
        // Result columns count from 0 and grid ordinals from 1, so the title, ordinal 3 in the
        // sorts, is column 2 here. The map keeps the check independent of row order.
        titles[q.getColumn(0).getInt64()] = q.getColumn(2).getString();
    }
    EXPECT_EQ(titles, (std::map<int64_t, std::string>{{3, "Perché no"}, {12, "Rock 'n' Roll"}}));
}

}  // namespace statements_test
}  // namespace zv::test
