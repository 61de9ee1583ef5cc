// The import run on a real library file and real folders: the rows it
// writes, where the files end up, the chunked commits, the stop and the
// messages at its end. The per-file check is scripted here (its own tests
// cover it), so each case shows the run's part alone.

#include "core/language.h"
#include "database/search_index.h"
#include "library/import/import_job.h"
#include "library/import/import_rows.h"
#include "platform/db/connection.h"
#include "platform/fs/place_file.h"
#include "songsettings/songs_cell_codec.h"
#include "tests/platform/temp_dir.h"
#include "tests/support/fake_time.h"
#include "tests/support/import_rig.h"
#include "tests/support/song_library.h"

#include <SQLiteCpp/Database.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zv::import_job_test {

namespace fs = std::filesystem;
using library::CheckedFile;
using library::ImportCalls;
using library::ImportEnd;
using library::ImportEnv;
using library::ImportKind;
using library::ImportReport;
using library::ImportRequest;
using platform_test::ReadFile;
using platform_test::TempDir;
using platform_test::WriteFile;
using test::ReadSongsRows;
using test::RecordingImportUi;
using test::ScriptedCheckLog;
using test::StoredRow;

ino_t Inode(const fs::path& p) {
    struct stat st{};
    return ::stat(p.c_str(), &st) == 0 ? st.st_ino : 0;
}

std::string Hex(std::string_view bytes) {
    static const char* kHex = "0123456789ABCDEF";
    std::string s = "x'";
    for (unsigned char c : bytes) {
        s += kHex[c >> 4];
        s += kHex[c & 15];
    }
    return s + "'";
}

// A library, a source folder, a copy folder and the scripted check.
struct RunRig {
    TempDir dir;
    fs::path library = test::CreateTestLibrary(dir.path());
    fs::path src = dir / "songs";
    fs::path copy = dir / "copy";
    std::shared_ptr<ScriptedCheckLog> log = std::make_shared<ScriptedCheckLog>();
    RecordingImportUi ui;
    platform::fsops::PlaceFaults faults;
    bool injectFaults = false;
    std::vector<std::string> points;

    RunRig() {
        fs::create_directories(src);
        fs::create_directories(copy);
    }
    std::string Add(const std::string& name, const std::string& bytes = "song bytes") {
        WriteFile(src / name, bytes);
        return (src / name).string();
    }
    ImportRequest Files(std::vector<std::string> names) {
        ImportRequest r;
        r.targetList = 23;
        if (names.size() == 1) {
            r.paths = {(src / names[0]).string()};
        } else {
            r.paths = {src.string()};
            r.paths.insert(r.paths.end(), names.begin(), names.end());
        }
        return r;
    }
    ImportEnv Env() {
        ImportEnv env;
        env.libraryFile = library;
        env.makeCheck = test::ScriptedCheckMaker(log);
        env.validVideoReference = [](const std::string& ref) {
            return !ref.empty() && ref.find('/') == std::string::npos && ref.find(' ') == std::string::npos;
        };
        if (injectFaults) env.faults = &faults;
        env.point = [this](std::string_view p) { points.emplace_back(p); };
        return env;
    }
    ImportReport Run(const ImportRequest& req, std::stop_token stop = {}) {
        ImportCalls calls;
        calls.progress = [this](const library::ImportProgress& p) { ui.ShowImportProgress(p); };
        calls.askOverwrite = [this](const std::string& t) { return ui.AskOverwrite(t); };
        return library::RunImport(req, Env(), calls, stop);
    }
    std::vector<StoredRow> Rows() {
        SQLite::Database db(library.string(), SQLite::OPEN_READONLY);
        return ReadSongsRows(db);
    }
};

CheckedFile Checked(const std::string& type, const std::string& title, const std::string& artist,
                    const std::string& karaoke, const std::string& tempo, const std::string& author,
                    const std::string& key = "-   ") {
    CheckedFile f;
    f.result = {"ok", title, artist, karaoke, tempo, author, type};
    f.key = key;
    return f;
}

