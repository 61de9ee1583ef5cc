// The import window around a run: Stop during a file import leaves the
// window open with its frame enabled and the rows done committed, no count
// message, and the next Import starts again from the first path; the boxes
// follow the run's order; the options are stored at the end of the run.

#include "core/app.h"
#include "core/core_state.h"
#include "core/language.h"
#include "core/options.h"
#include "core/services.h"
#include "database/database_state.h"
#include "database/song_db.h"
#include "library/import/import_job.h"
#include "library/import/import_state.h"
#include "library/ui/import_list_box.h"
#include "library/ui/import_window.h"
#include "songlists/songlists_state.h"
#include "tests/support/contrast.h"
#include "tests/support/fake_services.h"
#include "tests/support/import_rig.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/songs_fixture.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTextDocument>
#include <QTimer>
#include <QTemporaryDir>
#include <QTest>

#include <condition_variable>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace zv::library::import_window_run_test {
namespace {

// Holds one import window with a number of one-byte song files already chosen, ready for a click
// on CmdImport. The file check is scripted and logs the paths it is given, so a test decides each
// file's outcome. The overrides and the log are shared pointers, so a test can still set a hook or
// a script after the rig is built. f is declared after app and is therefore destroyed before it.
struct RunRig {
    QTemporaryDir dir, songs;
    App app;
    std::shared_ptr<test::ScriptedMessageBox> boxes = std::make_shared<test::ScriptedMessageBox>();
    std::shared_ptr<test::ScriptedDialogs> dialogs = std::make_shared<test::ScriptedDialogs>();
    std::shared_ptr<test::ScriptedCheckLog> log = std::make_shared<test::ScriptedCheckLog>();
    std::shared_ptr<ImportEnvOverrides> overrides = std::make_shared<ImportEnvOverrides>();
    std::unique_ptr<DataBaseF> f;
    std::vector<std::string> names;

