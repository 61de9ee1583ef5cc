// The command that imports an old database, over recording peers: its
// questions in order, what leaves the library untouched, and when the
// staging library is swapped in.

#include "core/app.h"
#include "core/core_state.h"
#include "core/language.h"
#include "core/services.h"
#include "database/legacy_import.h"
#include "platform/legacydb/fake_legacy_reader.h"
#include "tests/support/fake_services.h"
#include "tests/support/old_libraries.h"
#include "tests/support/recording_legacy_sink.h"
#include "tests/support/scripted_dialogs.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zv::database {
namespace legacy_command_test {

using platform::legacydb::FakeLegacyReader;
using platform::legacydb::LegacyRow;
using platform::legacydb::LegacyValue;

using test::Old4xRow;

// Stands in for the program around the command: each peer writes a word to `log`, so a test can
// compare the whole order of calls. Nothing here runs on another thread, so once
// CmdImportFrom47_Click returns, the job, its done callback and any swap are over and can be
// checked at once. Set the answers, the fake file and the flags before the click.
struct Rig {
    App app;
    std::shared_ptr<test::ScriptedMessageBox> boxes = std::make_shared<test::ScriptedMessageBox>();
    std::shared_ptr<test::ScriptedDialogs> dialogs = std::make_shared<test::ScriptedDialogs>();
    std::vector<std::string> log;
    std::vector<std::string> captions;
    test::RecordingLegacySink sink;
    // The peers read both flags when they are called, so a test can change them after the Rig is
    // built.
    bool beginOk = true;
    bool swapOk = true;
    // Builds the fake file the command reads.
    std::function<void(FakeLegacyReader&)> file = [](FakeLegacyReader&) {};
    // Empty both before a reader is opened and after an open with an empty password, so an empty
    // value alone does not prove that a file was opened.
    std::string passwordSeen;
    std::function<void()> duringJob;
    // Declared last so that it is destroyed first, while the log, sink and app its callbacks point
    // into still exist.
    std::unique_ptr<LegacyImportCommand> cmd;

    // The callbacks below capture `this`, so a Rig must stay where it was built; the tests keep
    // each one as a local.
    Rig() {
        LoadLanguageStrings(app, "EN");
        app.core.services.messages = boxes;
        app.core.services.dialogs = dialogs;
        app.core.opt.LegacyDbPassword = "123456";
        LegacyImportEnv env;
        env.services = &app.core.services;
        env.lang = &app.core.lang;
        env.programFolder = "/zv";
        // Looked up on each call rather than copied here, so a later change of the option would be
        // seen.
        env.password = [this] { return app.core.opt.LegacyDbPassword; };
        // `file` fills the reader before the command gets it, so its tables or its open error are
        // in place when open() runs. It is called on each make, which lets a test assign `file`
        // after construction.
        env.makeReader = [this] {
            auto r = std::make_unique<RecordingReader>(this);
            file(*r);
            return std::unique_ptr<platform::legacydb::LegacyTableReader>(std::move(r));
        };
        env.probes.fileExists = [](const std::string&) { return false; };
        LegacyImportPeers p;
        // Logged even when it answers false, which is how the busy case can expect a log of
        // exactly "begin".
        p.BeginCommand = [this] {
            log.push_back("begin");
            return beginOk;
        };
        p.EndCommand = [this] { log.push_back("end"); };
        // Continues at once, as if the copy had been written; without the call to `then` the
        // command would never get to its file dialog.
        p.SaveCopy = [this](std::function<void()> then) {
            log.push_back("save copy");
            then();
        };
        p.LockDatabaseWindow = [this](bool on) { log.push_back(on ? "lock" : "unlock"); };
        p.MousePause = [this] { log.push_back("pause"); };
        p.MouseReady = [this] { log.push_back("ready"); };
        p.PostProgress = [this](const std::string& c) { captions.push_back(c); };
        // The import writes to the recording sink, not to a real library. A staging name is given
        // only for Done, so after a cancel or a failure there is nothing to swap in. Code 5 is
        // what the failed write case later finds in its box as "Error #5".
        p.BuildStaging = [this](const std::function<LegacyImportResult(LegacyImportSink&)>& fill) {
            log.push_back("staging");
            LegacyStagingOutcome o;
            o.import = fill(sink);
            if (o.import.status == LegacyImportStatus::Done) o.staging = "/zv/Database/.zv6-staging-import-1";
            if (o.import.status == LegacyImportStatus::Failed) o.code = 5;
            return o;
        };
        p.SwapIn = [this](const std::string& staging, std::string* error) {
            log.push_back("swap " + staging);
            if (!swapOk && error) *error = "rename failed";
            return swapOk;
        };
        p.Discard = [this](const std::string& staging) { log.push_back("discard " + staging); };
        // Runs the work and then its completion inline, so "staging" lands in the log between
        // "worker" and "unlock" on every run.
        p.RunJob = [this](std::function<void()> work, std::function<void()> done) {
            log.push_back("worker");
            if (duringJob) duringJob();
            work();
            done();
        };
        cmd = std::make_unique<LegacyImportCommand>(std::move(env), std::move(p));
    }

