/*
 * Runs the real startup sequence with its Qt interface and checks the splash, the main window and
 * its layout. Each start gets a temporary program folder, so no options are shared between tests.
 * Options are saved first, then the splash is shown, then RunStartup builds the main window that
 * the tests inspect.
 */
#include "zv_paths.h"
#include "core/app.h"
#include "core/options.h"
#include "core/startup.h"
#include "core/ui/forms.h"
#include "core/ui/startup_ui.h"
#include "core/core_state.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace zv {
namespace {

std::filesystem::path ShippedRes() { return std::filesystem::path(ZV_SOURCE_DIR) / "res"; }

TEST(Splash, ShowsTheStepTextAndProgress) {
    App app;
    QtStartupUi ui(app);
    ui.ShowSplash();
    FormLoading* s = ui.Splash();
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->isVisible());
    ui.SetSplashStep(kReadingPicturesProgress, kReadingPicturesText);
    EXPECT_EQ(s->Loading->value(), 15);
    EXPECT_EQ(s->info->text(), QStringLiteral("Reading images and media data"));
    // The widgets must also be findable by object name, and the lookup has to give the same
    // objects as the members.
    EXPECT_EQ(s->findChild<QProgressBar*>(QStringLiteral("Loading")), s->Loading);
    EXPECT_EQ(s->findChild<QLabel*>(QStringLiteral("info")), s->info);
    ui.SetSplashStep(-1, "Init Video");  // text only
    EXPECT_EQ(s->Loading->value(), 15);
    ui.CloseSplash();
    EXPECT_FALSE(s->isVisible());
}

// One start with its own program folder, whose options file holds windowMode.
struct Started {
    // Order matters here: ui is built on app, and members are destroyed in reverse, so ui goes
    // before app and the folder is removed last.
    QTemporaryDir dir;
    App app;
    QtStartupUi ui{app};
    explicit Started(int windowMode) {
        app.core.paths.ProgramFolder = dir.path().toStdString();
        app.core.paths.ResFolder = ShippedRes();
        app.core.opt.WindowMode = windowMode;
        // The mode has to be on disk before RunStartup, which works from the options file.
        SaveOptions(app);
        ui.ShowSplash();
        RunStartup(app, ui);
    }
};

TEST(StartedWindow, CaptionBackgroundAndSplashClosed) {
    Started s(1);
    Mainw* w = s.ui.MainWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->Loaded());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Zavora Pro 7.0"));
    EXPECT_FALSE(s.ui.Splash()->isVisible());
    ASSERT_TRUE(s.app.core.pictures.PicKarBackground);
    EXPECT_EQ(s.app.core.pictures.PicKarBackground->size(), w->size());  // fitted to the window
    // An empty error list shows that no step of the start reported a problem.
    EXPECT_TRUE(s.app.core.debug.Entries().empty());
}

TEST(StartedWindow, WindowModeSizes) {
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    // The screen without areas reserved by the desktop, such as a taskbar. Mode 2 must match it
    // exactly while not counting as maximized; mode 0 is truly maximized and frameless.
    const QRect work = screen->availableGeometry();
    {
        // The block destroys this start before the next begins, so two main windows never exist
        // together.
        Started s(1);
        Mainw* w = s.ui.MainWindow();
        EXPECT_EQ(w->frameGeometry().size(), QSize(1024, 600));
        EXPECT_FALSE(w->windowFlags() & Qt::FramelessWindowHint);
        EXPECT_FALSE(s.app.core.derived.MainWindowMaximized);
    }
    {
        Started s(2);
        Mainw* w = s.ui.MainWindow();
        EXPECT_EQ(w->frameGeometry(), work);
        EXPECT_FALSE(s.app.core.derived.MainWindowMaximized);
    }
    {
        Started s(0);
        Mainw* w = s.ui.MainWindow();
        EXPECT_TRUE(w->windowState() & Qt::WindowMaximized);
        EXPECT_TRUE(w->windowFlags() & Qt::FramelessWindowHint);
        EXPECT_TRUE(s.app.core.derived.MainWindowMaximized);
    }
}

// The resize handler lays nothing out while the flag is set; once the flag
// is down, resizes lay the window out again.
TEST(StartedWindow, ResizeHandlerHonoursNoResizeFlag) {
    Started s(1);
    Mainw* w = s.ui.MainWindow();
    // Lets resize events left over from the start arrive first; otherwise they could raise the
    // count after it is noted.
    QApplication::processEvents();
    const int before = w->LayoutCount();
    s.app.core.NO_RESIZE_RTN = true;
    w->resize(700, 500);
    QApplication::processEvents();
    EXPECT_EQ(w->LayoutCount(), before);
    s.app.core.NO_RESIZE_RTN = false;
    // The size must differ from 700 x 500, because Qt sends no resize event when the size stays
    // the same.
    w->resize(800, 500);
    QApplication::processEvents();
    EXPECT_GT(w->LayoutCount(), before);
}

}  // namespace
}  // namespace zv
