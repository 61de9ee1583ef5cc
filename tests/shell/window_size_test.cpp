// The three window sizes, the window-size icon, full screen and the status
// bar over a fake screen (work area at (0, 32), 1920 x 1048; frame: caption
// 28, sides and bottom 4) and a window that takes its size when the test says.

#include "core/core_state.h"
#include "core/options.h"
#include "platform/atomic_file.h"
#include "shell/views.h"
#include "shell/window_size.h"
#include "tests/shell/shell_fakes.h"
#include "tests/support/fake_window_frame.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace zv {
namespace window_size_test {

using test::FakeWindowFrame;

struct SizeRig : test::ShellRig {
    FakeWindowFrame win{s()};
    WindowSizer sizer{s(), view, win, win};
    SizeRig() {
        RegisterWindowSizeCommands(s(), sizer);
        c("Logo2").visible = true;  // a song is on: the background follows the size
    }
    bool Run(const std::string& name) { return app.shell.commands.Run(name); }
    bool Checked(const char* item) { return s().menuItem(item).checked; }
    bool OptionsSaved() {
        return platform::ReadFileBytes(app.core.paths.ProgramFolder / kOptionsFileName).has_value();
    }
    int BackgroundRefreshes() const {
        return static_cast<int>(std::count_if(log.begin(), log.end(), [](const std::string& e) {
            return e.rfind("SetMainPicture", 0) == 0;
        }));
    }
};

struct SizeCase {
    const char* command;
    bool startMaximized;  // MainWindowMaximized before
    // expected
    bool frameless, maximized, setPosition, setSize;
    WindowRect outer;
    std::vector<bool> icons;  // step 5, then step 8
    int windowMode;
    bool mainWindowMaximized;
    WindowRect client;  // the size the background is stretched to
};

TEST(WindowSize, EachCommandSizesTheWindowAndFinishesOnce) {
    const SizeCase cases[] = {
        // 1024 x 600 where the window is; the icon leads back to the large size chosen last.
        {"PopDim600", true, false, false, false, true, {0, 0, 1024, 600}, {false, false}, 1, true, {0, 0, 1016, 568}},
        {"PopDim600", false, false, false, false, true, {0, 0, 1024, 600}, {false, true}, 1, false, {0, 0, 1016, 568}},
        {"PopDimMax", false, true, true, false, false, {}, {true}, 0, true, {0, 32, 1920, 1048}},
        // The work area at its own top-left, under no panel.
        {"PopDimWin", true, false, false, true, true, {0, 32, 1920, 1048}, {}, 2, false, {4, 60, 1912, 1016}},
    };
    for (const SizeCase& k : cases) {
        SCOPED_TRACE(k.command + std::string(k.startMaximized ? " from maximised" : ""));
        SizeRig r;
        r.app.core.derived.MainWindowMaximized = k.startMaximized;
        r.app.core.opt.WindowMode = 1 - (k.windowMode == 1);  // some other mode
        ASSERT_TRUE(r.Run(k.command));

        // Steps 2 to 5 done, the layout held back until the window has the size.
        ASSERT_EQ(r.win.applied.size(), 1u);
        const WindowGeometry& g = r.win.applied[0];
        EXPECT_EQ(g.frameless, k.frameless);
        EXPECT_EQ(g.maximized, k.maximized);
        EXPECT_EQ(g.setPosition, k.setPosition);
        EXPECT_EQ(g.setSize, k.setSize);
        if (k.setSize) {
            EXPECT_EQ(g.outer.width, k.outer.width);
            EXPECT_EQ(g.outer.height, k.outer.height);
        }
        if (k.setPosition) { EXPECT_EQ(g.outer, k.outer); }
        EXPECT_TRUE(r.app.core.NO_RESIZE_RTN);
        EXPECT_EQ(r.win.formResizes, 0);
        EXPECT_FALSE(r.OptionsSaved());

        r.win.Settle();
        r.sizer.WindowChanged();
        EXPECT_FALSE(r.app.core.NO_RESIZE_RTN);
        EXPECT_EQ(r.win.formResizes, 1);
        EXPECT_EQ(r.win.icons, k.icons);
        EXPECT_EQ(r.app.core.opt.WindowMode, k.windowMode);
        EXPECT_EQ(r.app.core.derived.MainWindowMaximized, k.mainWindowMaximized);
        EXPECT_EQ(r.Checked("PopDim600"), k.windowMode == 1);
        EXPECT_EQ(r.Checked("PopDimMax"), k.windowMode == 0);
        EXPECT_EQ(r.Checked("PopDimWin"), k.windowMode == 2);
        ASSERT_EQ(r.win.backgrounds.size(), 1u);
        EXPECT_EQ(r.win.backgrounds[0].width, k.client.width);
        EXPECT_EQ(r.win.backgrounds[0].height, k.client.height);
        EXPECT_EQ(r.BackgroundRefreshes(), 1);
        EXPECT_TRUE(r.OptionsSaved());
        // The layout runs after the size, the picture after the layout.
        const auto& o = r.win.order;
        EXPECT_LT(std::find(o.begin(), o.end(), "apply"), std::find(o.begin(), o.end(), "resize"));
        EXPECT_LT(std::find(o.begin(), o.end(), "resize"), std::find(o.begin(), o.end(), "background"));

        // Later reports of the window lay nothing out again.
        r.sizer.WindowChanged();
        r.Tick(1000);
        EXPECT_EQ(r.win.formResizes, 1);
    }
}

TEST(WindowSize, AWindowThatNeverReportsIsLaidOutAfterHalfASecond) {
    SizeRig r;
    r.Run("PopDim600");
    r.Tick(499);
    EXPECT_TRUE(r.app.core.NO_RESIZE_RTN);
    EXPECT_EQ(r.win.formResizes, 0);
    r.Tick(1);
    EXPECT_FALSE(r.app.core.NO_RESIZE_RTN);
    EXPECT_EQ(r.win.formResizes, 1);
    r.Tick(5000);
    EXPECT_EQ(r.win.formResizes, 1);
}

TEST(WindowSize, ResizeEventsWhileTheSizeIsPendingLayNothingOut) {
    SizeRig r;
    r.Run("PopDimWin");
    // The window's own resize handler runs on each intermediate size.
    r.s().Form_Resize();
    r.s().Form_Resize();
    r.sizer.WindowChanged();  // not the asked size yet
    EXPECT_TRUE(r.app.core.NO_RESIZE_RTN);
    EXPECT_EQ(r.win.formResizes, 0);
    EXPECT_EQ(r.view.updates.size(), 0u);
    r.win.Settle();
    r.sizer.WindowChanged();
    EXPECT_EQ(r.win.formResizes, 1);
    EXPECT_EQ(r.view.updates, (std::vector<bool>{false, true}));
}

TEST(WindowSize, ACommandWhileAnotherWaitsFinishesTheFirstThenItself) {
    SizeRig r;
    r.Run("PopDimMax");
    r.Run("PopDim600");
    EXPECT_EQ(r.win.formResizes, 1);  // the first, ended by the second
    r.win.Settle();
    r.sizer.WindowChanged();
    EXPECT_EQ(r.win.formResizes, 2);
    EXPECT_EQ(r.app.core.opt.WindowMode, 1);
    EXPECT_TRUE(r.Checked("PopDim600"));
    EXPECT_FALSE(r.Checked("PopDimMax"));
}

TEST(WindowSize, ASmallScreenStillAsksForTheFixedSize) {
    SizeRig r;
    r.win.workArea = {0, 0, 800, 480};
    r.win.immediate = true;
    r.Run("PopDim600");
    ASSERT_EQ(r.win.applied.size(), 1u);
    EXPECT_EQ(r.win.applied[0].outer.width, 1024);
    EXPECT_EQ(r.win.applied[0].outer.height, 600);
    EXPECT_EQ(r.win.formResizes, 1);
}

TEST(WindowSize, StartUpAndTheMenuGiveTheSameWorkAreaWindow) {
    SizeRig r;
    r.win.immediate = true;
    r.Run("PopDimWin");
    const WindowGeometry atStart = GeometryForWindowMode(2, r.win.workArea);
    ASSERT_EQ(r.win.applied.size(), 1u);
    EXPECT_EQ(r.win.applied[0], atStart);
    EXPECT_EQ(r.win.outer, (WindowRect{0, 32, 1920, 1048}));
}

// The icon is a two-way switch between 1024 x 600 and the large size chosen last.
TEST(WindowSize, MaximizeLabelGoesToTheFixedSizeAndBack) {
    struct Case {
        const char* first;
        int back;  // the mode the second click returns to
    } cases[] = {{"PopDimMax", 0}, {"PopDimWin", 2}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.first);
        SizeRig r;
        r.win.immediate = true;
        r.Run(k.first);
        r.s().LabelMaximize_Click();
        EXPECT_EQ(r.app.core.opt.WindowMode, 1);
        EXPECT_EQ(r.win.outer.width, 1024);
        EXPECT_EQ(r.win.outer.height, 600);
        r.s().LabelMaximize_Click();
        EXPECT_EQ(r.app.core.opt.WindowMode, k.back);
        EXPECT_EQ(r.win.maximized, k.back == 0);
        if (k.back == 2) { EXPECT_EQ(r.win.outer, r.win.workArea); }
        EXPECT_EQ(r.win.formResizes, 3);  // one layout per click
    }
}