    struct RecordingReader : FakeLegacyReader {
        // The pointer is not owned; the Rig outlives the command that uses the reader.
        explicit RecordingReader(Rig* rig) : rig_(rig) {}
        bool open(const std::string& path, const std::string& password, std::string* error) override {
            // Noted before the base class opens anything, so the password is known even when the
            // open is made to fail.
            rig_->passwordSeen = password;
            return FakeLegacyReader::open(path, password, error);
        }
        Rig* rig_;
    };

    std::vector<std::string> texts() const {
        std::vector<std::string> out;
        for (const auto& b : boxes->shown) out.push_back(b.text);
        return out;
    }
    // Replaces what is queued. Answers are used in the order the boxes appear, and a closing
    // message needs none: three answers serve a run that shows four boxes.
    void answer(std::initializer_list<MsgAnswer> a) { boxes->answers.assign(a.begin(), a.end()); }
};

void Songs4x(FakeLegacyReader& r, std::vector<LegacyRow> rows) { test::AddOld4xSongs(r, std::move(rows)); }

const std::string kNothing = "Nothing was imported: the database is unchanged.";

TEST(LegacyImportCommand, NoToTheFirstQuestionOrACancelledDialogChangesNothing) {
    {
        Rig rig;
        rig.answer({MsgAnswer::No});
        rig.cmd->CmdImportFrom47_Click();
        EXPECT_EQ(rig.boxes->shown.size(), 1u);
        EXPECT_EQ(rig.boxes->shown[0].title, "Info");
        EXPECT_TRUE(rig.dialogs->asked.empty());
        EXPECT_TRUE(rig.log.empty());
    }
    {
        Rig rig;
        // Yes to the import and Yes to the backup, but no file is queued for the dialog, which
        // therefore counts as cancelled. The log then holds no "begin": the command claims the
        // database only after a file is chosen.
        rig.answer({MsgAnswer::Yes, MsgAnswer::Yes});
        rig.cmd->CmdImportFrom47_Click();
        // The copy is offered before the file; the library is never emptied.
        EXPECT_EQ(rig.log, std::vector<std::string>{"save copy"});
        EXPECT_EQ(rig.dialogs->asked, std::vector<std::string>{"open"});
        ASSERT_EQ(rig.boxes->shown.size(), 3u);
        EXPECT_EQ(rig.boxes->shown[1].text,
                  "A backup of the current database is recommended\r\nSave the current database now?");
        EXPECT_EQ(rig.boxes->shown[2].text, kNothing);
    }
}

TEST(LegacyImportCommand, TheFileDialogOffersTheOldFormats) {
    Rig rig;
    // No to the backup goes straight to the file dialog. It has no queued answer, so the run ends
    // there, but the request it received is kept for the checks.
    rig.answer({MsgAnswer::Yes, MsgAnswer::No});
    rig.cmd->CmdImportFrom47_Click();
    ASSERT_EQ(rig.dialogs->fileRequests.size(), 1u);
    const auto& req = rig.dialogs->fileRequests[0];
    // The suggested name is built on the program folder given to the command, here "/zv".
    EXPECT_EQ(req.fileName, "/zv/Database/zv5.zv5pro");
    ASSERT_EQ(req.filters.size(), 4u);
    EXPECT_EQ(req.filters[0].caption, "Zavora 5.5 Database  (*.zv5pro)");
    EXPECT_EQ(req.filters[1].patterns, "*.zv45;*.zv46;*.zv47");
    EXPECT_EQ(req.filters[2].caption, "Zavora 5.0.0 Database  (*.zv5pdb)");
    EXPECT_EQ(req.filters[3].patterns, "*.zv5db");
}

TEST(LegacyImportCommand, FilesThatAreNotOldDatabasesAreRefusedWithoutASwap) {
    // `asks346` marks the path whose extension brings up the skip question. That question comes
    // before the file is opened, so the unreadable .zv47 shows four boxes (import, backup, skip,
    // refusal) and the others three.
    const struct Case {
        const char* path;
        bool readable;
        std::string box;
        bool asks346;
    } cases[] = {
        {"/in/ZV6.zv6pro", true, "Not supported file -/in/ZV6.zv6pro\r\nnot a database of this program", false},
        {"/in/list.txt", true, "Not supported file -/in/list.txt\r\nnot a database of this program", false},
        {"/in/notes.zv47", false, "Not supported file -/in/notes.zv47\r\ncannot be read", true},
        {"/in/other.zv5pdb", true, "Not supported file -/in/other.zv5pdb\r\nnot a database of this program", false},
    };
    for (const auto& c : cases) {
        Rig rig;
        rig.file = [&](FakeLegacyReader& r) {
            if (!c.readable) r.openError = "not a Jet database";
        };
        rig.answer({MsgAnswer::Yes, MsgAnswer::No, MsgAnswer::No});
        rig.dialogs->openAnswers.push_back(c.path);
        rig.cmd->CmdImportFrom47_Click();
        ASSERT_FALSE(rig.boxes->shown.empty());
        EXPECT_EQ(rig.boxes->shown.back().text, c.box) << c.path;
        EXPECT_EQ(rig.boxes->shown.back().title, "Error!") << c.path;
        EXPECT_EQ(rig.boxes->shown.size(), c.asks346 ? 4u : 3u) << c.path;
        // Compared by prefix because a swap entry also carries the staging path.
        for (const auto& l : rig.log) EXPECT_NE(l.rfind("swap", 0), 0u) << c.path;
        EXPECT_FALSE(rig.cmd->Running());
    }
}

TEST(LegacyImportCommand, A4xImportAsksTheSkipQuestionThenSummarisesAndSwaps) {
    for (bool skip : {true, false}) {
        Rig rig;
        // The second row's list number 39 must arrive as 40, and the first row's 0 as 1: the old
        // numbers start at zero, ours at one.
        rig.file = [](FakeLegacyReader& r) { Songs4x(r, {Old4xRow(0, "/m/a.mid"), Old4xRow(39, "/m/b.kar")}); };
        rig.answer({MsgAnswer::Yes, MsgAnswer::No, skip ? MsgAnswer::Yes : MsgAnswer::No});
        // The capital letters check that the extension is matched without regard to case.
        rig.dialogs->openAnswers.push_back("/in/old.ZV47");
        rig.cmd->CmdImportFrom47_Click();
        const auto texts = rig.texts();
        ASSERT_EQ(texts.size(), 4u);
        EXPECT_EQ(rig.boxes->shown[2].title, "Warning!");
        EXPECT_EQ(texts[2].rfind("Skip the import of Program Change and Volume", 0), 0u);
        EXPECT_EQ(texts[3], "Imported songs: 2\r\nImported locators: 0\r\nSkipped rows: 0");
        // The window is unlocked and the mouse released before the swap, but "end" comes after it,
        // so no other database command can start while the library is being replaced.
        EXPECT_EQ(rig.log, (std::vector<std::string>{"begin", "lock", "pause", "worker", "staging", "unlock", "ready",
                                                     "swap /zv/Database/.zv6-staging-import-1", "end"}));
        ASSERT_EQ(rig.sink.songs.size(), 2u);
        EXPECT_EQ(rig.sink.songs[1].list, 40);
        // Yes to skipping leaves \xFF in place of the old value; No lets \x3A through.
        EXPECT_EQ(rig.sink.songs[0].trackVol[0], skip ? '\xFF' : '\x3A');
        // The password option reaches the reader.
        EXPECT_EQ(rig.passwordSeen, "123456");
        EXPECT_EQ(rig.captions.front(), "1 / 2 : /m/a.mid");
    }
}

TEST(LegacyImportCommand, NewerFormatsNeverAskTheSkipQuestion) {
    Rig rig;
    rig.file = [](FakeLegacyReader& r) {
        std::vector<std::string> cols;
        for (auto c : V55SongColumns()) cols.emplace_back(c);
        // Cells are matched to the column names by position: 0 is ID and 5 the file. The ID 321
        // must survive the import unchanged.
        LegacyRow row(36);
        row[0] = LegacyValue::integer(321);
        row[5] = LegacyValue::text("/m/a.mid");
        r.addTable("Songs", cols).rows = {row};
        r.addTable("Locatori", {"ID_Song", "Loc1"});
    };
    // Only two answers, since a third box is expected to be the summary and not a question.
    rig.answer({MsgAnswer::Yes, MsgAnswer::No});
    rig.dialogs->openAnswers.push_back("/in/old.zv5pro");
    rig.cmd->CmdImportFrom47_Click();
    const auto texts = rig.texts();
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[2], "Imported songs: 1\r\nImported locators: 0\r\nSkipped rows: 0");
    EXPECT_EQ(rig.sink.inserted.at(0).find("ID")->i, 321);
    // The option is set in the Rig, yet this format must be opened with an empty password.
    EXPECT_EQ(rig.passwordSeen, "");
    EXPECT_EQ(rig.log.back(), "end");
    EXPECT_EQ(rig.log[rig.log.size() - 2], "swap /zv/Database/.zv6-staging-import-1");
}