// Each kind of checked file gives the row the import's column table asks
// for; every column it does not write keeps the schema's default.
TEST(ImportRun, RowsFollowTheColumnTableAndKeepDefaults) {
    RunRig rig;
    const std::string longTitle = [] {
        std::string t;
        for (int i = 0; i < 300; ++i) t += "é";
        return t;
    }();
    std::map<std::string, CheckedFile> script = {
        {"a.mid", Checked("MID", "Track name", "Singer", "Y", "100", "", "D   ")},
        {"b.kar", Checked("KAR", "", "", "Y", "120", "Lyricist", "Eb m")},
        {"c.mid", Checked("MGV", "Groove", "", "N", "90", "", "D   ")},
        {"d.mp3", Checked("MP3", longTitle, "Artist", "N", "", "Composer")},
        {".mid", Checked("MID", "", "", "N", "110", "")},
    };
    for (const auto& [name, cf] : script) rig.Add(name);
    rig.log->script = [&](const std::string& path) { return script.at(fs::path(path).filename().string()); };
    ImportRequest req = rig.Files({"a.mid", "b.kar", "c.mid", "d.mp3", ".mid"});
    req.muteList = "2,10";
    const ImportReport rep = rig.Run(req);
    ASSERT_EQ(rep.end, ImportEnd::Completed);
    EXPECT_EQ(rep.imported, 5);
    const auto rows = rig.Rows();
    ASSERT_EQ(rows.size(), 5u);

    struct Want {
        std::string title, interpreter, author, type, karaoke, tempo, chOff, tempoP, extra1;
    };
    const std::string ff = "x'FFFFFFFF'";
    const Want want[] = {
        {"Track name", "Singer", "", "MID", "Y", "100", "2,10", "100", Hex("D   ")},
        {"b", "", "Lyricist", "KAR", "Y", "120", "2,10", "120", Hex("Eb m")},
        {"Groove", "", "", "MGV", "N", "90", "", "90", ff},  // a groove: neither ChOff nor key
        {longTitle.substr(0, 255 * 2), "Artist", "Composer", "MP3", "N", "NULL", "", "NULL", ff},
        {"", "", "", "MID", "N", "110", "2,10", "110", Hex("-   ")},  // ".mid": the name less four is empty
    };
    const char* names[] = {"a.mid", "b.kar", "c.mid", "d.mp3", ".mid"};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(names[i]);
        const StoredRow& r = rows[i];
        EXPECT_EQ(r.at("Songlist"), "23");
        EXPECT_EQ(std::stoll(r.at("ID")), static_cast<long long>(std::stod(r.at("Ordine"))));
        EXPECT_EQ(r.at("File"), (rig.src / names[i]).string());
        EXPECT_EQ(r.at("Title"), want[i].title);
        EXPECT_EQ(r.at("Interpreter"), want[i].interpreter);
        EXPECT_EQ(r.at("Author"), want[i].author);
        EXPECT_EQ(r.at("Type"), want[i].type);
        EXPECT_EQ(r.at("Karaoke"), want[i].karaoke);
        EXPECT_EQ(r.at("Tempo"), want[i].tempo);
        EXPECT_EQ(r.at("ChOff"), want[i].chOff);
        EXPECT_EQ(r.at("TempoP"), want[i].tempoP);
        EXPECT_EQ(r.at("Extra1"), want[i].extra1);
        // Columns the import never writes.
        EXPECT_EQ(r.at("Transpose"), "0");
        EXPECT_EQ(r.at("Volume"), "100");
        EXPECT_EQ(r.at("Media"), "");
        EXPECT_EQ(r.at("Extra2"), "0");
        EXPECT_EQ(r.at("TrackVol"), "x'" + std::string(32, 'F') + "'");
    }
    EXPECT_EQ(rep.ids.size(), 5u);
}