    explicit RunRig(int files) {
        LoadLanguageStrings(app, "EN");
        app.core.paths.ProgramFolder = dir.path().toStdString();
        app.core.services.messages = boxes;
        app.core.services.dialogs = dialogs;
        std::string reason;
        if (!app.db.songDb.bind(test::MakeSongsFixture(app.core.paths.ProgramFolder, {}), &reason))
            ADD_FAILURE() << reason;
        overrides->makeCheck = test::ScriptedCheckMaker(log);
        app.imp.overrides = overrides;
        // Builds the text of a multiple choice: the folder, then each name behind a NUL. Two files
        // give folder, NUL, song000.mid, NUL, song001.mid.
        std::string list = songs.path().toStdString();
        for (int i = 0; i < files; ++i) {
            // Three padded digits keep the names in number order when sorted, and the size test
            // further down cuts the number out by its position.
            char name[32];
            std::snprintf(name, sizeof name, "song%03d.mid", i);
            names.push_back(name);
            std::ofstream(songs.path().toStdString() + "/" + name) << "x";
            list += '\0';
            list += name;
        }
        f = std::make_unique<DataBaseF>(app, nullptr);
        f->Load();
        f->ShowImportFrame();
        // A single file is passed as one full path with no NUL in it, the other form that
        // openCommonDialog takes.
        const int n = f->openCommonDialog(files == 1 ? songs.path().toStdString() + "/" + names[0] : list);
        // The rig calls openCommonDialog directly, so it writes the returned count into the label
        // itself.
        qobject_cast<QLabel*>(f->Control("LabelTotalSongs"))->setText(QString::number(n));
        f->show();
    }
    // Keeps events running until both the window and the app report no import, or 20 seconds have
    // passed. The result is false if the window's run is still going. It uses f throughout, so it
    // must not be called by a test that deletes the window during the run.
    bool WaitEnd() {
        QElapsedTimer t;
        t.start();
        while ((f->RunInProgress() || ImportInProgress(app)) && t.elapsed() < 20000) QTest::qWait(5);
        QApplication::processEvents();
        return !f->RunInProgress();
    }
    // Reads the stored rows back from the database in the order of their IDs, so a test can
    // compare them with the order of the files.
    std::vector<std::string> Files() {
        std::vector<std::string> out;
        SQLite::Statement q(app.db.songDb.ui().db(), "SELECT File FROM Songs ORDER BY ID");
        while (q.executeStep()) out.push_back(q.getColumn(0).getString());
        return out;
    }
    std::string Path(int i) const { return songs.path().toStdString() + "/" + names[static_cast<std::size_t>(i)]; }
};

TEST(ImportWindowRun, StopKeepsTheWindowOpenAndImportStartsAgainFromTheFirstPath) {
    RunRig r(40);
    // The run waits at the eleventh file until the user has pressed Stop.
    std::mutex m;
    // The hook blocks inside the run while the test goes on, so m guards starts, waiting and
    // released, which both sides use.
    std::condition_variable cv;
    int starts = 0;
    bool waiting = false, released = false;
    r.overrides->point = [&](std::string_view point) {
        if (point != importpoints::kFileStart) return;
        std::unique_lock lock(m);
        // Files one to ten pass, the eleventh waits before it is checked, and later ones would
        // pass again because the count has moved on.
        if (++starts != 11) return;
        waiting = true;
        cv.notify_all();
        cv.wait(lock, [&] { return released; });
    };
    QTest::mouseClick(qobject_cast<QPushButton*>(r.f->Control("CmdImport")), Qt::LeftButton);
    EXPECT_TRUE(r.f->RunInProgress());
    // During the run only the stop button works.
    EXPECT_FALSE(r.f->Control("CmdImport")->isEnabled());
    EXPECT_FALSE(r.f->Control("CopyIn")->isEnabled());
    EXPECT_TRUE(r.f->Control("CMDSTOP")->isEnabled());
    {
        std::unique_lock lock(m);
        // The predicate makes this right even if the run reached the eleventh file and notified
        // before the test began to wait.
        ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(20), [&] { return waiting; }));
    }
    // Stop is pressed while the run is still held. Releasing it first would let the eleventh file,
    // and perhaps more, go through.
    QTest::mouseClick(qobject_cast<QPushButton*>(r.f->Control("CMDSTOP")), Qt::LeftButton);
    {
        std::lock_guard lock(m);
        // Changed under the lock, so the change cannot fall between the hook's look at released
        // and its going to sleep, where the notify would be lost.
        released = true;
    }
    cv.notify_all();
    ASSERT_TRUE(r.WaitEnd());
    std::vector<std::string> first10;
    for (int i = 0; i < 10; ++i) first10.push_back(r.Path(i));
    EXPECT_EQ(r.Files(), first10);
    // The file the run was held at is missing from the log as well: the stop takes effect before
    // its check, not just before its row is stored.
    EXPECT_EQ(r.log->checked, first10);
    EXPECT_TRUE(r.boxes->shown.empty());  // no count message, nothing invalid
    EXPECT_TRUE(r.f->isVisible());
    EXPECT_TRUE(r.f->Control("CmdImport")->isEnabled());
    EXPECT_TRUE(r.f->Control("CopyIn")->isEnabled());

    // Import again: from the first path, the ten stored before come again.
    r.overrides->point = nullptr;
    QTest::mouseClick(qobject_cast<QPushButton*>(r.f->Control("CmdImport")), Qt::LeftButton);
    ASSERT_TRUE(r.WaitEnd());
    // Ten checks from the stopped run and forty from the second. Index 10 is thus the first path
    // of the second run.
    ASSERT_EQ(r.log->checked.size(), 50u);
    EXPECT_EQ(r.log->checked[10], r.Path(0));
    // The scripted check does not report the ten stored files as existing, so they get a second
    // row each: 10 + 40.
    EXPECT_EQ(r.Files().size(), 50u);
    ASSERT_FALSE(r.boxes->shown.empty());
    // The count is that of the second run alone, not of the fifty rows.
    EXPECT_EQ(r.boxes->shown[0].text, "Import of 40 songs in song list 1");
    EXPECT_FALSE(r.f->isVisible());  // a completed run closes the window
}

