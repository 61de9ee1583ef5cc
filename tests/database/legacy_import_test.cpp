// The old-database import over the fake reader: what reaches the sink, the
// summary, progress, cancel and refusals.

#include "database/legacy_import.h"
#include "platform/legacydb/fake_legacy_reader.h"
#include "platform/text_codec.h"
#include "tests/support/fake_time.h"
#include "tests/support/old_libraries.h"
#include "tests/support/recording_legacy_sink.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

namespace zv::database {
namespace legacy_import_test {

using platform::legacydb::FakeLegacyReader;
using platform::legacydb::LegacyRow;
using platform::legacydb::LegacyValue;

using test::Old4xRow;

// The password is one that a test can recognise at the reader, and the probe finds no file, so
// results do not depend on the disk of the machine.
LegacyImportOptions Options() {
    LegacyImportOptions o;
    o.password = "582914";
    o.probes.fileExists = [](const std::string&) { return false; };
    return o;
}

// Calls RunLegacyImport directly, without the command's questions or its swap. Sink and captions
// pile up over runs, so each case makes its own Rig.
struct Rig {
    FakeLegacyReader reader;
    test::RecordingLegacySink sink;
    std::atomic<bool> cancel{false};
    std::vector<std::string> captions;
    LegacyImportProgress progress{nullptr, [this](const std::string& c) { captions.push_back(c); }};

