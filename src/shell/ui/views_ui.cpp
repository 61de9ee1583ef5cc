#include "shell/ui/views_ui.h"

#include "core/app.h"
#include "core/core_state.h"
#include "core/startup.h"
#include "core/ui/pictures_ui.h"
#include "karaoke/ui/chord_bar.h"
#include "karaoke/ui/kar_monitor.h"
#include "shell/layout.h"
#include "shell/shell.h"
#include "shell/shell_state.h"
#include "shell/ui/mainw.h"
#include "shell/views.h"

#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QTimer>

namespace zv::shell {

namespace {

QScreen* ScreenOf(const QWidget& w) {
    if (QScreen* s = w.screen()) return s;
    return QGuiApplication::primaryScreen();
}

}  // namespace

WindowRect QtWindowFrame::WorkArea() const {
    QScreen* s = ScreenOf(w_);
    if (!s) return {0, 0, 1024, 600};
    const QRect a = s->availableGeometry();
    return {a.x(), a.y(), a.width(), a.height()};
}

FrameExtents QtWindowFrame::Frame() const {
    const QRect outer = w_.frameGeometry();
    const QRect inner = w_.geometry();
    FrameExtents f;
    f.left = std::max(0, inner.left() - outer.left());
    f.top = std::max(0, inner.top() - outer.top());
    f.right = std::max(0, outer.right() - inner.right());
    f.bottom = std::max(0, outer.bottom() - inner.bottom());
    return f;
}

void QtWindowFrame::ApplyGeometry(const WindowGeometry& g, const FrameExtents& f) {
    const bool shown = w_.isVisible();
    const bool frameless = w_.windowFlags().testFlag(Qt::FramelessWindowHint);
    // Changing the border re-creates the native window, which hides it;
    // shown again at once, the window has its new frame to measure.
    if (frameless != g.frameless) {
        w_.setWindowFlag(Qt::FramelessWindowHint, g.frameless);
        if (shown) w_.show();
    }
    // The caption is assigned again so the title bar is redrawn for the border.
    w_.setWindowTitle(w_.windowTitle());
    if (g.maximized) {
        // Where no window manager maximises, the window takes the work area itself.
        const WindowRect a = WorkArea();
        w_.setGeometry(a.x, a.y, a.width, a.height);
        w_.setWindowState(Qt::WindowMaximized);
    } else {
        w_.setWindowState(Qt::WindowNoState);
        // The frame the window has now, once it has one; else the one probed before.
        const FrameExtents now = Frame();
        const bool framed = now.top || now.left || now.right || now.bottom;
        const WindowRect client = ClientRectFor(g, framed ? now : f, WorkArea());
        if (g.setSize) w_.resize(client.width, client.height);
        if (g.setPosition) w_.move(g.outer.x, g.outer.y);
    }
}

// Judged by the outer rectangle: the frame may arrive after the size.
bool QtWindowFrame::HasGeometry(const WindowGeometry& g, const FrameExtents&) const {
    if (g.maximized) {
        const WindowRect a = WorkArea();
        return w_.isMaximized() && w_.geometry() == QRect(a.x, a.y, a.width, a.height);
    }
    const QRect outer = w_.frameGeometry();
    if (g.setSize && (outer.width() != g.outer.width || outer.height() != g.outer.height)) return false;
    if (g.setPosition && (outer.x() != g.outer.x || outer.y() != g.outer.y)) return false;
    return true;
}

void QtWindowFrame::SetMaximizeIcon(bool windowedPicture) {
    const auto& pics = w_.shell().app().core.pictures;
    const Picture& p = windowedPicture ? pics.PicWindowed : pics.PicMaximized;
    if (auto* l = qobject_cast<QLabel*>(w_.control("LabelMaximize")); l && p && !p->isNull())
        l->setPixmap(QPixmap::fromImage(*p));
}

void QtWindowFrame::RunFormResize() { w_.Form_Resize(); }

void QtWindowFrame::FitBackground() {
    ResizePicture(w_.shell().app().core.pictures.PicKarBackground, w_.width(), w_.height(), 0, 0);
    w_.update();
}

MainwViews::MainwViews(App& app, Mainw& w) : QObject(&w), app_(app), w_(w), frame_(w) {
    setObjectName(QStringLiteral("MainwViews"));
    sizer_ = std::make_unique<WindowSizer>(w.shell(), static_cast<IMainView&>(w), frame_, frame_);
    w.installEventFilter(this);
}

MainwViews::~MainwViews() {
    w_.removeEventFilter(this);
    // The commands reach this window's shell and sizer: they go with them.
    for (const char* name : {"PopPerformanceView", "PopEditView", "PopExplorer", "popCatalogue", "PopChdBar",
                             "PopVisDB", "PopDim600", "PopDimMax", "PopDimWin", "PopFullScreen", "PopNormal",
                             "ToggleBrowserFullScreen", "ToggleStatusBar", "PopMinimize", "PopChdBarMon"})
        app_.shell.commands.Unregister(name);
}

bool MainwViews::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &w_ && !framed_ && event->type() == QEvent::Show) {
        // A frame known at the show (the platform's own) was measured by the
        // start-up already; only one a window manager adds later is news.
        const FrameExtents f = frame_.Frame();
        if (f.top || f.left || f.right || f.bottom) framed_ = true;
        else unframedAtShow_ = true;
    }
    if (watched == &w_ && unframedAtShow_ && !framed_ &&
        (event->type() == QEvent::Move || event->type() == QEvent::Resize)) {
        // The start-up sizes the window before a window manager frames it, so
        // the frame comes on top of the work area's size and the bottom bar
        // lies past the screen. Once the frame is known, a window mode with
        // a frame is laid out again as its menu item lays it out.
        const FrameExtents f = frame_.Frame();
        if (f.top || f.left || f.right || f.bottom) {
            framed_ = true;
            const int mode = app_.core.opt.WindowMode;
            const WindowGeometry asked = GeometryForWindowMode(mode, frame_.WorkArea());
            // Only a window still at the client size the start-up gave it:
            // one sized since keeps its size.
            const bool startupSize = asked.setSize && !asked.maximized && w_.width() == asked.outer.width &&
                                     w_.height() == asked.outer.height;
            if (mode != 0 && startupSize && !sizer_->Pending() && !frame_.HasGeometry(asked, f)) {
                QPointer<MainwViews> self(this);
                QTimer::singleShot(0, this, [self, mode] {
                    if (!self || self->sizer_->Pending()) return;
                    if (mode == 1) self->sizer_->PopDim600();
                    else self->sizer_->PopDimWin();
                });
            }
        }
    }
    if (watched == &w_ && sizer_->Pending()) {
        const auto t = event->type();
        if (t == QEvent::Resize || t == QEvent::Move || t == QEvent::WindowStateChange) {
            // After the window's own handler, which still sees NO_RESIZE_RTN set.
            QPointer<MainwViews> self(this);
            QTimer::singleShot(0, this, [self] {
                if (self) self->sizer_->WindowChanged();
            });
        }
    }
    return QObject::eventFilter(watched, event);
}

MainwViews& InstallViews(App& app, Mainw& w) {
    auto* views = new MainwViews(app, w);
    Mainw* win = &w;
    RegisterViewCommands(w.shell(), static_cast<IMainView&>(w), [win] { win->PullControls(); });
    RegisterWindowSizeCommands(w.shell(), views->sizer());
    // The karaoke monitor's chord bar: flipped while the monitor is open;
    // with the monitor closed there is no bar to flip and nothing changes.
    app.shell.commands.RegisterPlain("PopChdBarMon", [win] {
        KarMonitor* m = win->findChild<KarMonitor*>(QStringLiteral("KarMonitor"));
        if (!m || !m->isVisible()) return;
        m->chordFlex().setVisible(m->chordFlex().isHidden());
    });
    // The CD player program's icon keeps its place, disabled: no such program on Linux.
    if (QWidget* cd = w.control(ArrayName("quickIco", 4))) cd->setEnabled(false);
    w.PushControls();
    return *views;
}

}  // namespace zv::shell