TEST(WindowSize, FullScreenNormalAndTheDoubleClick) {
    SizeRig r;
    r.s().SetWindowSize(1024, 600, 1024);
    r.Run("PopFullScreen");
    EXPECT_TRUE(r.s().view().FullScreenOn);
    EXPECT_FALSE(r.c("FrameStatus").visible);
    EXPECT_EQ(r.c("FrameBottom").top, 600);

    r.Run("PopNormal");  // shows the bars, leaves the flag
    EXPECT_TRUE(r.s().view().FullScreenOn);
    EXPECT_TRUE(r.c("FrameStatus").visible);
    EXPECT_EQ(r.c("FrameBottom").top, 545);

    r.s().FullScreenClick("Mainw");  // Normal again, and the flag clears
    EXPECT_FALSE(r.s().view().FullScreenOn);
    EXPECT_TRUE(r.c("FrameStatus").visible);
    EXPECT_EQ(r.c("FrameBottom").top, 545);

    r.s().FullScreenClick("ImageCDG");
    EXPECT_TRUE(r.s().view().FullScreenOn);
    EXPECT_FALSE(r.c("FrameStatus").visible);
    EXPECT_EQ(r.c("FrameBottom").top, 600);
    EXPECT_EQ(r.win.formResizes, 0);  // the window's size does not change
    EXPECT_TRUE(r.win.applied.empty());
}

