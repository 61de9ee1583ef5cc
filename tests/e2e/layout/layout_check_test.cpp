// The layout check: every window and panel of the running program, opened as
// the performer opens it, at the size of the X screen it runs on (the script
// tests/e2e/layout/run_layout_check.sh runs it on 1024 x 600, 1280 x 800 and
// 1920 x 1080 screens, without and with a window manager). Each window's
// widget tree is walked (layout_walk.h) and every fault is named by window,
// widget and check, unless the tables below expect it.

#include "tests/e2e/harness.h"
#include "tests/e2e/layout/layout_walk.h"

#include "core/options.h"
#include "core/services.h"
#include "core/ui/message_box.h"
#include "shell/ui/mainw.h"
#include "tests/support/song_library.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QtTest/QTest>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace zv::e2e {
namespace layout_check {

using layout::Fault;

// Faults in windows other developers are mending at the same time; the lead
// removes each row as its mend merges. `window` and `widget` match exactly,
// "*" matches any; `check` is one of layout_walk.h's names.
struct ExpectedFault {
    const char* window;
    const char* widget;
    const char* check;
    const char* reason;
};

const std::vector<ExpectedFault> kBeingMended = {};

// Widgets hidden on purpose at a size: the check asserts they are hidden there.
struct HiddenOnPurpose {
    const char* widget;
    int screenWidth;  // the screen width at which it is hidden
    const char* reason;
};

const HiddenOnPurpose kHiddenOnPurpose[] = {
    {"quickIco(0)", 1024, "the quick icons leave the 1024-pixel bar to the transport and the song labels"},
};

// Found by the check in windows of no other developer's item and not mended
// yet; each row says what a performer sees.
const std::vector<ExpectedFault> kFoundNotYetMended = {
    {"main window (explorer)", "Check_TipoFile(*", layout::kCaption,
     "the type boxes' captions (\"MP3\", \"WAV\") are a few pixels short in the 300-pixel browse panel; "
     "widening the panel or its type columns pushes the list side or the buttons below past the panel"},
};

// What the check finds but the design wants, with the reason.
const std::vector<ExpectedFault> kByDesign = {
    {"main window*", "Picture1", layout::kInside,
     "the key sink lies off the window on purpose: it takes the keys and shows nothing"},
    {"*", "LyricStage", layout::kCovered,
     "the lyric stage is the window's backdrop: the bars, frames and panels are laid over it"},
    {"main window*", "FrameStatus", layout::kInside,
     "the status bar starts one pixel above the window, where its picture's border row goes"},
    {"main window*", "BarPic", layout::kInside,
     "the status bar starts one pixel above the window, where its picture's border row goes"},
    {"main window*", "Line1", layout::kInside,
     "the bars' separator lines span the window's outer width: what lies past the client edge is the frame's"},
    {"main window*", "Line8", layout::kInside,
     "the bars' separator lines span the window's outer width: what lies past the client edge is the frame's"},
    {"main window*", "BarPic", layout::kCovered, "the status bar's separator line is drawn on the bar's last row"},
    {"main window*", "ImageLogo", layout::kCovered,
     "the stage logo is a picture on the stage: the list, the docked panels and the subtitle panel open over it"},
    {"main window*", "FrameMixer", layout::kCovered,
     "the mixer frame starts at the window's top under the status bar; its controls start below the bar"},
    {"database window (search frame)", "Frame2", layout::kCovered,
     "the search frame opens over the preview's picture while the performer searches; closing it shows it again"},
};

// "*" matches anything, "name*" any value that starts with name.
bool Matches(const char* pattern, const std::string& value) {
    const std::string p = pattern;
    if (!p.empty() && p.back() == '*') return value.compare(0, p.size() - 1, p, 0, p.size() - 1) == 0;
    return value == p;
}

const ExpectedFault* Expected(const Fault& f) {
    for (const auto* table : {&kBeingMended, &kByDesign, &kFoundNotYetMended})
        for (const ExpectedFault& e : *table)
            if (Matches(e.window, f.window) && Matches(e.widget, f.widget) && f.check == e.check) return &e;
    return nullptr;
}

std::string ScreenTag() {
    const QSize s = QGuiApplication::primaryScreen()->geometry().size();
    return std::to_string(s.width()) + "x" + std::to_string(s.height());
}

class LayoutCheck : public ::testing::Test {
protected:
    void SetUp() override {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "the layout check runs on an X screen (run_layout_check.sh)";
    }

    static HarnessOptions Options() {
        HarnessOptions o;
        // The windowed size: the main window takes the screen's work area.
        o.options = [](Settings& s) { s.WindowMode = 2; };
        return o;
    }

