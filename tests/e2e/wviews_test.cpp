// The views and window sizes in the running program: the View menu's items
// and the size items chosen as a user chooses them, the quick icons and the
// window-size icon clicked, the double click on the window; what the widgets
// and the window then show. The last test runs on a real X display (Xvfb
// 1280 x 800 without a window manager) and is skipped offscreen.

#include "tests/e2e/harness.h"

#include "core/core_state.h"
#include "core/language.h"
#include "karaoke/ui/chord_bar.h"
#include "karaoke/ui/kar_monitor.h"
#include "shell/shell.h"
#include "shell/shell_state.h"
#include "shell/ui/browsew.h"
#include "shell/ui/mainw.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QTest>
#include <QWidget>

namespace zv::e2e {
namespace wviews {

// Chooses an item of a BrowseW menu as the performer does, in the menu
// opened by its own label or click: it must be there, shown and enabled;
// choosing it runs the command of its name.
void Choose(Harness& h, const char* menu, const char* item) {
    shell::BrowseW& b = h.mainw().browse();
    QMenu* m = b.menu(menu);
    ASSERT_NE(m, nullptr) << menu;
    QAction* a = b.item(item);
    ASSERT_NE(a, nullptr) << item;
    // The menu owns its items and its submenus, theirs.
    const bool inMenu = m->findChildren<QAction*>(QString::fromLatin1(item)).contains(a);
    EXPECT_TRUE(inMenu) << item << " is not in " << menu;
    h.ChooseMenuItem(item);
    h.RunFor(20);
}

bool DockedAtBottom(Harness& h, const char* panel) {
    QWidget* p = h.Control(panel);
    const QWidget& w = h.mainw();
    return p && p->isVisible() && p->x() == 0 && p->y() + p->height() == w.height() && p->width() == w.width();
}

// The media explorer lies along the bottom on the bottom bar, so that the
// bar never covers its lower rows.
bool OnTheBottomBar(Harness& h, const char* panel) {
    QWidget* p = h.Control(panel);
    QWidget* bar = h.Control("FrameBottom");
    const QWidget& w = h.mainw();
    return p && bar && p->isVisible() && bar->isVisible() && p->x() == 0 && p->y() + p->height() == bar->y() &&
           p->width() == w.width();
}

bool Shown(Harness& h, const char* name) {
    QWidget* w = h.Control(name);
    return w && w->isVisible();
}

TEST(ViewsInTheProgram, TheViewMenuSwitchesThePanels) {
    HarnessOptions o;
    o.width = 1280;
    o.height = 800;
    Harness h(o);
    auto& items = h.mainw().shell().menuItems();
    EXPECT_TRUE(items.at("PopPerformanceView").checked);

    Choose(h, "PopVisualizzazione", "PopEditView");
    EXPECT_TRUE(DockedAtBottom(h, "EditControl"));
    EXPECT_FALSE(Shown(h, "MediaExplorer"));
    EXPECT_FALSE(Shown(h, "FrameMixer"));
    EXPECT_TRUE(h.mainw().browse().item("PopEditView")->isChecked());
    EXPECT_FALSE(h.mainw().browse().item("PopPerformanceView")->isChecked());
    EXPECT_TRUE(h.app().shell.view.EditViewVisible);
    EXPECT_EQ(h.StatusText(), Ui(h.app().core.lang, 239));

    // The window grows: the editor follows its bottom edge and width.
    h.mainw().resize(1200, 760);
    h.RunFor(30);
    EXPECT_TRUE(DockedAtBottom(h, "EditControl"));

    Choose(h, "PopVisualizzazione", "PopExplorer");
    EXPECT_TRUE(OnTheBottomBar(h, "MediaExplorer"));
    EXPECT_FALSE(Shown(h, "EditControl"));
    EXPECT_FALSE(h.app().shell.view.EditViewVisible);

    Choose(h, "PopVisualizzazione", "popCatalogue");
    EXPECT_TRUE(DockedAtBottom(h, "ctrCatalogue"));
    EXPECT_EQ(h.Control("ctrCatalogue")->height(), 320);
    EXPECT_FALSE(Shown(h, "MediaExplorer"));
    EXPECT_FALSE(Shown(h, "FrameList"));
    EXPECT_EQ(h.StatusText(), Ui(h.app().core.lang, 687));

    Choose(h, "PopVisualizzazione", "PopPerformanceView");
    for (const char* panel : {"EditControl", "MediaExplorer", "ctrCatalogue", "W_DJ"})
        EXPECT_FALSE(Shown(h, panel)) << panel;
    EXPECT_TRUE(h.mainw().browse().item("PopPerformanceView")->isChecked());

    // Waiting owners leave their items disabled; the digital piano is not offered.
    for (const char* waiting : {"popRimbeat", "PopMDBar", "PopPianoKey"})
        EXPECT_FALSE(h.mainw().browse().item(waiting)->isEnabled()) << waiting;
    for (const char* owned : {"PopCloneMonitor", "popSubtitle"})
        EXPECT_TRUE(h.mainw().browse().item(owned)->isEnabled()) << owned;
    EXPECT_FALSE(h.mainw().browse().item("popZavoraDP")->isVisible());
}

TEST(ViewsInTheProgram, TheMonitorsChordBarFlipsOnlyWhileTheMonitorIsOpen) {
    Harness h;
    // The ticker's start-up step made the monitor, hidden: nothing to flip.
    auto* early = h.mainw().findChild<KarMonitor*>(QStringLiteral("KarMonitor"));
    ASSERT_NE(early, nullptr);
    ASSERT_FALSE(early->isVisible());
    const bool earlyHidden = early->chordFlex().isHidden();
    Choose(h, "PopVisualizzazione", "PopChdBarMon");
    EXPECT_EQ(early->chordFlex().isHidden(), earlyHidden);
    Choose(h, "PopVisualizzazione", "PopKarMon");
    h.RunFor(50);
    auto* monitor = h.mainw().findChild<KarMonitor*>(QStringLiteral("KarMonitor"));
    ASSERT_NE(monitor, nullptr);
    ASSERT_TRUE(monitor->isVisible());
    const bool shown = !monitor->chordFlex().isHidden();
    Choose(h, "PopVisualizzazione", "PopChdBarMon");
    EXPECT_EQ(monitor->chordFlex().isHidden(), shown);
    Choose(h, "PopVisualizzazione", "PopChdBarMon");
    EXPECT_EQ(monitor->chordFlex().isHidden(), !shown);
}

TEST(ViewsInTheProgram, QuickIconsAndTheDoubleClick) {
    HarnessOptions o;
    o.options = [](Settings& s) { s.WindowMode = 1; };  // a window that takes any size
    o.width = 1920;  // wide enough for every quick icon to show
    o.height = 1000;
    Harness h(o);
    ASSERT_TRUE(Shown(h, "quickIco(8)"));
    h.Click("quickIco(8)");
    EXPECT_TRUE(DockedAtBottom(h, "EditControl"));
    h.Click("quickIco(1)");
    EXPECT_TRUE(OnTheBottomBar(h, "MediaExplorer"));
    h.Click("quickIco(0)");
    EXPECT_FALSE(Shown(h, "MediaExplorer"));
    EXPECT_FALSE(h.Control("quickIco(4)")->isEnabled());

    // Double click: full screen (no status bar, the bottom frame below the
    // visible area), again: normal.
    QTest::mouseDClick(&h.mainw(), Qt::LeftButton, Qt::NoModifier, QPoint(500, 300));
    h.RunFor(20);
    EXPECT_TRUE(h.app().shell.view.FullScreenOn);
    EXPECT_FALSE(Shown(h, "FrameStatus"));
    EXPECT_EQ(h.Control("FrameBottom")->y(), h.mainw().height());
    QTest::mouseDClick(&h.mainw(), Qt::LeftButton, Qt::NoModifier, QPoint(500, 300));
    h.RunFor(20);
    EXPECT_FALSE(h.app().shell.view.FullScreenOn);
    EXPECT_TRUE(Shown(h, "FrameStatus"));
    EXPECT_EQ(h.Control("FrameBottom")->y() + h.Control("FrameBottom")->height(), h.mainw().height());
}

// Waits until a size command has laid the window out.
bool Settled(Harness& h) {
    return h.RunUntil([&] { return !h.app().core.NO_RESIZE_RTN; }, 2000);
}

TEST(ViewsInTheProgram, TheSizeItemsSizeTheWindow) {
    Harness h;
    QWidget& w = h.mainw();
    const QRect work = w.screen()->availableGeometry();

    Choose(h, "popMen", "PopDimWin");
    ASSERT_TRUE(Settled(h));
    EXPECT_EQ(w.frameGeometry(), work);
    EXPECT_EQ(h.app().core.opt.WindowMode, 2);
    EXPECT_TRUE(h.mainw().browse().item("PopDimWin")->isChecked());
    EXPECT_TRUE(DockedAtBottom(h, "FrameBottom"));

    // The icon: to 1024 x 600, then back to the work area.
    h.Click("LabelMaximize");
    ASSERT_TRUE(Settled(h));
    EXPECT_EQ(w.frameGeometry().size(), QSize(1024, 600));
    EXPECT_EQ(h.app().core.opt.WindowMode, 1);
    EXPECT_TRUE(h.mainw().browse().item("PopDim600")->isChecked());
    EXPECT_FALSE(h.mainw().browse().item("PopDimWin")->isChecked());
    h.Click("LabelMaximize");
    ASSERT_TRUE(Settled(h));
    EXPECT_EQ(w.frameGeometry(), work);

    Choose(h, "popMen", "PopDimMax");
    ASSERT_TRUE(Settled(h));
    EXPECT_TRUE(w.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.geometry(), work);
    EXPECT_EQ(h.app().core.opt.WindowMode, 0);
    EXPECT_TRUE(h.app().core.derived.MainWindowMaximized);
    EXPECT_TRUE(DockedAtBottom(h, "FrameBottom"));
}

// Under a real X server without a window manager (xvfb-run -s "-screen 0
// 1280x800x24", QT_QPA_PLATFORM=xcb); offscreen it is skipped.
TEST(ViewsOnXvfb, TheThreeSizesOnA1280By800Screen) {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X display";
    Harness h;
    QWidget& w = h.mainw();
    ASSERT_EQ(w.screen()->geometry().size(), QSize(1280, 800)) << "run on a 1280 x 800 screen";

    Choose(h, "popMen", "PopDim600");
    ASSERT_TRUE(Settled(h));
    h.RunFor(100);
    EXPECT_EQ(w.frameGeometry().size(), QSize(1024, 600));

    Choose(h, "popMen", "PopDimWin");
    ASSERT_TRUE(Settled(h));
    h.RunFor(100);
    EXPECT_EQ(w.frameGeometry(), QRect(0, 0, 1280, 800));

    Choose(h, "popMen", "PopDimMax");
    ASSERT_TRUE(Settled(h));
    h.RunFor(100);
    EXPECT_TRUE(w.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(w.frameGeometry(), QRect(0, 0, 1280, 800));
    EXPECT_EQ(w.geometry(), QRect(0, 0, 1280, 800));
    SaveArtifact(h.Grab(), "ViewsOnXvfb_mode0");
}

TEST(ViewsOnXvfb, StartUpInEachMode) {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X display";
    struct Case {
        int mode;
        QRect frame;  // the outer rectangle; an empty position: anywhere
        bool frameless;
    } cases[] = {{1, QRect(0, 0, 1024, 600), false}, {2, QRect(0, 0, 1280, 800), false},
                 {0, QRect(0, 0, 1280, 800), true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.mode);
        HarnessOptions o;
        o.options = [m = k.mode](Settings& s) { s.WindowMode = m; };
        Harness h(o);
        h.RunFor(200);
        QWidget& w = h.mainw();
        if (k.mode == 1) { EXPECT_EQ(w.frameGeometry().size(), k.frame.size()); }
        else { EXPECT_EQ(w.frameGeometry(), k.frame); }
        EXPECT_EQ(w.windowFlags().testFlag(Qt::FramelessWindowHint), k.frameless);
    }
}

}  // namespace wviews
}  // namespace zv::e2e
