#pragma once
// CloneMonitor: a topmost window that shows a live copy of the whole main
// window, stretched to its own client area without keeping the aspect
// ratio, for a second screen. It never keeps the keyboard: any focus it
// gets goes back to the main window. Each frame renders the main window off
// screen into one reused image (screen pixels are never read); the YouTube
// player, which cannot render off screen, supplies its own picture.

#include "platform/time/timer_service.h"

#include <QtGui/QImage>
#include <QtWidgets/QWidget>

namespace zv {

struct App;
namespace shell {
class Mainw;
}

// What the clone needs of the main window besides its pixels.
class CloneMonitorHost {
public:
    virtual ~CloneMonitorHost() = default;
    // Gives the keyboard back to the main window's focus-keeping Picture1.
    virtual void FocusMain() = 0;
    // The YouTube player's area in the main window's client (empty when
    // hidden) and its current picture.
    virtual QRect YoutubeRect() const = 0;
    virtual QImage YoutubeFrame() = 0;
};

class CloneMonitor : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kCaption = "Clone Monitor";
    static constexpr int kDesignWidth = 197;
    static constexpr int kDesignHeight = 133;

    // Made topmost and shown by the caller; the first frame comes 50 ms later.
    CloneMonitor(App& app, QWidget& source, CloneMonitorHost& host, QWidget* parent = nullptr);
    ~CloneMonitor() override;

    // FrameTimer's tick: the interval for the next frames, the main window
    // rendered into the frame, and a repaint.
    void FrameTimer_Tick();
    // Framed and normal <-> frameless and maximised; other states stay.
    void ToggleCloneFullScreen();

    int IntervalMs() const { return intervalMs_; }
    bool TimerRunning() const;
    // The last frame taken of the main window.
    const QImage& frame() const { return frame_; }

Q_SIGNALS:
    void shownChanged(bool shown);

protected:
    void paintEvent(QPaintEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void StartTimer(int ms);

    App& app_;
    QWidget& source_;
    CloneMonitorHost& host_;
    QImage frame_;
    platform::TimerId timer_ = 0;
    int intervalMs_ = 0;
};

// The clone of the main window: opens it (a new window each time), closes
// it, and tells whether it shows. The menu items' check marks follow
// shownChanged.
CloneMonitor& OpenCloneMonitor(shell::Mainw& w, App& app);
void CloseCloneMonitor(shell::Mainw& w);
bool CloneMonitorShown(shell::Mainw& w);
// Closes it when shown, else opens it; returns whether it shows now.
bool ToggleCloneMonitor(shell::Mainw& w, App& app);

}  // namespace zv