TEST(WindowSize, StatusBarToggleMovesNothingElse) {
    SizeRig r;
    r.s().Form_Resize();
    const auto before = r.s().controls().all();
    r.Run("ToggleStatusBar");
    EXPECT_FALSE(r.c("FrameStatus").visible);
    for (const auto& [name, c] : r.s().controls().all()) {
        const Control& b = before.at(name);
        EXPECT_EQ(c.left, b.left) << name;
        EXPECT_EQ(c.top, b.top) << name;
        EXPECT_EQ(c.width, b.width) << name;
        EXPECT_EQ(c.height, b.height) << name;
        if (name != "FrameStatus") { EXPECT_EQ(c.visible, b.visible) << name; }
    }
    r.Run("ToggleStatusBar");
    EXPECT_TRUE(r.c("FrameStatus").visible);
}

TEST(WindowSize, MinimizeRunsTheWindowsMinimise) {
    SizeRig r;
    r.Run("PopMinimize");
    EXPECT_EQ(r.log, test::CallLog{"MinimizeMainWindow"});
}

TEST(WindowSize, TheModeInForceIsCheckedAtRegistration) {
    for (int mode : {0, 1, 2}) {
        test::ShellRig r;
        r.app.core.opt.WindowMode = mode;
        FakeWindowFrame win{r.s()};
        WindowSizer sizer{r.s(), r.view, win, win};
        RegisterWindowSizeCommands(r.s(), sizer);
        EXPECT_EQ(r.s().menuItem("PopDimMax").checked, mode == 0) << mode;
        EXPECT_EQ(r.s().menuItem("PopDim600").checked, mode == 1) << mode;
        EXPECT_EQ(r.s().menuItem("PopDimWin").checked, mode == 2) << mode;
    }
}

TEST(WindowSize, ClientAreaIsTheOuterSizeLessTheFrame) {
    const FrameExtents f{28, 4, 4, 4};
    const WindowRect work{0, 32, 1920, 1048};
    EXPECT_EQ(ClientRectFor(GeometryForWindowMode(1, work), f, work), (WindowRect{4, 28, 1016, 568}));
    EXPECT_EQ(ClientRectFor(GeometryForWindowMode(2, work), f, work), (WindowRect{4, 60, 1912, 1016}));
    EXPECT_EQ(ClientRectFor(GeometryForWindowMode(0, work), {}, work), work);
    // A frame larger than the window leaves one pixel, never a negative size.
    EXPECT_EQ(ClientRectFor(GeometryForWindowMode(1, work), {700, 600, 600, 700}, work).width, 1);
}

}  // namespace window_size_test
}  // namespace zv
