#pragma once
// A screen and a main window for the window-size commands: a fixed work
// area and frame, a window that takes a geometry only when the test lets it
// (Qt's sizes arrive later), and a record of what the commands did to it.

#include "shell/shell.h"
#include "shell/window_size.h"

#include <string>
#include <vector>

namespace zv::test {

class FakeWindowFrame : public IScreenProbe, public IWindowDriver {
public:
    explicit FakeWindowFrame(Shell& shell) : shell_(shell) {}

    WindowRect workArea{0, 32, 1920, 1048};
    FrameExtents frame{28, 4, 4, 4};
    // The window takes a geometry as soon as it is asked (false: only at Settle).
    bool immediate = false;

    // What the window is now.
    bool frameless = false, maximized = false;
    WindowRect outer{100, 100, 1024, 600};
    // What it was asked, in order.
    std::vector<WindowGeometry> applied;
    std::vector<bool> icons;  // SetMaximizeIcon: true PicWindowed, false PicMaximized
    int formResizes = 0;
    std::vector<WindowRect> backgrounds;  // FitBackground: the client size then
    std::vector<std::string> order;       // "apply", "icon", "resize", "background"

    WindowRect WorkArea() const override { return workArea; }
    FrameExtents Frame() const override { return frameless ? FrameExtents{} : frame; }
    void ApplyGeometry(const WindowGeometry& g, const FrameExtents&) override {
        applied.push_back(g);
        order.push_back("apply");
        pending_ = g;
        settled_ = false;
        if (immediate) Settle();
    }
    bool HasGeometry(const WindowGeometry& g, const FrameExtents&) const override {
        return settled_ && g == pending_;
    }
    void SetMaximizeIcon(bool windowed) override {
        icons.push_back(windowed);
        order.push_back("icon");
    }
    void RunFormResize() override {
        ++formResizes;
        order.push_back("resize");
        const WindowRect c = Client();
        shell_.SetWindowSize(c.width, c.height, outer.width);
        shell_.Form_Resize();
    }
    void FitBackground() override {
        backgrounds.push_back(Client());
        order.push_back("background");
    }

    // The window manager gives the window what it was asked last.
    void Settle() {
        frameless = pending_.frameless;
        maximized = pending_.maximized;
        if (maximized) {
            outer = workArea;
        } else {
            if (pending_.setSize) {
                outer.width = pending_.outer.width;
                outer.height = pending_.outer.height;
            }
            if (pending_.setPosition) {
                outer.x = pending_.outer.x;
                outer.y = pending_.outer.y;
            }
        }
        settled_ = true;
    }
    // The client area inside the outer rectangle.
    WindowRect Client() const {
        const FrameExtents f = Frame();
        return {outer.x + f.left, outer.y + f.top, outer.width - f.left - f.right, outer.height - f.top - f.bottom};
    }

private:
    Shell& shell_;
    WindowGeometry pending_;
    bool settled_ = false;
};

}  // namespace zv::test
