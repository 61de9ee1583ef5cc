// The duplicate test: a stored File counts when it ends with the file's
// name, compared without regard to case only, every character literal; the
// stored files are read by one query per run, and the run's own rows count.

#include "database/add_data_row.h"
#include "database/statements.h"
#include "library/import/import_check.h"
#include "mixer/key_names.h"
#include "platform/db/connection.h"
#include "tests/support/fake_media_probe.h"
#include "tests/support/media_fixtures.h"
#include "tests/support/song_library.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace zv::test::importdups {
namespace {

namespace fs = std::filesystem;
using library::DuplicateTable;

TEST(ImportDuplicates, SuffixMatchWithoutCaseOrPatternCharacters) {
    const std::vector<std::string> stored = {"/a/mysong.mp3", "/other/SONG.MP3", "C:\\Karaoke\\legacy.mp3",
                                             "/m/s\xC3\xB3ng.mp3", "/x/It's #1 [live]*?.mp3",
                                             "/k/\xC3\x89T\xC3\x89.kar"};
    DuplicateTable t;
    t.Assign(stored);
    // The same files added one by one by a run, in another order, answer
    // as the stored ones do.
    DuplicateTable run;
    run.Assign({});
    for (auto it = stored.rbegin(); it != stored.rend(); ++it) run.Add(*it);
    const struct {
        const char* path;
        bool found;
    } cases[] = {
        {"/new/song.mp3", true},          // "/a/mysong.mp3" ends with it, as the old suffix pattern did
        {"/new/Song.Mp3", true},
        {"/new/legacy.MP3", true},        // a legacy path with backslashes
        {"/new/s\xC3\xB3ng.mp3", true},
        {"/new/sOng.mp3", true},
        {"/new/ong.mp3", true},
        {"/new/song.mp", false},          // the extension is part of the name
        {"/new/it's #1 [LIVE]*?.mp3", true},
        {"/new/its #1 [live]xx.mp3", false},  // "*" and "?" match only themselves
        {"/new/it's 71 [live]*?.mp3", false}, // "#" is not a digit wildcard
        {"/new/it's #1 l*?.mp3", false},      // "[...]" is not a character set
        {"/new/\xC3\xA9t\xC3\xA9.kar", true},   // case folds beyond ASCII
        {"/new/ete.kar", false},              // accents do not fold
        {"/new/other.mp3", false},
        {"/new/", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(t.Contains(c.path), c.found) << c.path;
        EXPECT_EQ(run.Contains(c.path), c.found) << "added: " << c.path;
    }
    // "/m/sóng.mp3" is not "song.mp3": paths never fold accents.
    DuplicateTable accents;
    accents.Assign({"/m/s\xC3\xB3ng.mp3"});
    EXPECT_FALSE(accents.Contains("/new/song.mp3"));
    EXPECT_EQ(library::FileNameKey("C:\\Karaoke\\SONG.Mp3"), "song.mp3");
    EXPECT_EQ(library::FileNameKey("/a/b/\xC3\x89T\xC3\x89.kar"), "\xC3\xA9t\xC3\xA9.kar");
}

struct LibraryRig {
    QTemporaryDir dir{QDir::tempPath() + "/zv-dups-XXXXXX"};
    fs::path root() const { return fs::path(dir.path().toStdString()); }
    FakeMediaProbe probe;
    library::CheckOptions options() const {
        library::CheckOptions o;
        o.skipExisting = true;
        WriteKeySignatureNames(o.keyNames);
        o.programFolder = root() / "program";
        return o;
    }
};

TEST(ImportDuplicates, OneQueryPerRunAndTheRunsOwnRowsCount) {
    LibraryRig rig;
    const fs::path file = CreateTestLibrary(rig.root() / "program");
    {
        platform::db::Connection c(file, platform::db::OpenMode::WorkerWrite);
        DataRowInserter rows(c.db());
        for (const char* f : {"/music/Stored.mp3", "C:\\Karaoke\\old.kar", "/music/bad.mid"}) {
            DataRow r;
            r.list = 1;
            r.title = "x";
            r.file = f;
            r.type = "MP3";
            ASSERT_TRUE(rows.add(r).stored);
        }
    }
    platform::db::Connection worker(file, platform::db::OpenMode::WorkerRead);
    std::vector<std::string> trace;
    worker.setTrace([&](std::string_view sql) { trace.emplace_back(sql); });

    library::FileChecker checker(rig.options(), rig.probe);
    checker.duplicates().Load(worker.db());
    const fs::path in = rig.root() / "in";
    const std::string stored = WriteFileBytes(in / "stored.MP3", Mp3Bytes());
    const std::string old = WriteFileBytes(in / "OLD.kar", SmfBytes({NotesTrack(10)}));
    const std::string fresh = WriteFileBytes(in / "fresh.txt", "x");
    const std::string again = WriteFileBytes(in / "sub" / "FRESH.txt", "x");
    const std::string bad = WriteFileBytes(in / "bad.mid", "RIFF....");

    checker.Check(stored);
    EXPECT_EQ(checker.result()[0], "db");
    checker.Check(old);
    EXPECT_EQ(checker.result()[0], "db");
    checker.Check(fresh);
    EXPECT_EQ(checker.result()[0], "ok");
    // The run registers the file; a second file of that name is then existing.
    checker.duplicates().Add(fresh);
    checker.Check(again);
    EXPECT_EQ(checker.result()[0], "db");
    // An invalid MIDI file whose name is stored is in both lists and ends "db".
    checker.Check(bad);
    EXPECT_EQ(checker.result()[0], "db");
    EXPECT_EQ(checker.invalidLog, bad + "*  - Invalid file\r\n");
    EXPECT_EQ(checker.existingLog, stored + "\r\n" + old + "\r\n" + again + "\r\n" + bad + "\r\n");

    ASSERT_EQ(trace.size(), 1u);
    EXPECT_EQ(trace[0], SongDbStatements::kAllFiles);
}

}  // namespace
}  // namespace zv::test::importdups
