// The database window's view settings in the running program: a start in
// safe mode, answered No to keeping the settings, leaves dbopt.ini with the
// defaults (a normal start leaves no such file), and the setup dialog,
// used with the mouse, changes values that land in dbopt.ini.

#include "tests/e2e/harness.h"

#include "core/core_state.h"
#include "core/line_record.h"
#include "database/database_state.h"
#include "database/db_options_file.h"
#include "database/ui/dbsetupw.h"
#include "database/view_options.h"
#include "platform/atomic_file.h"
#include "shell/ui/mainw.h"
#include "tests/support/recording_db_view_targets.h"
#include "tests/support/scripted_dialogs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace zv::e2e {
namespace wdb_opts {

namespace fs = std::filesystem;

std::string DbOptBytes(const Harness& h) {
    return platform::ReadFileBytes(fs::path(h.folder()) / kDbOptionsFileName).value_or("<missing>");
}

TEST(DbViewOptionsRun, ASafeModeResetWritesTheDefaultViewSettings) {
    struct Case {
        std::vector<std::string> args;
        bool written;
    };
    const Case cases[] = {{{"p"}, true}, {{}, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.empty() ? "normal start" : "safe mode");
        HarnessOptions options;
        options.args = c.args;
        // A damaged file from an earlier run: the reset replaces it.
        options.prepareFolder = [](const std::string& folder) {
            ASSERT_TRUE(platform::WriteFileAtomic(fs::path(folder) / kDbOptionsFileName, "\"Old\"\r\n"));
        };
        const QDate today = QDate::currentDate();
        Harness h(options);  // the questions answer OK, then No: nothing kept
        if (!c.written) {
            EXPECT_EQ(DbOptBytes(h), "\"Old\"\r\n");
            continue;
        }
        DbViewOptions defaults;
        defaults.nameSource.date = today;
        DBOpzioniDefault(defaults);
        EXPECT_EQ(DbOptBytes(h), FormatDbOptionsText(defaults));
        EXPECT_TRUE(h.app().db.view.SameValues(defaults));
        EXPECT_EQ(SplitLines(DbOptBytes(h)).size(), 34u);
    }
}

TEST(DbViewOptionsRun, TheSetupDialogUsedWithTheMouseChangesTheFile) {
    Harness h;
    auto dialogs = std::make_shared<test::ScriptedDialogs>();
    h.app().core.services.dialogs = dialogs;
    dialogs->fontAnswers = {[] {
        FontChoice f;
        f.name = "DejaVu Sans";
        f.size = 36;
        return f;
    }()};
    // What the database window does when it opens: the file, then the look.
    DbViewOptions& view = h.app().db.view;
    test::RecordingDbViewTargets window;
    ReadDBOpzioni(h.app());
    ApplyDBOpzioni(h.app(), window);
    const std::string first = DbOptBytes(h);
    ASSERT_EQ(first, FormatDbOptionsText(view));

    bool answered = false;
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [&, timer, tries = 0]() mutable {
        auto* d = dynamic_cast<DBSetupW*>(QApplication::activeModalWidget());
        if (!d && ++tries < 400) return;
        timer->stop();
        timer->deleteLater();
        if (!d) return;
        answered = true;
        QTest::mouseClick(d->CmdFont, Qt::LeftButton);
        QCheckBox* file = d->CheckFields[5];
        QTest::mouseClick(file, Qt::LeftButton, {}, QPoint(8, file->height() / 2));
        QTest::mouseClick(d->CmdOk, Qt::LeftButton);
    });
    timer->start();
    ShowDbSetup(h.app(), window, &h.mainw());
    ASSERT_TRUE(answered);

    const auto read = ParseDbOptionsText(ReadLineFile(fs::path(h.folder()) / kDbOptionsFileName).value_or(""));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->DbGridFont.name, "DejaVu Sans");
    EXPECT_EQ(read->DbGridFont.size, 28);
    EXPECT_EQ(read->DbColumnWidths[6], 0);  // the File column hidden
    EXPECT_EQ(window.widths[6], 0);
    EXPECT_EQ(read->CurrentDbName, view.CurrentDbName);
}

}  // namespace wdb_opts
}  // namespace zv::e2e