TEST(LegacyImportCommand, SkippedRowsAskBeforeTheSwap) {
    for (MsgAnswer a : {MsgAnswer::No, MsgAnswer::Yes}) {
        Rig rig;
        // List number 41 is out of range, so one row of two is skipped and the summary turns into
        // a question. The fourth answer, `a`, decides between swap and discard.
        rig.file = [](FakeLegacyReader& r) { Songs4x(r, {Old4xRow(0, "/m/a.mid"), Old4xRow(41, "/m/b.mid")}); };
        rig.answer({MsgAnswer::Yes, MsgAnswer::No, MsgAnswer::No, a});
        rig.dialogs->openAnswers.push_back("/in/old.zv45");
        rig.cmd->CmdImportFrom47_Click();
        ASSERT_EQ(rig.boxes->shown.size(), 4u);
        EXPECT_EQ(rig.boxes->shown[3].text,
                  "Imported songs: 1\r\nImported locators: 0\r\nSkipped rows: 1\r\nrow 2: list number out of range"
                  "\r\n\r\nReplace the current database with the imported songs?");
        EXPECT_EQ(rig.boxes->shown[3].buttons, MsgButtons::YesNo);
        // The entry just before the closing "end", which is logged whichever answer is given.
        const std::string last = rig.log[rig.log.size() - 2];
        EXPECT_EQ(last, a == MsgAnswer::Yes ? "swap /zv/Database/.zv6-staging-import-1"
                                            : "discard /zv/Database/.zv6-staging-import-1");
        EXPECT_EQ(rig.log.back(), "end");
    }
}

