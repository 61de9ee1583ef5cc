#pragma once
// The three window sizes (maximised without border, 1024 x 600, the work
// area), the full-screen layout and the status-bar toggle. Qt sizes windows
// asynchronously: a size command keeps NO_RESIZE_RTN set until the window
// reports the size it asked for, or 500 ms have passed, then lays the window
// out exactly once and finishes.

#include "core/startup.h"
#include "platform/time/timer_service.h"

namespace zv {

class Shell;
class IMainView;

// Caption and borders around the client area, in pixels.
struct FrameExtents {
    int top = 0, left = 0, right = 0, bottom = 0;
    bool operator==(const FrameExtents&) const = default;
};

// Where the window may go and what the window manager adds around it.
class IScreenProbe {
public:
    virtual ~IScreenProbe() = default;
    virtual WindowRect WorkArea() const = 0;
    virtual FrameExtents Frame() const = 0;
};

// The main window as the size commands drive it.
class IWindowDriver {
public:
    virtual ~IWindowDriver() = default;
    // Border (redrawing the caption for it), window state, then the outer
    // position and size the geometry asks; the client size is the outer
    // size less the frame.
    virtual void ApplyGeometry(const WindowGeometry& geometry, const FrameExtents& frame) = 0;
    // The window has taken what the last ApplyGeometry asked.
    virtual bool HasGeometry(const WindowGeometry& geometry, const FrameExtents& frame) const = 0;
    // The picture of LabelMaximize: PicWindowed (true) or PicMaximized.
    virtual void SetMaximizeIcon(bool windowedPicture) = 0;
    // The window's client size into the layout, then the resize handler.
    virtual void RunFormResize() = 0;
    // PicKarBackground stretched to the window's client size.
    virtual void FitBackground() = 0;
};

inline constexpr int kSizeSettleMs = 500;

// The client size a window mode gives: the outer size less the frame.
// Mode 0 has no frame and fills the work area.
WindowRect ClientRectFor(const WindowGeometry& g, const FrameExtents& frame, const WindowRect& workArea);

class WindowSizer {
public:
    WindowSizer(Shell& shell, IMainView& view, IScreenProbe& probe, IWindowDriver& window);
    ~WindowSizer();
    WindowSizer(const WindowSizer&) = delete;
    WindowSizer& operator=(const WindowSizer&) = delete;

    void PopDim600() { Resize(1); }
    void PopDimMax() { Resize(0); }
    void PopDimWin() { Resize(2); }
    // The window reports a new size or state: a size command waiting for it
    // finishes.
    void WindowChanged();
    bool Pending() const { return pending_; }

    void PopFullScreen();
    void PopNormal();
    void ToggleBrowserFullScreen();
    void ToggleStatusBar();

private:
    void Resize(int mode);
    void Finish();

    Shell& shell_;
    IMainView& view_;
    IScreenProbe& probe_;
    IWindowDriver& window_;
    bool pending_ = false;
    int mode_ = 0;
    WindowGeometry asked_;
    FrameExtents frame_;
    platform::TimerId settle_ = 0;
};

// Registers PopDim600, PopDimMax, PopDimWin, PopFullScreen, PopNormal,
// ToggleBrowserFullScreen, ToggleStatusBar and PopMinimize (the minimise
// label's command), and checks the size item of the window mode in force.
void RegisterWindowSizeCommands(Shell& shell, WindowSizer& sizer);

}  // namespace zv
