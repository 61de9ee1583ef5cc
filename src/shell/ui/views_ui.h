#pragma once
// The views and window sizes on the real main window: the screen and frame
// probe from QScreen and the window's frame geometry, the window driven by
// Qt, and the commands registered in the shell's registry.

#include "shell/window_size.h"

#include <QObject>

#include <memory>

namespace zv {

struct App;

namespace shell {

class Mainw;

class QtWindowFrame : public IScreenProbe, public IWindowDriver {
public:
    explicit QtWindowFrame(Mainw& w) : w_(w) {}
    WindowRect WorkArea() const override;
    FrameExtents Frame() const override;
    void ApplyGeometry(const WindowGeometry& geometry, const FrameExtents& frame) override;
    bool HasGeometry(const WindowGeometry& geometry, const FrameExtents& frame) const override;
    void SetMaximizeIcon(bool windowedPicture) override;
    void RunFormResize() override;
    void FitBackground() override;

private:
    Mainw& w_;
};

// Lives as a child of the main window: the sizer hears the window's resize
// and state changes through an event filter, after the window's own handler.
class MainwViews : public QObject {
    Q_OBJECT
public:
    MainwViews(App& app, Mainw& w);
    ~MainwViews() override;
    WindowSizer& sizer() { return *sizer_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    App& app_;
    Mainw& w_;
    QtWindowFrame frame_;
    std::unique_ptr<WindowSizer> sizer_;
    bool framed_ = false;          // the window's frame was seen once
    bool unframedAtShow_ = false;  // it had none when it was first shown
};

// Registers the view, size and window commands of the main window.
MainwViews& InstallViews(App& app, Mainw& w);

}  // namespace shell
}  // namespace zv