TEST(LegacyImportCommand, FailuresBusyAndCancelLeaveTheLibrary) {
    {  // the staging write fails
        Rig rig;
        rig.file = [](FakeLegacyReader& r) { Songs4x(r, {Old4xRow(0, "/m/a.mid")}); };
        // Counted from zero: the very first song written fails.
        rig.sink.failAt = 0;
        rig.answer({MsgAnswer::Yes, MsgAnswer::No, MsgAnswer::No});
        rig.dialogs->openAnswers.push_back("/in/old.zv46");
        rig.cmd->CmdImportFrom47_Click();
        EXPECT_EQ(rig.texts().back(), "Failed - Error #5\r\ndisk I/O error");
        EXPECT_EQ(rig.boxes->shown.back().title, "Error!");
        EXPECT_EQ(rig.log.back(), "end");
        for (const auto& l : rig.log) EXPECT_NE(l.rfind("swap", 0), 0u);
    }
    {  // the swap fails: the file commands left the library as it was
        Rig rig;
        rig.swapOk = false;
        rig.file = [](FakeLegacyReader& r) { Songs4x(r, {Old4xRow(0, "/m/a.mid")}); };
        rig.answer({MsgAnswer::Yes, MsgAnswer::No, MsgAnswer::No});
        rig.dialogs->openAnswers.push_back("/in/old.zv46");
        rig.cmd->CmdImportFrom47_Click();
        // The import itself was Done, so no error code was set and the box shows 0 with the text
        // from SwapIn.
        EXPECT_EQ(rig.texts().back(), "Failed - Error #0\r\nrename failed");
    }
    {  // another database command runs
        Rig rig;
        rig.beginOk = false;
        rig.answer({MsgAnswer::Yes, MsgAnswer::No, MsgAnswer::No});
        rig.dialogs->openAnswers.push_back("/in/old.zv46");
        rig.cmd->CmdImportFrom47_Click();
        // No "end" follows a refused "begin": what was not claimed must not be released, and
        // nothing is locked or read.
        EXPECT_EQ(rig.log, std::vector<std::string>{"begin"});
        EXPECT_FALSE(rig.cmd->Running());
    }
    {  // cancelled while it reads
        Rig rig;
        rig.file = [&rig](FakeLegacyReader& r) {
            std::vector<LegacyRow> rows(50, Old4xRow(0, "/m/a.mid"));
            Songs4x(r, rows);
            // Cancels from inside the read, as a click during the job would. Fifty rows leave
            // plenty unread, so an ignored cancel would end in a summary instead of the unchanged
            // message.
            r.beforeRow = [&rig](std::int64_t n) {
                if (n == 5) rig.cmd->Cancel();
            };
        };
        rig.answer({MsgAnswer::Yes, MsgAnswer::No, MsgAnswer::No});
        rig.dialogs->openAnswers.push_back("/in/old.zv46");
        rig.cmd->CmdImportFrom47_Click();
        EXPECT_EQ(rig.texts().back(), kNothing);
        for (const auto& l : rig.log) EXPECT_NE(l.rfind("swap", 0), 0u);
        EXPECT_EQ(rig.log.back(), "end");
        EXPECT_FALSE(rig.cmd->Running());
    }
}

}  // namespace legacy_command_test
}  // namespace zv::database
