/*
 * Carries out a size command in two halves: Resize asks the window for a geometry, and Finish lays
 * it out, records the mode and saves the options. Finish is reached at once if the window already
 * fits, from WindowChanged when it reports the size, or from the timer; pending_ makes sure only
 * one of these completes a command. The full-screen and status-bar commands skip this wait and
 * only edit the control table and view flag.
 */
#include "shell/window_size.h"

#include "core/app.h"
#include "core/core_state.h"
#include "core/options.h"
#include "shell/shell.h"

#include <algorithm>

namespace zv {

namespace {
// The index is the window mode, so this order must match the numbers PopDimMax, PopDim600 and
// PopDimWin pass to Resize.
const char* const kSizeItems[3] = {"PopDimMax", "PopDim600", "PopDimWin"};
}  // namespace

// For an outer size of 1024 x 600 with a 30 pixel caption and 4 pixel borders, the client is 1016
// x 566, offset by 4 and 30. The floor of 1 keeps a frame larger than the window from giving a
// zero or negative size.
WindowRect ClientRectFor(const WindowGeometry& g, const FrameExtents& f, const WindowRect& workArea) {
    if (g.maximized) return workArea;
    WindowRect r = g.outer;
    r.x += f.left;
    r.y += f.top;
    r.width = std::max(1, g.outer.width - f.left - f.right);
    r.height = std::max(1, g.outer.height - f.top - f.bottom);
    return r;
}

WindowSizer::WindowSizer(Shell& shell, IMainView& view, IScreenProbe& probe, IWindowDriver& window)
    : shell_(shell), view_(view), probe_(probe), window_(window) {}

WindowSizer::~WindowSizer() {
    // The timer's callback captures this, so it must not fire after destruction.
    if (settle_ != 0)
        if (auto& t = shell_.app().core.services.timers) t->Stop(settle_);
}

void WindowSizer::Resize(int mode) {
    App& app = shell_.app();
    // A command still waiting for its size ends first: one layout each.
    if (pending_) Finish();
    // Overwritten only now, since the Finish above still reads the earlier command's mode_ and
    // asked_.
    mode_ = mode;
    // Step 1: every mode reads the work area; the same geometry function as
    // start-up, so the menu and a start in that mode agree.
    asked_ = GeometryForWindowMode(mode, probe_.WorkArea());
    // Measured before the border changes, so it can be empty when leaving the frameless mode;
    // QtWindowFrame measures again and uses this as the fallback.
    frame_ = mode == 0 ? FrameExtents{} : probe_.Frame();
    app.core.NO_RESIZE_RTN = true;  // step 2
    window_.ApplyGeometry(asked_, frame_);  // steps 3 to 5
    if (mode == 1) window_.SetMaximizeIcon(false);
    else if (mode == 0) window_.SetMaximizeIcon(true);
    // Set after ApplyGeometry, so a WindowChanged call made while it runs does nothing; the check
    // below catches a size taken at once.
    pending_ = true;
    if (window_.HasGeometry(asked_, frame_)) {
        Finish();
        return;
    }
    // Bounds the wait for a window that never takes the exact size. Without a timer service
    // nothing would end it, so the command finishes immediately.
    if (auto& t = app.core.services.timers) {
        settle_ = t->Start(kSizeSettleMs, false, [this] {
            settle_ = 0;
            if (pending_) Finish();
        });
    } else {
        Finish();
    }
}

// Intermediate sizes are ignored, and a queued call that arrives after Finish finds pending_
// false.
void WindowSizer::WindowChanged() {
    if (pending_ && window_.HasGeometry(asked_, frame_)) Finish();
}

void WindowSizer::Finish() {
    App& app = shell_.app();
    // Cleared first, so a size change caused by the layout below cannot enter Finish again.
    pending_ = false;
    if (settle_ != 0) {
        if (auto& t = app.core.services.timers) t->Stop(settle_);
        settle_ = 0;
    }
    app.core.NO_RESIZE_RTN = false;  // step 6
    window_.RunFormResize();
    for (int m = 0; m < 3; ++m) shell_.menuItems()[kSizeItems[m]].checked = m == mode_;  // step 7
    app.core.opt.WindowMode = mode_;  // step 8
    // A negative value means the mode leaves the stored flag alone; 1 stores true and 0 stores
    // false.
    if (asked_.mainWindowMaximized >= 0) app.core.derived.MainWindowMaximized = asked_.mainWindowMaximized == 1;
    // Replaces the icon Resize chose for mode 1, and must follow the line above because it reads
    // the updated flag.
    if (mode_ == 1) window_.SetMaximizeIcon(!app.core.derived.MainWindowMaximized);
    window_.FitBackground();        // step 9
    shell_.RefreshMainBackground(); // step 10
    SaveOptions(app);               // step 11
    view_.ControlsChanged();
}

// The commands hold plain pointers, so the sizer and shell must outlive them. The loop only marks
// the current mode and resizes nothing; a mode outside 0 to 2 leaves all three unchecked.
void RegisterWindowSizeCommands(Shell& shell, WindowSizer& sizer) {
    CommandRegistry& r = shell.state().commands;
    WindowSizer* z = &sizer;
    Shell* s = &shell;
    r.RegisterPlain("PopDim600", [z] { z->PopDim600(); });
    r.RegisterPlain("PopDimMax", [z] { z->PopDimMax(); });
    r.RegisterPlain("PopDimWin", [z] { z->PopDimWin(); });
    r.RegisterPlain("PopFullScreen", [z] { z->PopFullScreen(); });
    r.RegisterPlain("PopNormal", [z] { z->PopNormal(); });
    r.RegisterPlain("ToggleBrowserFullScreen", [z] { z->ToggleBrowserFullScreen(); });
    r.RegisterPlain("ToggleStatusBar", [z] { z->ToggleStatusBar(); });
    r.RegisterPlain("PopMinimize", [s] { s->Labelminimize_Click(); });
    const int mode = shell.app().core.opt.WindowMode;
    for (int m = 0; m < 3; ++m) shell.menuItems()[kSizeItems[m]].checked = m == mode;
}

void WindowSizer::PopFullScreen() {
    Controls& c = shell_.controls();
    shell_.view().FullScreenOn = true;
    c.at("FrameStatus").visible = false;
    // A top equal to the client height puts the bar just below the visible area while it still
    // counts as visible.
    c.at("FrameBottom").top = shell_.size().H;
    view_.ControlsChanged();
}

// Shows the status bar even if ToggleStatusBar had hidden it earlier.
void WindowSizer::PopNormal() {
    Controls& c = shell_.controls();
    c.at("FrameStatus").visible = true;
    Control& bottom = c.at("FrameBottom");
    bottom.top = shell_.size().H - bottom.height;
    view_.ControlsChanged();
}

void WindowSizer::ToggleBrowserFullScreen() {
    // A reference to the shared flag, so full screen entered through PopFullScreen is left by the
    // next toggle. PopNormal does not touch the flag, hence the reset here.
    bool& on = shell_.view().FullScreenOn;
    if (on) {
        PopNormal();
        on = false;
    } else {
        PopFullScreen();
        on = true;
    }
}

void WindowSizer::ToggleStatusBar() {
    Control& status = shell_.controls().at("FrameStatus");
    status.visible = !status.visible;
    view_.ControlsChanged();
}

}  // namespace zv