TEST(ImportWindowRun, TheBoxesFollowTheRunAndTheOptionsAreStoredAtItsEnd) {
    RunRig r(3);
    // The second file is invalid, the third exists already.
    r.log->script = [&](const std::string& path) {
        // Starts from the result the script gives by extension and changes the status and its line
        // for just the two chosen paths, so song000.mid is imported.
        CheckedFile c = test::ScriptedCheckLog::ByExtension(path);
        if (path == r.Path(1)) {
            c.result[kFileCheckStatus] = "ko";
            c.invalidLine = path + "*  - Invalid file\r\n";
        }
        if (path == r.Path(2)) {
            c.result[kFileCheckStatus] = "db";
            c.existingLine = path + "\r\n";
        }
        return c;
    };
    QTest::mouseClick(qobject_cast<QCheckBox*>(r.f->Control("LsSh")), Qt::LeftButton);
    QTest::mouseClick(qobject_cast<QCheckBox*>(r.f->Control("CheckNomeTitolo")), Qt::LeftButton);
    // The control's index starts at 0 and the stored channel at 1, so box 9 appears as "10" in
    // ChOff below.
    QTest::mouseClick(qobject_cast<QCheckBox*>(r.f->Control("muteCh(9)")), Qt::LeftButton);
    QTest::mouseClick(qobject_cast<QPushButton*>(r.f->Control("CmdImport")), Qt::LeftButton);
    ASSERT_TRUE(r.WaitEnd());
    std::vector<std::string> texts;
    for (const auto& b : r.boxes->shown) texts.push_back(b.title + "|" + b.text);
    // The order of the boxes is part of the check: the count first, then the invalid files, then
    // the existing ones. The count box has an empty title, hence the text that begins with the
    // bar.
    EXPECT_EQ(texts, (std::vector<std::string>{"|Import of 1 songs in song list 11",
                                               "Error!|" + r.Path(1) + "*  - Invalid file\r\n",
                                               "Existing files not imported :|" + r.Path(2) + "\r\n"}));
    // The list number is 11 here and in the message, where the runs that leave LsSh alone report
    // list 1.
    EXPECT_EQ(r.app.core.opt.ImportTargetList, 11);
    EXPECT_TRUE(r.app.core.opt.ImportNameAsTitle);
    SQLite::Statement q(r.app.db.songDb.ui().db(), "SELECT ChOff, Title FROM Songs");
    ASSERT_TRUE(q.executeStep());
    EXPECT_EQ(q.getColumn(0).getString(), "10");
    // With CheckNomeTitolo ticked the title is the file's name without its extension.
    EXPECT_EQ(q.getColumn(1).getString(), "song000");
}

TEST(ImportWindowRun, RefusedNamesHeadTheInvalidList) {
    RunRig r(1);
    const std::string folder = r.songs.path().toStdString();
    // The length 4 is needed because the literal begins with a NUL; without it the string would be
    // empty. The choice becomes the folder, "..", and song000.mid, and it replaces the one made by
    // the rig.
    const int n = r.f->openCommonDialog(folder + std::string("\0..\0", 4) + r.names[0]);
    // The refused ".." is not counted, so one path is left to import.
    EXPECT_EQ(n, 1);
    qobject_cast<QLabel*>(r.f->Control("LabelTotalSongs"))->setText("1");
    QTest::mouseClick(qobject_cast<QPushButton*>(r.f->Control("CmdImport")), Qt::LeftButton);
    ASSERT_TRUE(r.WaitEnd());
    std::vector<std::string> texts;
    for (const auto& b : r.boxes->shown) texts.push_back(b.title + "|" + b.text);
    // A run over a single path has its own sentence. A run over several paths says "Import of 1
    // songs" even when just one got in, as the test before this one shows.
    EXPECT_EQ(texts, (std::vector<std::string>{"|Song imported in song list 1",
                                               "Error!|" + folder + "/..*  - Not a plain file name\r\n"}));
}

}  // namespace
}  // namespace zv::library::import_window_run_test