    // Walks a shown window and reports what the tables do not expect.
    void Walk(QWidget* window, const std::string& name) {
        ASSERT_NE(window, nullptr) << name << " is not open";
        ASSERT_TRUE(window->isVisible()) << name << " is not shown";
        QCoreApplication::processEvents();
        SaveArtifact(window->grab().toImage(), "layout_" + ScreenTag() + "_" + Slug(name));
        for (const Fault& f : layout::WalkWindow(window, name)) Report(f);
    }

    // A window the user's way did not open.
    void NotOpened(const std::string& name, const std::string& how) { Report({name, "*", layout::kOpens, how}); }

    void Report(const Fault& f) {
        if (const ExpectedFault* e = Expected(f)) {
            ++expected_;
            (void)e;
            return;
        }
        ADD_FAILURE() << "[" << ScreenTag() << "] " << f.window << " / " << f.widget << " / " << f.check << ": "
                      << f.detail;
    }

    // The modal window that the next action opens, walked and closed with Esc.
    void WalkNextModal(const std::string& name, const std::function<void()>& open) {
        bool seen = false;
        QTimer poll;
        poll.setInterval(20);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QWidget* m = QApplication::activeModalWidget();
            if (!m || seen) return;
            seen = true;
            poll.stop();
            QTest::qWait(50);
            Walk(m, name);
            QTest::keyClick(m, Qt::Key_Escape);
        });
        poll.start();
        open();
        poll.stop();
        EXPECT_TRUE(seen) << name << " did not open";
    }

    static std::string Slug(const std::string& s) {
        std::string out;
        for (char c : s) out += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return out;
    }

    int expected_ = 0;
};

// The window manager frames the main window and the window is laid out
// again for its frame; the check looks at what the performer then sees.
void Settle(Harness& h) {
    h.RunFor(300);
    h.RunUntil([&h] { return !h.app().core.NO_RESIZE_RTN; }, 2000);
    h.RunFor(100);
}

QWidget* TopLevel(const char* name) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String(name) && w->isVisible()) return w;
    return nullptr;
}

TEST_F(LayoutCheck, TheMainWindowInEachViewAndWithEachFrame) {
    Harness h(Options());
    Settle(h);
    QWidget& w = h.mainw();
    const int screenWidth = QGuiApplication::primaryScreen()->geometry().width();
    for (const HiddenOnPurpose& hidden : kHiddenOnPurpose) {
        if (hidden.screenWidth != screenWidth) continue;
        QWidget* c = h.Control(hidden.widget);
        EXPECT_FALSE(c && c->isVisible()) << hidden.widget << " shows, though " << hidden.reason;
    }
    Walk(&w, "main window (performance)");

    h.ChooseMenuItem("PopEditView");
    h.RunFor(100);
    Walk(&w, "main window (edit view)");
    h.ChooseMenuItem("PopExplorer");
    h.RunFor(200);
    Walk(&w, "main window (explorer)");
    h.ChooseMenuItem("popCatalogue");
    h.RunFor(100);
    Walk(&w, "main window (songs on-line)");
    h.ChooseMenuItem("PopPerformanceView");
    h.RunFor(100);

    h.Click("CheckMixer");
    h.RunFor(100);
    Walk(&w, "main window (mixer)");
    h.Click("CheckMixer");
    h.RunFor(50);

    h.Click("cmdRicerca");
    h.RunFor(100);
    Walk(&w, "main window (search panel)");
    h.PressKey(Qt::Key_Escape);
    h.RunFor(50);

    h.ChooseMenuItem("PopChdBar");
    h.RunFor(100);
    Walk(&w, "main window (chord bar)");
    h.ChooseMenuItem("PopChdBar");

    h.ChooseMenuItem("popSubtitle");
    h.RunFor(100);
    Walk(&w, "main window (subtitles)");
    h.ChooseMenuItem("popSubtitle");

    h.Click("vbkPrea");
    h.RunFor(100);
    Walk(&w, "main window (pre-listen)");
    h.Click("vbkPrea");

    h.ChooseMenuItem("PopMasterTone");
    h.RunFor(100);
    Walk(&w, "main window (master transpose)");
}

TEST_F(LayoutCheck, TheMonitorAndTheClone) {
    Harness h(Options());
    Settle(h);
    h.ChooseMenuItem("PopKarMon");
    ASSERT_TRUE(h.RunUntil([] { return TopLevel("KarMonitor") != nullptr; }, 3000)) << "the monitor did not open";
    h.RunFor(200);
    Walk(TopLevel("KarMonitor"), "monitor");
    h.ChooseMenuItem("PopKarMon");

    h.ChooseMenuItem("PopCloneMonitor");
    ASSERT_TRUE(h.RunUntil([] { return TopLevel("CloneMonitor") != nullptr; }, 3000)) << "the clone did not open";
    h.RunFor(200);
    Walk(TopLevel("CloneMonitor"), "clone");
}

