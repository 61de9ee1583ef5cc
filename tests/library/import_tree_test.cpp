// A generated tree of every kind the import takes, with awkward names,
// imported through the program's own check: each run gives exactly one row
// per file, each equal to the row worked out here from the generator's
// manifest alone.

#include "library/import/import_check.h"
#include "library/import/import_job.h"
#include "library/import/import_walk.h"
#include "library/import/program_check.h"
#include "online/ytb.h"
#include "tests/platform/temp_dir.h"
#include "tests/support/fake_media_probe.h"
#include "tests/support/import_rig.h"
#include "tests/support/import_tree.h"
#include "tests/support/song_library.h"

#include <SQLiteCpp/Database.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace zv::import_tree_test {

namespace fs = std::filesystem;
using test::ImportTreeFile;
using test::StoredRow;

// Generates a tree of files, imports it into fresh libraries through library::RunImport and
// compares the stored Songs rows with the rows Expected works out. The first test runs four option
// sets over one tree. The other two go through ImportWithWorkers, which gathers rows, folds,
// search answers and the report in a PoolRun, so runs with different worker counts compare value
// by value. The runs of one test share the tree and the fake probe, but each writes a library in
// its own program folder, so no row carries over. Probe answers must be scripted before a full
// check runs.
constexpr const char* kPattern =
    "*.mid;*.kar;*.mp3;*.wav;*.mpg;*.avi;*.mp4;*.flv;*.wmv;*.txt;*.rtf;*.jpg;*.bmp;*.gif;*.ytb";

// The options that vary between runs, read both when the request is filled and by Expected, so the
// import and the expectation cannot drift apart. The tables fill it by position, so a field moved
// or inserted here changes what their values mean.
struct RunShape {
    const char* name;
    bool quick = true;
    bool groove = false;
    bool nameAsTitle = false;
    bool singerFromFolder = false;
};

// Writes bytes as an upper-case blob literal, the text form the expected blob columns are compared
// in.
std::string HexOf(std::string_view bytes) {
    static const char* kHex = "0123456789ABCDEF";
    std::string s = "x'";
    // The unsigned type matters: a byte above 0x7F in a signed char would give a negative index
    // after the shift.
    for (unsigned char c : bytes) {
        s += kHex[c >> 4];
        s += kHex[c & 15];
    }
    return s + "'";
}

// Code points, as the import counts them.
std::string FirstCodePoints(const std::string& s, std::size_t n) {
    std::size_t i = 0, k = 0;
    while (i < s.size() && k < n) {
        const auto c = static_cast<unsigned char>(s[i]);
        // The lead byte gives the length of the sequence: 0xC3, which opens "é", falls below 0xE0
        // and so steps two bytes.
        i += c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        ++k;
    }
    // The cut lands between characters in well-formed UTF-8: "aé" cut to one gives "a", not a
    // broken half. An index past the end is harmless, because substr stops at the end of the
    // string.
    return s.substr(0, i);
}
// Counts the bytes that are not continuation bytes (10xxxxxx), so the three bytes of "aé" count as
// two.
std::size_t CodePoints(const std::string& s) {
    std::size_t k = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++k;
    return k;
}