    LegacyImportResult run(LegacyKind kind, const std::string& path = "/old/lib.zv47",
                           LegacyImportOptions o = Options()) {
        return RunLegacyImport(reader, kind, path, o, sink, progress, cancel);
    }
};

TEST(LegacyImport, FourXRowsReachTheSinkAndBadOnesAreCountedWithReasons) {
    Rig rig;
    auto& t = test::AddOld4xSongs(rig.reader, {});
    // One row for each kind of refusal among good ones. Row numbers in the reasons count source
    // rows from one, bad ones included: the row with the empty name is "row 4" although only one
    // song was stored before it.
    t.rows = {Old4xRow(0, "/m/a.mid"), Old4xRow(41, "/m/b.mid"), Old4xRow(3, "/m/c.kar"), Old4xRow(40, "")};
    t.rows[2][9] = LegacyValue::text("up");
    t.rows.push_back(Old4xRow(39, "/m/d.mp3"));
    const auto r = rig.run(LegacyKind::V4x);
    EXPECT_EQ(r.status, LegacyImportStatus::Done);
    EXPECT_EQ(r.summary.songs, 2);
    EXPECT_EQ(r.summary.skipped, 3);
    EXPECT_EQ(r.summary.reasons, (std::vector<std::string>{"row 2: list number out of range",
                                                           "row 3: not a number in field 9", "row 4: empty file name"}));
    ASSERT_EQ(rig.sink.songs.size(), 2u);
    EXPECT_EQ(rig.sink.songs[0].list, 1);
    // Old list number 39 plus one, the highest list a song reaches here.
    EXPECT_EQ(rig.sink.songs[1].list, 40);
    EXPECT_EQ(rig.sink.songs[1].type, "MP3");
    // The built-in password is handed over for 4.x files only.
    EXPECT_EQ(rig.reader.openedPassword, "582914");
    Rig other;
    // A lone ID column is too little for a 5.0 import, so its result is ignored; the file is
    // opened before the columns are checked, and only the password matters here.
    other.reader.addTable("Songs", {"ID"});
    other.run(LegacyKind::V50, "/old/x.zv5pdb");
    EXPECT_EQ(other.reader.openedPassword, "");
}

TEST(LegacyImport, SummaryKeepsTheFirstTwentyReasons) {
    Rig rig;
    auto& t = test::AddOld4xSongs(rig.reader, {});
    // All thirty rows are bad. The count goes on to 30 while the reasons stop at 20, and an import
    // without a single song still ends as Done.
    for (int k = 0; k < 30; ++k) t.rows.push_back(Old4xRow(50, "/m/x.mid"));
    const auto r = rig.run(LegacyKind::V4x);
    EXPECT_EQ(r.status, LegacyImportStatus::Done);
    EXPECT_EQ(r.summary.skipped, 30);
    ASSERT_EQ(r.summary.reasons.size(), 20u);
    EXPECT_EQ(r.summary.reasons.back(), "row 20: list number out of range");
}

TEST(LegacyImport, ProgressCaptionsAreThePartsAndAtMostTenASecond) {
    test::FakeMonotonicClock clock;
    Rig rig;
    rig.progress.clock = &clock;
    auto& t = test::AddOld4xSongs(rig.reader, {});
    for (int k = 1; k <= 50; ++k) t.rows.push_back(Old4xRow(0, "/m/" + std::to_string(k) + ".mid"));
    // Time moves only here, 30 ms before each row, so the number of captions does not depend on
    // the speed of the machine.
    rig.reader.beforeRow = [&](std::int64_t) { clock.Advance(30); };
    rig.run(LegacyKind::V4x);
    ASSERT_FALSE(rig.captions.empty());
    EXPECT_EQ(rig.captions.front(), "1 / 50 : /m/1.mid");
    EXPECT_EQ(rig.captions.back(), "50 / 50 : /m/50.mid");
    // 50 rows 30 ms apart: 1.5 s, so about 15 captions plus the last.
    EXPECT_LE(rig.captions.size(), 17u);
    // A limiter that waits 100 ms from its last caption passes every fourth row, as 4 x 30 = 120:
    // rows 1, 5, ... 49 are 13 captions, and the last row makes 14.
    EXPECT_GE(rig.captions.size(), 14u);
}

LegacyRow Row55(int id, const std::string& file) {
    // As many cells as the 5.5 song table has columns. Those not set below keep their default
    // value, so a test row carries only an ID, list, title, file and type.
    LegacyRow r(36);
    r[0] = LegacyValue::integer(id);
    r[1] = LegacyValue::integer(2);
    r[2] = LegacyValue::text("Song " + std::to_string(id));
    r[5] = LegacyValue::text(file);
    r[6] = LegacyValue::text("MID");
    return r;
}

// Takes the column names from the import's own list, so the cell positions in Row55 must follow
// that order.
void Add55Songs(FakeLegacyReader& reader, std::vector<LegacyRow> rows) {
    std::vector<std::string> names;
    for (auto n : V55SongColumns()) names.emplace_back(n);
    reader.addTable("Songs", names).rows = std::move(rows);
}

TEST(LegacyImport, V55KeepsIdsAndMapsA35ColumnLocatoriByName) {
    Rig rig;
    Add55Songs(rig.reader, {Row55(900, "/m/a.mid"), Row55(17, "/m/b.mid")});
    std::vector<std::string> loc = {"ID_Song"};
    for (int k = 1; k <= 10; ++k) loc.push_back("Loc" + std::to_string(k));
    for (int k = 1; k <= 10; ++k) loc.push_back("Name" + std::to_string(k));
    loc.push_back("StartLoc");
    loc.push_back("EndLoc");
    // Columns unknown to our table, to be dropped: 1 + 10 + 10 + 2 + 12 = 35 in all.
    for (int k = 1; k <= 12; ++k) loc.push_back("Spare" + std::to_string(k));
    ASSERT_EQ(loc.size(), 35u);
    LegacyRow l(35);
    l[0] = LegacyValue::integer(900);
    l[1] = LegacyValue::integer(480);
    // Name1 follows ID_Song and the ten Loc columns, hence index 11.
    l[11] = LegacyValue::text("Verse");
    // The same row twice: both must arrive, since locators are not merged by song.
    rig.reader.addTable("Locatori", loc).rows = {l, l};
    const auto r = rig.run(LegacyKind::V55, "/old/x.zv5pro");
    EXPECT_EQ(r.status, LegacyImportStatus::Done);
    EXPECT_EQ(r.summary.songs, 2);
    EXPECT_EQ(r.summary.locators, 2);
    ASSERT_EQ(rig.sink.inserted.size(), 2u);
    // The IDs come through in file order, 900 before 17, neither sorted nor renumbered.
    EXPECT_EQ(rig.sink.inserted[0].find("ID")->i, 900);
    EXPECT_EQ(rig.sink.inserted[1].find("ID")->i, 17);
    ASSERT_EQ(rig.sink.locators.size(), 2u);
    EXPECT_EQ(rig.sink.locators[0].find("Loc1")->i, 480);
    EXPECT_EQ(rig.sink.locators[0].find("Name1")->s, "Verse");
    // The 35 columns less the 12 spare ones.
    EXPECT_EQ(rig.sink.locators[0].cells.size(), 23u);  // no LocStruct in the old table
    // One note for each dropped column, not for each row, or two rows would give 24.
    EXPECT_EQ(r.summary.notes.size(), 12u);
    EXPECT_EQ(r.summary.notes.front(), "Locatori column dropped: Spare1");
    // Locator captions end in the song's ID, where song captions end in the file name.
    EXPECT_EQ(rig.captions.back(), "Import LOCATORS :2 / 2 : 900");
}

TEST(LegacyImport, V55WithEmptyOrNoLocatoriIsASuccess) {
    for (bool table : {true, false}) {
        Rig rig;
        Add55Songs(rig.reader, {Row55(5, "/m/a.mid")});
        if (table) rig.reader.addTable("Locatori", {"ID_Song", "Loc1"});
        const auto r = rig.run(LegacyKind::V55, "/old/x.zv5pro");
        EXPECT_EQ(r.status, LegacyImportStatus::Done);
        EXPECT_EQ(r.summary.songs, 1);
        EXPECT_EQ(r.summary.locators, 0);
    }
}

TEST(LegacyImport, V50RowsGoThroughTheAddedRowPath) {
    Rig rig;
    auto& t = rig.reader.addTable("Songs", {"ID", "Songlist", "Title", "Interpreter", "Author", "File", "Type", "Karaoke",
                                            "Tempo", "ChOff", "TempoP", "Transpose"});
    t.rows.push_back({LegacyValue::integer(3), LegacyValue::integer(7), LegacyValue::text("A"), LegacyValue::null(),
                      LegacyValue::null(), LegacyValue::text("/m/a.kar"), LegacyValue::text("KAR"), LegacyValue::text("Y"),
                      LegacyValue::null(), LegacyValue::text("1,2"), LegacyValue::null(), LegacyValue::integer(0)});
    // The Home5 kind reads the same twelve columns as 5.0. Its rows land in `songs`, as 4.x rows
    // do, and not in `inserted` like those of 5.5.
    const auto r = rig.run(LegacyKind::Home5, "/old/x.zv5db");
    EXPECT_EQ(r.status, LegacyImportStatus::Done);
    ASSERT_EQ(rig.sink.songs.size(), 1u);
    // The old Tempo cell is null, so the default of 120 is used.
    EXPECT_EQ(rig.sink.songs[0].tempo, 120);
    EXPECT_EQ(rig.sink.songs[0].chOff, "1,2");
    // The old ID 3 lives on as the order number.
    EXPECT_EQ(rig.sink.songs[0].ordine, 3);
    EXPECT_EQ(rig.captions.front(), "1 / 1 : /m/a.kar");
}

TEST(LegacyImport, RefusalsFailuresAndCancel) {
    {  // a key of no old version
        Rig rig;
        const auto r = rig.run(LegacyKind::None, "/x/ZV6.zv6pro");
        EXPECT_EQ(r.status, LegacyImportStatus::Refused);
        // Refused by its kind alone, before a row is read.
        EXPECT_EQ(rig.reader.readCalls, 0);
    }
    {  // not readable (a text file renamed .zv47)
        Rig rig;
        rig.reader.openError = "not a Jet database";
        const auto r = rig.run(LegacyKind::V4x);
        // A file that cannot be opened is Refused; one that breaks off during its rows, further
        // down, is Failed with the same message.
        EXPECT_EQ(r.status, LegacyImportStatus::Refused);
        EXPECT_EQ(r.message, "cannot be read");
    }
    {  // no table of ours
        Rig rig;
        rig.reader.addTable("Other", {"A"});
        EXPECT_EQ(rig.run(LegacyKind::V4x).status, LegacyImportStatus::Refused);
    }
    {  // 5.0 without one of its twelve columns
        Rig rig;
        rig.reader.addTable("Songs", {"ID", "Title"});
        const auto r = rig.run(LegacyKind::V50, "/x/a.zv5pdb");
        EXPECT_EQ(r.status, LegacyImportStatus::Refused);
        // ID is there, so the first gap in column order is Songlist, and that is the one named.
        EXPECT_EQ(r.message, "missing column Songlist");
    }
    {  // the reader fails halfway (a dump that died)
        Rig rig;
        auto& t = test::AddOld4xSongs(rig.reader, {});
        for (int k = 0; k < 5; ++k) t.rows.push_back(Old4xRow(0, "/m/a.mid"));
        rig.reader.failAfterRows = 3;
        const auto r = rig.run(LegacyKind::V4x);
        EXPECT_EQ(r.status, LegacyImportStatus::Failed);
        EXPECT_EQ(r.message, "cannot be read");
    }
    {  // the staging write fails
        Rig rig;
        auto& t = test::AddOld4xSongs(rig.reader, {});
        for (int k = 0; k < 5; ++k) t.rows.push_back(Old4xRow(0, "/m/a.mid"));
        rig.sink.failAt = 2;
        const auto r = rig.run(LegacyKind::V4x);
        EXPECT_EQ(r.status, LegacyImportStatus::Failed);
        EXPECT_EQ(r.message, "disk I/O error");
        // failAt counts from zero: songs 0 and 1 are stored and the third write fails. The import
        // does not take the two back out of the sink.
        EXPECT_EQ(rig.sink.songs.size(), 2u);
    }
    {  // cancel during the rows
        Rig rig;
        auto& t = test::AddOld4xSongs(rig.reader, {});
        for (int k = 0; k < 100; ++k) t.rows.push_back(Old4xRow(0, "/m/a.mid"));
        rig.reader.beforeRow = [&](std::int64_t n) {
            if (n == 10) rig.cancel = true;
        };
        const auto r = rig.run(LegacyKind::V4x);
        EXPECT_EQ(r.status, LegacyImportStatus::Cancelled);
        // An upper bound, not an exact count: the flag is raised just before a row, which may or
        // may not still be written. An ignored cancel would leave 100.
        EXPECT_LE(rig.sink.songs.size(), 10u);
    }
}

}  // namespace legacy_import_test
}  // namespace zv::database