namespace zv::library::import_window_run_test {
namespace {

TEST(ImportListBox, LinesOfAList) {
    struct Case {
        const char* text;
        int lines;
    };
    // "\r\n" is one line break, and so is a lone "\r" or "\n". A break at the end closes its line
    // and does not open another, while an empty line in the middle counts.
    const Case cases[] = {
        {"", 0}, {"a", 1}, {"a\r\n", 1}, {"a\r\nb", 2}, {"a\r\nb\r\n", 2}, {"a\n\nb", 3}, {"\r\n", 1}, {"a\rb", 2},
    };
    for (const Case& c : cases) EXPECT_EQ(ListLineCount(c.text), c.lines) << c.text;
}

// With many damaged files the invalid list is a box of its own: the count,
// then the paths in a list that scrolls, the whole box and its OK button on
// the screen; a short list stays an ordinary message box.
TEST(ImportWindowRun, ALongListOfInvalidFilesScrollsInABoxThatFitsTheScreen) {
    RunRig r(60);
    r.log->script = [&](const std::string& path) {
        CheckedFile c = test::ScriptedCheckLog::ByExtension(path);
        // The last seven characters are the number and ".mid", so for song003.mid this takes
        // "003".
        const std::string n = path.substr(path.size() - 7, 3);
        if (std::stoi(n) % 3 != 0) {  // 40 of the 60
            c.result[kFileCheckStatus] = "ko";
            c.invalidLine = path + "*  - Invalid file\r\n";
        }
        // 3 is a multiple of three, so it is one of the twenty files left valid above. Marking it
        // as existing leaves 19 to import: 40 + 1 + 19 = 60.
        if (n == "003") {
            c.result[kFileCheckStatus] = "db";
            c.existingLine = path + "\r\n";
        }
        return c;
    };
    // The findings are copied out because the box is gone when the checks run. The defaults are
    // values that fail, so a box that was not examined cannot pass.
    struct Seen {
        bool found = false;
        std::string title, count;
        int listLines = 0;
        bool scrolls = false, boxOnScreen = false, okOnScreen = false;
        double countContrast = 0, listContrast = 0;
    } seen;
    // The box runs its own loop: look at it from a timer, then press OK as
    // the performer does.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // Ordinary messages go to the scripted message box and open no widget, so the cast picks
        // out the list box. A tick that comes before it is visible does nothing and the next one
        // tries again.
        auto* box = qobject_cast<ImportListBox*>(QApplication::activeModalWidget());
        if (!box || seen.found || !box->isVisible()) return;
        seen.found = true;
        seen.title = box->windowTitle().toStdString();
        seen.count = box->findChild<QLabel*>("ListCount")->text().toStdString();
        auto* list = box->findChild<QPlainTextEdit*>("ListText");
        seen.listLines = list->document()->blockCount();
        // A scroll bar with a maximum above 0 means the text is taller than the space it has.
        seen.scrolls = list->verticalScrollBar()->maximum() > 0;
        const QRect screen = box->screen()->availableGeometry();
        seen.boxOnScreen = screen.contains(box->frameGeometry());
        auto* ok = box->findChild<QPushButton*>("ListOk");
        // A child's position is relative to its parent, so it is mapped to global coordinates
        // before it is compared with the screen.
        seen.okOnScreen = screen.contains(QRect(ok->mapToGlobal(QPoint(0, 0)), ok->size()));
        // The count and the first lines of the list readable on their faces.
        const QImage grab = box->grab().toImage();
        auto* count = box->findChild<QLabel*>("ListCount");
        seen.countContrast = test::TextContrast(grab, count->geometry());
        // The picture is in the box's coordinates and the viewport's corner in those of the list,
        // so the corner is mapped first. The rectangle covers about one line of text.
        const QRect firstLine(list->mapTo(box, list->viewport()->geometry().topLeft()),
                              QSize(list->viewport()->width(), list->fontMetrics().lineSpacing() + 4));
        seen.listContrast = test::TextContrast(grab, firstLine);
        // Pressed last, after the values are read, because OK ends the box's loop and the pointers
        // taken above must not be used after that.
        QTest::mouseClick(ok, Qt::LeftButton);
    });
    // Started before the import: the box blocks WaitEnd until something presses OK, and the timer
    // is what does it.
    poll.start(10);
    QTest::mouseClick(qobject_cast<QPushButton*>(r.f->Control("CmdImport")), Qt::LeftButton);
    ASSERT_TRUE(r.WaitEnd());
    poll.stop();
    ASSERT_TRUE(seen.found);
    EXPECT_EQ(seen.title, "Error!");
    EXPECT_EQ(seen.count, "Files not imported: 40");
    EXPECT_EQ(seen.listLines, 40);
    EXPECT_TRUE(seen.scrolls);
    EXPECT_TRUE(seen.boxOnScreen);
    EXPECT_TRUE(seen.okOnScreen);
    EXPECT_GE(seen.countContrast, 4.5);
    EXPECT_GE(seen.listContrast, 4.5);
    // The count message before it and the one existing file after it are
    // ordinary boxes.
    std::vector<std::string> texts;
    for (const auto& b : r.boxes->shown) texts.push_back(b.title + "|" + b.text);
    // The long list opened as its own widget, so it leaves no entry among the recorded messages.
    // The two neighbours do.
    EXPECT_EQ(texts, (std::vector<std::string>{"|Import of 19 songs in song list 1",
                                               "Existing files not imported :|" + r.Path(3) + "\r\n"}));
    EXPECT_FALSE(r.f->isVisible());
}