// The row the column table asks for, from the manifest alone.
StoredRow Expected(const ImportTreeFile& f, const RunShape& run) {
    const std::string name = fs::path(f.path).filename().string();
    // Drops the last four code points, the dot and a three-letter extension: "song.mid" has eight
    // and keeps "song". The test for four or fewer also keeps the unsigned subtraction from
    // wrapping round.
    const std::string fromName = CodePoints(name) <= 4 ? "" : FirstCodePoints(name, CodePoints(name) - 4);
    const std::string& e = f.extension;
    const bool midi = e == "MID" || e == "KAR";
    const bool audio = e == "MP3" || e == "WAV";
    // These are the values of a kind that no branch below touches, such as a video or a picture.
    // Tempo is the word NULL because the rows are compared as text.
    std::string type = e, karaoke = "N", title, artist, author, tempo = "NULL", extra1 = "x'FFFFFFFF'", file = f.path;
    if (midi) {
        type = run.groove ? "MGV" : e;
        karaoke = f.lyrics ? "Y" : "N";
        title = f.trackName;
        tempo = std::to_string(f.bpm);
        // The four characters become x'2D202020'. A groove run keeps the four FF bytes instead.
        if (!run.groove) extra1 = HexOf("-   ");
    } else if (audio) {
        if (f.cdg) {
            type = "CDG";
            karaoke = "Y";
        }
        // This comes after the CDG case on purpose: in a groove run such a song ends as AGV but
        // keeps its Karaoke "Y".
        if (run.groove) type = "AGV";
        // Under the quick check the tags stay unread, so the title is still empty here and falls
        // back to the file name further down, while artist and author stay empty.
        if (!run.quick) {
            title = f.tagTitle;
            artist = f.tagArtist;
            author = f.tagComposer;
        }
    } else if (e == "TXT" || e == "RTF") {
        karaoke = "Y";
    } else if (e == "YTB") {
        karaoke = "Y";
        title = f.ytbLines[0];
        artist = f.ytbLines[1];
        author = f.ytbLines[2];
        extra1 = HexOf(f.ytbLines[3]);
        // The File column holds the reference, not the path of the file on disk, so lookups by
        // File must use the expected row's value.
        file = f.ytbReference;
    }
    // The name wins over a tag or track title when the run asks for it, and otherwise only fills a
    // gap. For a name of four code points or fewer the title stays empty.
    if (title.empty() || run.nameAsTitle) title = fromName;
    // The folder's name replaces even an artist read from a tag or a reference file.
    if (run.singerFromFolder) artist = fs::path(f.path).parent_path().filename().string();
    StoredRow r;
    r["Songlist"] = "23";
    r["File"] = file;
    // Title and Interpreter are cut at 255 code points, not bytes. Author is expected uncut.
    r["Title"] = FirstCodePoints(title, 255);
    r["Interpreter"] = FirstCodePoints(artist, 255);
    r["Author"] = author;
    r["Type"] = type;
    r["Karaoke"] = karaoke;
    r["Tempo"] = tempo;
    r["TempoP"] = tempo;
    // The request's mute list is stored only for a final type of MID or KAR, so a MIDI file
    // imported as MGV gets an empty text.
    r["ChOff"] = (type == "MID" || type == "KAR") ? "2,10" : "";
    r["Extra1"] = extra1;
    // Untouched columns keep the schema's defaults.
    r["Transpose"] = "0";
    r["Volume"] = "100";
    r["Media"] = "";
    r["TextFile"] = "";
    r["Extra2"] = "0";
    r["Locators"] = "0";
    // Sixty-four F digits stand for 32 bytes of FF.
    r["DrumEx1"] = "x'" + std::string(64, 'F') + "'";
    return r;
}

TEST(ImportTree, EveryKindGivesExactlyTheManifestsRows) {
    platform_test::TempDir dir;
    const fs::path tree = dir / "tree";
    test::ImportTreeShape shape;
    shape.files = 160;
    shape.perFolder = 40;
    const std::vector<ImportTreeFile> files = test::MakeImportTree(tree, shape);
    // The set names each parent folder once, however many files it holds, and sorts them, so the
    // request lists no folder twice.
    std::set<std::string> folders;
    for (const auto& f : files) folders.insert(fs::path(f.path).parent_path().string());
    // Makes sure the tree really holds a path of more than 300 bytes; without one the long-path
    // case would pass untested.
    bool longPath = false;
    for (const auto& f : files) longPath = longPath || f.path.size() > 300;
    ASSERT_TRUE(longPath);

    auto probe = std::make_shared<test::FakeMediaProbe>();
    for (const auto& f : files)
        if (f.extension == "MP3") probe->Script(f.path, {0, f.tagTitle, f.tagArtist, f.tagComposer});

    const RunShape runs[] = {
        {"quick check"},
        {"full check", false},
        {"groove", true, true},
        {"name as title, singer from folder", true, false, true, true},
    };
    int n = 0;
    for (const RunShape& run : runs) {
        SCOPED_TRACE(run.name);
        // A number per run gives prog0 to prog3, each with an empty library of its own.
        const fs::path programFolder = dir / ("prog" + std::to_string(n++));
        const fs::path library = test::CreateTestLibrary(programFolder);
        library::ImportRequest req;
        req.kind = library::ImportKind::Folders;
        req.folders.assign(folders.begin(), folders.end());
        req.pattern = kPattern;
        req.targetList = 23;
        req.quickCheck = run.quick;
        req.groove = run.groove;
        req.nameAsTitle = run.nameAsTitle;
        req.singerFromFolder = run.singerFromFolder;
        req.muteList = "2,10";
        library::CheckOptions options;
        // The check is built from these options and the job from the request, so quick and groove
        // have to be set alike in both.
        options.quickCheck = run.quick;
        options.groove = run.groove;
        library::ImportEnv env;
        env.libraryFile = library;
        env.makeCheck = library::MakeProgramCheck(options, probe);
        env.collectFiles = [](const std::string& folder, const std::string& pattern, const std::atomic<bool>& stop) {
            return library::CollectFilesForImport(folder, pattern, stop);
        };
        env.validVideoReference = [](const std::string& r) { return online::IsValidVideoReference(r); };
        // The probe is shared by the four runs and its calls add up, so the test compares with the
        // count just before this run instead of with zero.
        const auto probesBefore = probe->Calls().size();
        const library::ImportReport rep = library::RunImport(req, env, {}, {});
        EXPECT_EQ(rep.end, library::ImportEnd::Completed);
        EXPECT_EQ(rep.invalidLog, "");
        // The quick check never probes.
        if (run.quick) {
            EXPECT_EQ(probe->Calls().size(), probesBefore);
        }

        SQLite::Database db(library.string(), SQLite::OPEN_READONLY);
        const std::vector<StoredRow> rows = test::ReadSongsRows(db);
        // Equal counts together with the lookups below rule out both a missing and a surplus row.
        EXPECT_EQ(rows.size(), files.size());
        std::map<std::string, StoredRow> byFile;
        for (const StoredRow& r : rows) {
            // Ordine is parsed as a floating-point number and then cut to an integer, so a text
            // such as "12.0" matches ID 12.
            EXPECT_EQ(std::stoll(r.at("ID")), static_cast<long long>(std::stod(r.at("Ordine"))));
            byFile[r.at("File")] = r;
        }
        for (const ImportTreeFile& f : files) {
            const StoredRow want = Expected(f, run);
            auto it = byFile.find(want.at("File"));
            // This must be an ASSERT, because the next line dereferences the iterator.
            ASSERT_NE(it, byFile.end()) << f.path;
            // Only the columns named by Expected are compared; ID and Ordine are left to the check
            // above.
            for (const auto& [column, value] : want) EXPECT_EQ(it->second.at(column), value) << f.path << " " << column;
        }
    }
}

}  // namespace zv::import_tree_test