// "Use file name as title" and "Write Singer from folder name", also with a
// copy (the singer is then the copy folder's name).
TEST(ImportRun, NameAsTitleAndSingerFromFolder) {
    struct Case {
        bool copy;
        std::string interpreter;
    };
    for (const Case& c : {Case{false, "songs"}, Case{true, "copy"}}) {
        RunRig rig;
        rig.Add("My Song.mid");
        rig.log->script = [](const std::string&) { return Checked("MID", "Track", "Artist", "Y", "100", ""); };
        ImportRequest req = rig.Files({"My Song.mid"});
        req.nameAsTitle = true;
        req.singerFromFolder = true;
        req.copyTo = c.copy;
        req.copyFolder = rig.copy.string();
        ASSERT_EQ(rig.Run(req).imported, 1);
        const auto rows = rig.Rows();
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].at("Title"), "My Song");
        EXPECT_EQ(rows[0].at("Interpreter"), c.interpreter);
    }
}

// Copy and move through the run, with the fault injector: where the file
// is, what the row stores, and what the logs say.
TEST(ImportRun, CopyAndMoveOutcomes) {
    struct Case {
        const char* name;
        bool move;
        std::function<void(RunRig&)> before;  // after the source exists
        std::deque<bool> answers;
        bool rowAdded;
        bool sourceRemains;
        std::string targetBytes;  // "" none
        std::string invalidPart;  // in ImportLogInvalid, "" for an empty log
        bool existingListed;
        int questions;
    };
    const std::string bytes = std::string(3 << 20, 'a') + "tail";
    const Case cases[] = {
        {"copy", false, {}, {}, true, true, bytes, "", false, 0},
        {"move", true, {}, {}, true, false, bytes, "", false, 0},
        {"move across devices", true, [](RunRig& r) {
             r.injectFaults = true;
             r.faults.exdevOnLink = true;
         },
         {}, true, false, bytes, "", false, 0},
        {"target exists, Yes", false, [](RunRig& r) { WriteFile(r.copy / "s.mid", "old"); }, {true}, true, true,
         bytes, "", false, 1},
        {"target exists, No", true, [](RunRig& r) { WriteFile(r.copy / "s.mid", "old"); }, {false}, false, true,
         "old", "", true, 1},
        {"identical target", false, [&](RunRig& r) { WriteFile(r.copy / "s.mid", bytes); }, {true}, true, true,
         bytes, "", false, 1},
        {"disk full halfway", false, [](RunRig& r) {
             r.injectFaults = true;
             r.faults.enospcAfterBytes = 1 << 20;
         },
         {}, false, true, "", "*  - Copy failed: ", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunRig rig;
        const std::string path = rig.Add("s.mid", bytes);
        rig.Add("next.mid");  // the run goes on after a failure
        if (c.before) c.before(rig);
        rig.ui.answers = c.answers;
        ImportRequest req = rig.Files({"s.mid", "next.mid"});
        req.copyTo = true;
        req.moveFiles = c.move;
        req.copyFolder = rig.copy.string();
        const ImportReport rep = rig.Run(req);
        EXPECT_EQ(rep.end, ImportEnd::Completed);
        EXPECT_EQ(static_cast<int>(rig.ui.questions.size()), c.questions);
        const auto rows = rig.Rows();
        ASSERT_EQ(rows.size(), c.rowAdded ? 2u : 1u);
        if (c.rowAdded) {
            EXPECT_EQ(rows[0].at("File"), (rig.copy / "s.mid").string());
        }
        EXPECT_EQ(rows.back().at("File"), (rig.copy / "next.mid").string());
        EXPECT_EQ(fs::exists(path), c.sourceRemains);
        if (c.sourceRemains) {
            EXPECT_EQ(ReadFile(path), bytes);
        }
        if (c.targetBytes.empty()) {
            EXPECT_FALSE(fs::exists(rig.copy / "s.mid"));
        } else {
            EXPECT_EQ(ReadFile(rig.copy / "s.mid"), c.targetBytes);
        }
        if (c.invalidPart.empty()) {
            EXPECT_EQ(rep.invalidLog, "");
        } else {
            EXPECT_NE(rep.invalidLog.find(path + c.invalidPart), std::string::npos) << rep.invalidLog;
        }
        EXPECT_EQ(rep.existingLog.find((rig.copy / "s.mid").string() + "\r\n") != std::string::npos,
                  c.existingListed);
        for (const auto& e : fs::directory_iterator(rig.copy))
            EXPECT_FALSE(e.path().filename().string().ends_with(".zvpart")) << e.path();
    }
}

TEST(ImportRun, MoveOnOneFileSystemLinksAndDeletesTheSourceAfterTheCommit) {
    RunRig rig;
    const std::string path = rig.Add("s.mid", "linked bytes");
    const ino_t inode = Inode(path);
    // At the commit the source must still be there; it goes after it.
    bool sourceAtCommit = false, sourceAfterCommit = true;
    ImportEnv env = rig.Env();
    env.point = [&](std::string_view p) {
        if (p == library::importpoints::kInCommit) sourceAtCommit = fs::exists(path);
        if (p == library::importpoints::kAfterCommit) sourceAfterCommit = fs::exists(path);
    };
    ImportRequest req = rig.Files({"s.mid"});
    req.copyTo = true;
    req.moveFiles = true;
    req.copyFolder = rig.copy.string();
    const ImportReport rep = library::RunImport(req, env, {}, {});
    EXPECT_EQ(rep.imported, 1);
    EXPECT_TRUE(sourceAtCommit);
    EXPECT_TRUE(sourceAfterCommit);
    EXPECT_FALSE(fs::exists(path));
    EXPECT_EQ(Inode(rig.copy / "s.mid"), inode);
    EXPECT_EQ(ReadFile(rig.copy / "s.mid"), "linked bytes");
}

// The copy folder is the file's own folder: the question comes; Yes adds
// the row and touches nothing, No changes nothing.
TEST(ImportRun, CopyFolderIsTheFilesOwnFolder) {
    for (bool yes : {true, false}) {
        for (bool move : {false, true}) {
            SCOPED_TRACE(std::string(yes ? "Yes" : "No") + (move ? " move" : " copy"));
            RunRig rig;
            const std::string path = rig.Add("s.mid", "own");
            rig.ui.answers = {yes};
            ImportRequest req = rig.Files({"s.mid"});
            req.copyTo = true;
            req.moveFiles = move;
            req.copyFolder = rig.src.string();
            const ImportReport rep = rig.Run(req);
            EXPECT_EQ(rig.ui.questions, std::vector<std::string>{path});
            EXPECT_EQ(ReadFile(path), "own");
            EXPECT_EQ(rig.Rows().size(), yes ? 1u : 0u);
            EXPECT_EQ(rep.existingLog.empty(), yes);
        }
    }
}

TEST(ImportRun, CdgCompanionFollowsAndAMoveNeverOverwritesOne) {
    struct Case {
        const char* name;
        bool move;
        bool targetCdgExists;
        std::string targetCdg;  // bytes after
        bool sourceCdgRemains;
        bool listed;
    };
    const Case cases[] = {
        {"copy", false, false, "graphics", true, false},
        {"copy over an old .cdg", false, true, "graphics", true, false},
        {"move", true, false, "graphics", false, false},
        {"move onto an existing .cdg", true, true, "old cdg", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunRig rig;
        rig.Add("k.mp3", "audio");
        rig.Add("K.CDG", "graphics");  // found without regard to case
        if (c.targetCdgExists) WriteFile(rig.copy / "k.cdg", "old cdg");
        ImportRequest req = rig.Files({"k.mp3"});
        req.copyTo = true;
        req.moveFiles = c.move;
        req.copyFolder = rig.copy.string();
        const ImportReport rep = rig.Run(req);
        EXPECT_EQ(rep.imported, 1);
        EXPECT_EQ(ReadFile(rig.copy / "k.cdg"), c.targetCdg);
        EXPECT_EQ(fs::exists(rig.src / "K.CDG"), c.sourceCdgRemains);
        EXPECT_EQ(rep.invalidLog.find("Companion .cdg not moved: target exists") != std::string::npos, c.listed);
    }
}

TEST(ImportRun, UnwritableCopyFolderRunsNothing) {
    RunRig rig;
    const std::string path = rig.Add("s.mid");
    ImportRequest req = rig.Files({"s.mid"});
    req.copyTo = true;
    req.copyFolder = (rig.dir / "missing").string();
    const ImportReport rep = rig.Run(req);
    EXPECT_EQ(rep.end, ImportEnd::CopyFolderUnavailable);
    EXPECT_EQ(rep.failure, req.copyFolder);
    EXPECT_TRUE(rig.log->checked.empty());
    EXPECT_TRUE(rig.Rows().empty());
    LanguageState lang;
    const auto msgs = library::ImportEndMessages(rep, lang);
    ASSERT_EQ(msgs.size(), 1u);
    EXPECT_EQ(msgs[0].icon, MsgIcon::Critical);
}

// Paths are checked before anything reads them; a refused path gets its
// line and the run goes on.
TEST(ImportRun, PathsAreCheckedBeforeUse) {
    RunRig rig;
    rig.Add("good.mid");
    fs::create_directories(rig.src / "folder.mid");
    ::mkfifo((rig.src / "pipe.mid").c_str(), 0644);
    ImportRequest req = rig.Files({"good.mid", "missing.mid", "folder.mid", "pipe.mid", "..", "a/b.mid",
                                   std::string("bad\x01name.mid"), std::string("\xff\xfe.mid")});
    const ImportReport rep = rig.Run(req);
    EXPECT_EQ(rep.imported, 1);
    EXPECT_EQ(rig.log->checked, std::vector<std::string>{(rig.src / "good.mid").string()});
    const std::string s = rig.src.string();
    for (const std::string& line : {s + "/missing.mid*  - File not found", s + "/folder.mid*  - Not a regular file",
                                    s + "/pipe.mid*  - Not a regular file", s + "/..*  - File not found",
                                    s + "/a/b.mid*  - File not found",
                                    s + "/bad\x01name.mid*  - File name contains control characters",
                                    s + "/\xff\xfe.mid*  - File name is not valid UTF-8"})
        EXPECT_NE(rep.invalidLog.find(line + "\r\n"), std::string::npos) << line;
}

// The songs of every chunk are in the search index when their chunk
// commits: found by title, accents and blanks aside, across the chunk
// boundary, and the trigram tables pass their own check.
TEST(ImportRun, EveryChunksSongsAreFoundByTheSearch) {
    RunRig rig;
    std::vector<std::string> names;
    for (int i = 0; i < 1003; ++i) names.push_back("Canzone " + std::to_string(i) + ".mid");
    names.push_back("Perché no.mid");
    for (const std::string& n : names) rig.Add(n);
    ImportRequest req = rig.Files(names);
    req.nameAsTitle = true;
    const ImportReport rep = rig.Run(req);
    ASSERT_EQ(rep.imported, 1004);
    platform::db::Connection c(rig.library, platform::db::OpenMode::WorkerWrite);
    SearchIndex index(c.db());
    EXPECT_EQ(index.MatchIds(SearchField::Title, "canzone 100").size(), 4u);  // 100, 1000-1002
    EXPECT_EQ(index.MatchIds(SearchField::Title, "perche no").size(), 1u);
    EXPECT_EQ(index.MatchTitlesNoBlanks("canzone1002").size(), 1u);
    EXPECT_EQ(c.db().execAndGet("SELECT count(*) FROM SongFold").getInt(), 1004);
    for (const char* fts : {"SongSearch", "SongContains"})
        EXPECT_NO_THROW(c.db().exec(std::string("INSERT INTO ") + fts + "(" + fts + ", rank) VALUES ('integrity-check', 0)"))
            << fts;
}

// A failing commit of the second chunk: the first 1,000 rows stay, none of
// the other 500, and no source of the failed chunk is deleted.
TEST(ImportRun, FailedCommitKeepsEarlierChunksAndTheFailedChunksSources) {
    RunRig rig;
    std::vector<std::string> names;
    for (int i = 0; i < 1500; ++i) {
        names.push_back("f" + std::to_string(i) + ".mid");
        rig.Add(names.back(), "b" + std::to_string(i));
    }
    {
        // A library in use (one song already): a run of this size writes each
        // chunk with its folds, not in bulk.
        platform::db::Connection c(rig.library, platform::db::OpenMode::WorkerWrite);
        c.db().exec("INSERT INTO Songs (Title, File) VALUES ('kept', '/elsewhere/kept.mid')");
        // On the search copy: the chunk's songs go in with the connection's
        // triggers off, then one statement folds them into SongFold.
        c.db().exec("CREATE TRIGGER fail_second_chunk BEFORE INSERT ON SongFold "
                    "WHEN (SELECT count(*) FROM SongFold) >= 1001 BEGIN SELECT RAISE(ABORT, 'disk says no'); END");
    }
    ImportRequest req = rig.Files(names);
    req.copyTo = true;
    req.moveFiles = true;
    req.copyFolder = rig.copy.string();
    const ImportReport rep = rig.Run(req);
    EXPECT_EQ(rep.end, ImportEnd::CommitFailed);
    EXPECT_EQ(rep.imported, 1000);
    EXPECT_NE(rep.failure.find("disk says no"), std::string::npos);
    EXPECT_EQ(rig.Rows().size(), 1001u);
    for (int i = 0; i < 1500; ++i) {
        const bool firstChunk = i < 1000;
        EXPECT_EQ(fs::exists(rig.src / names[i]), !firstChunk) << names[i];
        EXPECT_EQ(ReadFile(rig.copy / names[i]), "b" + std::to_string(i)) << names[i];
    }
    LanguageState lang;
    const auto msgs = library::ImportEndMessages(rep, lang);
    ASSERT_FALSE(msgs.empty());
    EXPECT_EQ(msgs[0].icon, MsgIcon::Critical);
    EXPECT_NE(msgs[0].text.find("1000"), std::string::npos);
}

// Every row goes through the same few INSERT texts; no statement text
// carries a file name, a title or an ID.
TEST(ImportRun, StatementTextsCarryNoValues) {
    RunRig rig;
    std::vector<std::string> names = {"O'Brien #1 [live].mid", "Ünïcödé 50%.kar", "plain.mp3", "zzitem.ytb"};
    for (const auto& n : names) rig.Add(n);
    rig.log->script = [](const std::string& path) {
        CheckedFile f = ScriptedCheckLog::ByExtension(path);
        f.result[1] = "Title " + fs::path(path).stem().string();
        f.result[5] = path.ends_with(".mp3") ? "Some Author" : "";
        f.result[4] = path.ends_with(".mid") ? "100" : "";
        f.ytbReference = "dQw4w9WgXcQ";
        f.ytbKey = "Am  ";
        return f;
    };
    std::vector<std::string> sql;
    std::mutex m;
    platform::db::SetStatementTrace([&](std::string_view s) {
        std::lock_guard lock(m);
        sql.emplace_back(s);
    });
    const ImportReport rep = rig.Run(rig.Files(names));
    platform::db::SetStatementTrace({});
    ASSERT_EQ(rep.imported, 4);
    int inserts = 0;
    for (const std::string& s : sql) {
        if (s.starts_with("INSERT INTO Songs")) ++inserts;
        for (const std::string& n : names) EXPECT_EQ(s.find(fs::path(n).stem().string()), std::string::npos) << s;
        EXPECT_EQ(s.find("dQw4w9WgXcQ"), std::string::npos) << s;
        for (long long id : rep.ids) EXPECT_EQ(s.find("= " + std::to_string(id)), std::string::npos) << s;
    }
    EXPECT_GE(inserts, 1);
    const auto rows = rig.Rows();
    EXPECT_EQ(rows[3].at("File"), "dQw4w9WgXcQ");
    EXPECT_EQ(rows[3].at("Extra1"), Hex("Am  "));
}

TEST(ImportRun, YouTubeItemRow) {
    RunRig rig;
    ImportRequest req;
    req.kind = ImportKind::YouTube;
    req.targetList = 23;
    std::string title(300, 't');
    std::string artist(300, 'a');
    req.item = {" dQw4w9WgXcQ ", title, artist, "The Author", "Eb m"};
    ImportReport rep = rig.Run(req);
    ASSERT_EQ(rep.imported, 1);
    auto rows = rig.Rows();
    ASSERT_EQ(rows.size(), 1u);
    const StoredRow& r = rows[0];
    EXPECT_EQ(r.at("Songlist"), "23");
    EXPECT_EQ(r.at("File"), "dQw4w9WgXcQ");
    EXPECT_EQ(r.at("Type"), "YTB");
    EXPECT_EQ(r.at("Karaoke"), "Y");
    EXPECT_EQ(r.at("TempoP"), "NULL");
    EXPECT_EQ(r.at("Title"), std::string(255, 't'));
    EXPECT_EQ(r.at("Interpreter"), artist);  // in full
    EXPECT_EQ(r.at("Author"), "The Author");
    EXPECT_EQ(r.at("Extra1"), Hex("Eb m"));
    EXPECT_EQ(std::stoll(r.at("ID")), static_cast<long long>(std::stod(r.at("Ordine"))));
    LanguageState lang;
    const auto msgs = library::ImportEndMessages(rep, lang);
    ASSERT_EQ(msgs.size(), 1u);
    EXPECT_EQ(msgs[0].text, Ui(lang, 184) + "song list 23");

    // A reference that could be a path adds nothing.
    req.item.reference = "../../etc/passwd";
    rep = rig.Run(req);
    EXPECT_EQ(rep.imported, 0);
    EXPECT_EQ(rig.Rows().size(), 1u);
    EXPECT_NE(rep.invalidLog.find("Not a valid YouTube reference"), std::string::npos);
}

// The messages at the end, in order.
TEST(ImportRun, EndMessagesInOrder) {
    LanguageState lang;
    struct Case {
        const char* name;
        ImportReport report;
        std::vector<std::pair<std::string, std::string>> boxes;  // title, text
    };
    auto rep = [](ImportEnd end, bool single, int n, std::string invalid, std::string existing) {
        ImportReport r;
        r.end = end;
        r.singlePath = single;
        r.imported = n;
        r.targetList = 23;
        r.invalidLog = std::move(invalid);
        r.existingLog = std::move(existing);
        return r;
    };
    const Case cases[] = {
        {"one file", rep(ImportEnd::Completed, true, 1, "", ""), {{"", Ui(lang, 184) + "song list 23"}}},
        {"one file refused", rep(ImportEnd::Completed, true, 0, "/x.mid*  - Invalid file\r\n", ""),
         {{Ui(lang, 123), "/x.mid*  - Invalid file\r\n"}}},
        {"three files, one existing", rep(ImportEnd::Completed, false, 2, "", "/b.mid\r\n"),
         {{"", Ui(lang, 185) + "2 songs in song list 23"}, {Ui(lang, 380), "/b.mid\r\n"}}},
        {"count, invalid, existing", rep(ImportEnd::Completed, false, 1, "/i\r\n", "/e\r\n"),
         {{"", Ui(lang, 185) + "1 songs in song list 23"}, {Ui(lang, 123), "/i\r\n"}, {Ui(lang, 380), "/e\r\n"}}},
        {"stopped: logs only", rep(ImportEnd::Stopped, false, 10, "/i\r\n", ""), {{Ui(lang, 123), "/i\r\n"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto msgs = library::ImportEndMessages(c.report, lang);
        ASSERT_EQ(msgs.size(), c.boxes.size());
        for (std::size_t i = 0; i < msgs.size(); ++i) {
            EXPECT_EQ(msgs[i].title, c.boxes[i].first);
            EXPECT_EQ(msgs[i].text, c.boxes[i].second);
        }
    }
}

// Stop after file 10 of 1,000: no later file is checked, the rows of the
// ten are committed, and the report says stopped. The check blocks in file
// 10 until the stop arrives, as a slow probe would.
TEST(ImportJob, StopAfterTenFilesCommitsThemAndChecksNoMore) {
    RunRig rig;
    std::vector<std::string> names;
    for (int i = 0; i < 1000; ++i) {
        names.push_back("f" + std::to_string(1000 + i) + ".mid");
        rig.Add(names.back());
    }
    std::mutex m;
    std::condition_variable cv;
    bool inTenth = false;
    rig.log->onCheck = [&](const std::string& path) {
        if (path.ends_with("f1009.mid")) {
            std::lock_guard lock(m);
            inTenth = true;
            cv.notify_all();
        }
    };
    test::ManualUiQueue queue;
    test::FakeMonotonicClock clock;
    ImportRequest req = rig.Files(names);
    std::atomic<bool> stopNow{false};
    ImportEnv env = rig.Env();
    // File by file: a pool checks ahead of the writer (its stop is
    // ImportTree.AStopInAPooledRunKeepsTheFilesBeforeItInOrder).
    env.checkWorkers = 1;
    env.point = [&](std::string_view p) {
        // Hold the worker at the start of file 11 until the stop was sent.
        if (p == library::importpoints::kFileStart && inTenth) {
            while (!stopNow.load()) std::this_thread::yield();
        }
    };
    library::ImportJob job(req, env, rig.ui, queue.Poster(), clock);
    job.Start();
    {
        std::unique_lock lock(m);
        cv.wait(lock, [&] { return inTenth; });
    }
    job.RequestStop();
    stopNow.store(true);
    job.StopAndWait();
    ASSERT_EQ(rig.ui.reports.size(), 1u);
    const ImportReport& rep = rig.ui.reports[0];
    EXPECT_EQ(rep.end, ImportEnd::Stopped);
    EXPECT_EQ(rep.imported, 10);
    EXPECT_EQ(rig.log->checked.size(), 10u);
    EXPECT_EQ(rig.Rows().size(), 10u);
    // The queued calls that arrive after the delivery do nothing.
    queue.Drain();
    EXPECT_EQ(rig.ui.reports.size(), 1u);

    // Import again: the run starts from the first path.
    rig.log->onCheck = {};
    // File by file again, so the first path checked is the run's first.
    ImportEnv againEnv = rig.Env();
    againEnv.checkWorkers = 1;
    library::ImportJob again(req, againEnv, rig.ui, queue.Poster(), clock);
    again.Start();
    while (again.Running()) std::this_thread::yield();
    again.StopAndWait();
    EXPECT_EQ(rig.log->checked[10], (rig.src / names[0]).string());
}

// A stop while the overwrite question is open withdraws it: it counts as
// No, nothing is written over the old target, and the worker ends.
TEST(ImportJob, StopWithdrawsTheQuestion) {
    RunRig rig;
    rig.Add("s.mid", "new");
    WriteFile(rig.copy / "s.mid", "old");
    test::ManualUiQueue queue;
    test::FakeMonotonicClock clock;
    ImportRequest req = rig.Files({"s.mid"});
    req.copyTo = true;
    req.copyFolder = rig.copy.string();
    library::ImportJob job(req, rig.Env(), rig.ui, queue.Poster(), clock);
    job.Start();
    // Wait until the question was posted; do not answer it.
    while (queue.Pending() < 2) std::this_thread::yield();  // progress, then the question
    job.StopAndWait();
    queue.Drain();  // the withdrawn question never reaches the window
    EXPECT_TRUE(rig.ui.questions.empty());
    EXPECT_EQ(ReadFile(rig.copy / "s.mid"), "old");
    EXPECT_TRUE(rig.Rows().empty());
    ASSERT_EQ(rig.ui.reports.size(), 1u);
}

// Progress reaches the window at most 20 times a second (on the run's
// clock), and its last value always arrives.
TEST(ImportJob, ProgressIsThrottled) {
    RunRig rig;
    std::vector<std::string> names;
    for (int i = 0; i < 50; ++i) {
        names.push_back("p" + std::to_string(i) + ".txt");
        rig.Add(names.back());
    }
    test::ManualUiQueue queue;
    test::FakeMonotonicClock clock;
    ImportEnv env = rig.Env();
    // 10 ms of the run's clock per file: 50 files are half a second.
    env.point = [&](std::string_view p) {
        if (p == library::importpoints::kFileStart) clock.Advance(10);
    };
    library::ImportJob job(rig.Files(names), env, rig.ui, queue.Poster(), clock);
    job.Start();
    while (job.Running()) std::this_thread::yield();
    queue.Drain();
    ASSERT_EQ(rig.ui.reports.size(), 1u);
    EXPECT_LE(rig.ui.progress.size(), 12u);  // 0.5 s at 20 a second, plus the first and the last
    EXPECT_GE(rig.ui.progress.size(), 2u);
    EXPECT_EQ(rig.ui.progress.back().value, 50);
    EXPECT_EQ(rig.ui.progress.back().maximum, 50);
}

}  // namespace zv::import_job_test