TEST_F(LayoutCheck, TheDatabaseWindowItsDialogsAndTheImportWindow) {
    HarnessOptions o = Options();
    o.prepareFolder = [](const std::string& folder) { test::CreateTestLibrary(folder); };
    Harness h(o);
    Settle(h);
    h.ChooseMenuItem("ApriDB");
    ASSERT_TRUE(h.RunUntil([] { return TopLevel("DataBaseW") != nullptr; }, 5000)) << "the database window did not open";
    QWidget* db = TopLevel("DataBaseW");
    h.RunFor(200);
    Walk(db, "database window");

    h.ClickWidget(db->findChild<QWidget*>("CmdFind"));
    h.RunFor(100);
    Walk(db, "database window (search frame)");
    h.ClickWidget(db->findChild<QWidget*>("CmdFind"));

    WalkNextModal("database setup", [&] { h.ClickWidget(db->findChild<QWidget*>("CmdSetup")); });

    h.ChooseMenuItem("popDB7");
    ASSERT_TRUE(h.RunUntil([] { return TopLevel("DataBaseF") != nullptr; }, 3000)) << "the import window did not open";
    h.RunFor(100);
    Walk(TopLevel("DataBaseF"), "import window");
}

TEST_F(LayoutCheck, TheSongListManager) {
    HarnessOptions o = Options();
    o.prepareFolder = [](const std::string& folder) { test::CreateTestLibrary(folder); };
    Harness h(o);
    Settle(h);
    WalkNextModal("song-list manager", [&] { h.ChooseMenuItem("SongListEditor"); });
}

TEST_F(LayoutCheck, TheChannelPanelsPages) {
    Harness h(Options());
    Settle(h);
    h.Click("CheckMixer");
    h.RunFor(100);
    const struct {
        const char* item;
        const char* page;
    } pages[] = {{"PopDettagli", "Frame1"}, {"PopDrmEdit", "Frame2"}, {"popSuondEdit", "Frame3"}};
    // The master transpose panel has a "Frame1" of its own: the pages are
    // looked for inside the channel panel's place.
    QWidget* place = h.Control("ChannelDetailInterface");
    ASSERT_NE(place, nullptr);
    for (const auto& p : pages) {
        if (place->isVisible()) {
            // Back to the first page and closed, as its buttons do.
            for (const char* back : {"cmdDrumEdit", "CmdPrev"})
                if (QWidget* b = place->findChild<QWidget*>(back); b && b->isVisible()) h.ClickWidget(b);
            if (QWidget* close = place->findChild<QWidget*>("CmdClose")) h.ClickWidget(close);
        }
        // Channel 10, the drum channel, offers every page.
        auto choice = h.ChooseInNextMenu(p.item);
        h.ClickWidget(h.Control("PCNG(10)"));
        h.RunFor(300);
        QWidget* page = place->findChild<QWidget*>(QString::fromLatin1(p.page));
        if (!choice->enabled || !page || !page->isVisible()) {
            NotOpened("channel panel", std::string(p.item) + " from channel 10's pop-up showed no page");
            continue;
        }
        Walk(&h.mainw(), std::string("main window (channel panel ") + p.item + ")");
    }
}

TEST_F(LayoutCheck, EveryMessageBoxKind) {
    Harness h(Options());
    Settle(h);
    QtMessageBox boxes([&h] { return &h.mainw(); });
    const struct {
        MsgIcon icon;
        MsgButtons buttons;
        const char* name;
    } kinds[] = {{MsgIcon::None, MsgButtons::Ok, "message box (plain, OK)"},
                 {MsgIcon::Critical, MsgButtons::Ok, "message box (error, OK)"},
                 {MsgIcon::Exclamation, MsgButtons::OkCancel, "message box (warning, OK Cancel)"},
                 {MsgIcon::Information, MsgButtons::Ok, "message box (information, OK)"},
                 {MsgIcon::Question, MsgButtons::YesNo, "message box (question, Yes No)"},
                 {MsgIcon::Question, MsgButtons::YesNoCancel, "message box (question, Yes No Cancel)"}};
    const std::string text = "Import to Database\r\n/home/performer/Music/Songs/A very long folder name/song.kar";
    for (const auto& k : kinds)
        WalkNextModal(k.name, [&] { boxes.Show("Zavora", text, k.icon, k.buttons); });
}

}  // namespace layout_check
}  // namespace zv::e2e