// At every screen size the box, its list and its OK button stay inside the
// screen, however many files it lists, and a short list is not stretched.
TEST(ImportListBox, FitsEveryScreen) {
    std::string many, few = "/songs/a.mid*  - Invalid file\r\n";
    for (int i = 0; i < 400; ++i)
        many += "/music/some rather long folder name/of a collection/song " + std::to_string(i) + ".mid*  - Invalid file\r\n";
    // The screen is handed to the box as a rectangle, so these sizes are tested whatever display
    // the test runs on.
    for (const QRect screen : {QRect(0, 0, 1024, 600), QRect(0, 0, 1280, 800), QRect(0, 0, 1920, 1080)}) {
        for (const std::string* list : {&many, &few}) {
            ImportListBox box(nullptr, "Error!", "Files not imported: 1", *list, MsgIcon::Information, screen);
            box.show();
            // Lets the layout settle, so that the sizes read below are the ones shown.
            QApplication::processEvents();
            const QSize size = box.size();
            EXPECT_LE(size.width(), screen.width()) << screen.width();
            EXPECT_LE(size.height(), screen.height()) << screen.width();
            auto* ok = box.findChild<QPushButton*>("ListOk");
            EXPECT_TRUE(box.rect().contains(QRect(ok->mapTo(&box, QPoint(0, 0)), ok->size()))) << screen.width();
            auto* text = box.findChild<QPlainTextEdit*>("ListText");
            EXPECT_TRUE(box.rect().contains(text->geometry())) << screen.width();
            // Compares addresses, which tells which of the two strings this pass uses. The short
            // list must stay within half of the screen's height.
            if (list == &few) {
                EXPECT_LE(size.height(), screen.height() / 2) << screen.width();
            }
        }
    }
}

// The performer closes the database window (which deletes the import
// window) while an end box is up: the remaining boxes are not shown and
// nothing of the deleted window is touched.
TEST(ImportWindowRun, TheWindowDeletedWhileAnEndBoxIsUpEndsTheEndQuietly) {
    RunRig r(2);
    r.log->script = [&](const std::string& path) {
        CheckedFile c = test::ScriptedCheckLog::ByExtension(path);
        if (path == r.Path(1)) {
            c.result[kFileCheckStatus] = "ko";
            c.invalidLine = path + "*  - Invalid file\r\n";
        }
        return c;
    };
    // A message box that deletes the import window while it is being shown and then returns Ok as
    // usual. The window's own end-of-run code is still waiting for that answer, so it has to
    // notice the deletion before it uses a member or shows another box.
    struct DeletingBox : IMessageBox {
        RunRig* rig = nullptr;
        std::vector<std::string> shown;
        MsgAnswer Show(const std::string&, const std::string& text, MsgIcon, MsgButtons) override {
            shown.push_back(text);
            rig->f.reset();
            return MsgAnswer::Ok;
        }
    };
    auto box = std::make_shared<DeletingBox>();
    box->rig = &r;
    // Replaces the rig's recorder after the window was built; the end of the run takes the service
    // that is set by then.
    r.app.core.services.messages = box;
    QTest::mouseClick(qobject_cast<QPushButton*>(r.f->Control("CmdImport")), Qt::LeftButton);
    QElapsedTimer t;
    // Waits for the pointer itself to become empty. WaitEnd would go on using f after the reset.
    t.start();
    while (r.f && t.elapsed() < 20000) QTest::qWait(5);
    ASSERT_FALSE(r.f);
    QApplication::processEvents();
    // The second file is invalid and would have had its own box. The list ends after the first
    // message, so that box was not shown.
    EXPECT_EQ(box->shown, (std::vector<std::string>{"Import of 1 songs in song list 1"}));
    // The row stored before the window went away stays in the database.
    EXPECT_EQ(r.Files(), (std::vector<std::string>{r.Path(0)}));
}

}  // namespace
}  // namespace zv::library::import_window_run_test