namespace zv::import_tree_test {
namespace {

// What one run leaves behind, in plain ordered containers, so that two runs compare with == and a
// difference in order shows up as well as one in content.
struct PoolRun {
    std::vector<StoredRow> songs;
    std::vector<std::string> folds;     // SongFold rows, one text each
    std::vector<std::string> searches;  // the search table's answers
    library::ImportReport report;
};

// The same tree, checked on `workers` threads; what the library holds after.
PoolRun ImportWithWorkers(const fs::path& programFolder, const std::vector<std::string>& folders, int workers,
                          bool quick, const std::shared_ptr<test::FakeMediaProbe>& probe,
                          const std::function<void(std::string_view)>& point = {},
                          std::stop_source* stop = nullptr) {
    const fs::path library = test::CreateTestLibrary(programFolder);
    library::ImportRequest req;
    req.kind = library::ImportKind::Folders;
    req.folders = folders;
    req.pattern = kPattern;
    req.targetList = 23;
    req.quickCheck = quick;
    req.muteList = "2,10";
    library::CheckOptions options;
    options.quickCheck = quick;
    library::ImportEnv env;
    env.libraryFile = library;
    env.makeCheck = library::MakeProgramCheck(options, probe);
    env.collectFiles = [](const std::string& folder, const std::string& pattern, const std::atomic<bool>& s) {
        return library::CollectFilesForImport(folder, pattern, s);
    };
    env.validVideoReference = [](const std::string& r) { return online::IsValidVideoReference(r); };
    // Between the two runs compared for one check mode, only this and the program folder differ.
    env.checkWorkers = workers;
    env.point = point;
    PoolRun out;
    // Without a stop source the run gets an empty token, which can never report a stop.
    out.report = library::RunImport(req, env, {}, stop ? stop->get_token() : std::stop_token{});
    SQLite::Database db(library.string(), SQLite::OPEN_READONLY);
    out.songs = test::ReadSongsRows(db);
    // A NULL joined with || makes the whole text NULL, so a missing Author is turned into an empty
    // string first.
    SQLite::Statement q(db, "SELECT ID || '|' || Title || '|' || Interpreter || '|' || ifnull(Author, '') || '|' || "
                            "File FROM SongFold ORDER BY ID");
    while (q.executeStep()) out.folds.push_back(q.getColumn(0).getString());
    // Searches of the folded texts through the trigram index.
    for (const char* text : {"son", "ÀÉÎ", "o'", "track", "artist 1", "zzz"}) {
        // The inner query sorts the ids before they are joined, so equal results give equal texts
        // such as "3,17".
        SQLite::Statement s(db, "SELECT group_concat(rowid) FROM (SELECT rowid FROM SongContains WHERE SongContains "
                                "MATCH ? ORDER BY rowid)");
        // The double quotes make the text one phrase, so the apostrophe and the space are searched
        // for and not read as query syntax.
        s.bind(1, "\"" + std::string(text) + "\"");
        // group_concat over no rows still returns one row, holding NULL; that becomes an empty
        // answer.
        out.searches.push_back(s.executeStep() && !s.getColumn(0).isNull() ? s.getColumn(0).getString() : "");
    }
    return out;
}

// A generated tree of `count` files, a hundred to a folder, its folders in
// order, and a probe that answers nothing until scripted.
struct PoolTree {
    std::vector<ImportTreeFile> files;
    std::vector<std::string> folders;
    std::shared_ptr<test::FakeMediaProbe> probe = std::make_shared<test::FakeMediaProbe>();
};

PoolTree MakePoolTree(const fs::path& where, int count) {
    test::ImportTreeShape shape;
    shape.files = count;
    shape.perFolder = 100;
    PoolTree t;
    t.files = test::MakeImportTree(where, shape);
    // Sorted and without repeats, so every run over this tree is given the folders in the same
    // order.
    std::set<std::string> folderSet;
    for (const auto& f : t.files) folderSet.insert(fs::path(f.path).parent_path().string());
    t.folders.assign(folderSet.begin(), folderSet.end());
    return t;
}

// A run large enough for the check pool writes exactly the rows, folds and
// search answers of the same run checked file by file, in file order, under
// the quick and the full check.
TEST(ImportTree, ThePooledCheckWritesWhatTheCheckFileByFileWrites) {
    platform_test::TempDir dir;
    const auto [files, folders, probe] = MakePoolTree(dir / "tree", 1200);
    // Scripted before either run, because the full check expects these tags in the rows.
    for (const auto& f : files)
        if (f.extension == "MP3") probe->Script(f.path, {0, f.tagTitle, f.tagArtist, f.tagComposer});
    int n = 0;
    for (const bool quick : {true, false}) {
        SCOPED_TRACE(quick ? "quick check" : "full check");
        const PoolRun one = ImportWithWorkers(dir / ("one" + std::to_string(n)), folders, 1, quick, probe);
        const PoolRun pool = ImportWithWorkers(dir / ("pool" + std::to_string(n)), folders, 6, quick, probe);
        ++n;
        // Checks the reference run first: two runs that both lost the same files would otherwise
        // agree.
        ASSERT_EQ(one.songs.size(), files.size());
        EXPECT_EQ(pool.report.imported, one.report.imported);
        EXPECT_EQ(pool.report.invalidLog, one.report.invalidLog);
        // Compares every column read, the IDs included, and the order of the rows.
        EXPECT_EQ(pool.songs, one.songs);
        EXPECT_EQ(pool.folds, one.folds);
        EXPECT_EQ(pool.searches, one.searches);
        // And each row is the manifest's.
        std::map<std::string, const StoredRow*> byFile;
        // The map points into pool.songs, which outlives it and is not changed meanwhile.
        for (const StoredRow& r : pool.songs) byFile[r.at("File")] = &r;
        // Groove and the two naming options stay false, as ImportWithWorkers leaves them unset in
        // the request.
        RunShape shapeOfRun{"", quick};
        for (const ImportTreeFile& f : files) {
            const StoredRow want = Expected(f, shapeOfRun);
            auto it = byFile.find(want.at("File"));
            ASSERT_NE(it, byFile.end()) << f.path;
            for (const auto& [column, value] : want) EXPECT_EQ(it->second->at(column), value) << f.path << column;
        }
    }
}

// A stop in a pooled run commits exactly the files before it, in order.
TEST(ImportTree, AStopInAPooledRunKeepsTheFilesBeforeItInOrder) {
    platform_test::TempDir dir;
    const auto [files, folders, probe] = MakePoolTree(dir / "tree", 1500);
    // The complete run on one worker is the reference. The probe needs no script here, because the
    // check is quick.
    const PoolRun all = ImportWithWorkers(dir / "all", folders, 1, true, probe);
    std::stop_source stop;
    int starts = 0;
    const PoolRun part = ImportWithWorkers(
        dir / "part", folders, 4, true, probe,
        [&](std::string_view p) {
            // The point's name is tested first, so other points do not advance the count. The stop
            // comes as file 1234 starts, which leaves 1233 files done.
            if (p == library::importpoints::kFileStart && ++starts == 1234) stop.request_stop();
        },
        &stop);
    EXPECT_EQ(part.report.end, library::ImportEnd::Stopped);
    EXPECT_EQ(part.report.handled, 1233);
    ASSERT_EQ(part.songs.size(), 1233u);
    // Compares by position, so the stopped run must hold the first 1233 rows of the complete one,
    // with no gap and no later file slipped in.
    for (std::size_t i = 0; i < part.songs.size(); ++i) EXPECT_EQ(part.songs[i], all.songs[i]) << i;
}

}  // namespace
}  // namespace zv::import_tree_test
