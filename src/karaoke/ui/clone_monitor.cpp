/*
 * Keeps a second window showing the main window's picture. Each timer tick renders the source into
 * frame_ and asks for a repaint, and paintEvent only stretches that image, so painting never
 * touches the source. The functions at the end find the clone by its object name, which closeEvent
 * changes, so a closing clone is no longer found. Show and close events emit shownChanged, which
 * drives the menu check marks.
 */
#include "karaoke/ui/clone_monitor.h"

#include "core/app.h"
#include "core/core_state.h"
#include "karaoke/clone_rule.h"
#include "media/media_state.h"
#include "platform/surface/qimage_lyric_surface.h"
#include "shell/ui/mainw.h"

#include <QtGui/QCloseEvent>
#include <QtGui/QPainter>

#include <algorithm>

namespace zv {

CloneMonitor::CloneMonitor(App& app, QWidget& source, CloneMonitorHost& host, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus),
      app_(app),
      source_(source),
      host_(host) {
    setObjectName("CloneMonitor");
    setWindowTitle(kCaption);
    // Closing destroys the object, so a pointer or reference to the clone must not be kept past
    // close().
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Qt no longer clears the background before painting, so paintEvent has to cover the whole
    // client in both of its branches.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);
    resize(kDesignWidth, kDesignHeight);
    StartTimer(kCloneFirstFrameMs);
}

CloneMonitor::~CloneMonitor() {
    // The timer's callback captures this, so it must not outlive the window.
    if (auto& timers = app_.core.services.timers) timers->Stop(timer_);
}

// Stops the old timer first, so that one window never has two running. Without a timer service
// nothing starts and intervalMs_ keeps its value.
void CloneMonitor::StartTimer(int ms) {
    auto& timers = app_.core.services.timers;
    if (!timers) return;
    timers->Stop(timer_);
    timer_ = timers->Start(ms, true, [this] { FrameTimer_Tick(); });
    intervalMs_ = ms;
}

bool CloneMonitor::TimerRunning() const {
    const auto& timers = app_.core.services.timers;
    return timers && timer_ != 0 && timers->IsActive(timer_);
}

void CloneMonitor::FrameTimer_Tick() {
    // 1. The interval for the next frames, written only when it changes so
    // the copy's own time never lengthens the period.
    const int next = CloneFrameInterval(app_.core.opt.Fps, app_.media.SongKind);
    // An interval of zero or less keeps the present period.
    if (next > 0 && next != intervalMs_) StartTimer(next);
    // 2. The main window's client, rendered off screen. A zero-size window
    // keeps the last picture.
    const int w = std::min(source_.width(), platform::kMaxLayerSide);
    const int h = std::min(source_.height(), platform::kMaxLayerSide);
    if (w > 0 && h > 0) {
        // The image is allocated anew only when the size changes; otherwise the last frame's
        // memory is reused, which is why it is filled with black first.
        if (frame_.size() != QSize(w, h)) frame_ = QImage(w, h, QImage::Format_ARGB32_Premultiplied);
        frame_.fill(Qt::black);
        {
            QPainter p(&frame_);
            // Past the layer limit each side is shrunk by its own factor. A source twice as wide
            // as the limit gets 0.5 across and, if its height fits, 1 down; the clone's stretch
            // evens this out on screen.
            if (w != source_.width() || h != source_.height())
                p.scale(double(w) / source_.width(), double(h) / source_.height());
            source_.render(&p, QPoint(), QRegion(0, 0, source_.width(), source_.height()),
                           QWidget::DrawWindowBackground | QWidget::DrawChildren);
            // The YouTube player cannot render off screen: its picture goes
            // at its place.
            if (app_.media.SongKind == 5) {
                // The rectangle stays in main-window coordinates, because the painter's scale
                // applies to it as well.
                const QRect r = host_.YoutubeRect();
                if (!r.isEmpty()) {
                    const QImage yt = host_.YoutubeFrame();
                    if (!yt.isNull()) p.drawImage(r, yt);
                }
            }
        }
    }
    // 3. A repaint.
    update();
}

void CloneMonitor::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (frame_.isNull()) {
        p.fillRect(rect(), Qt::black);
        return;
    }
    // Stretched over the whole client: no letterbox, the aspect follows the clone.
    p.drawImage(rect(), frame_);
}

void CloneMonitor::focusInEvent(QFocusEvent*) { host_.FocusMain(); }

void CloneMonitor::mouseDoubleClickEvent(QMouseEvent*) { ToggleCloneFullScreen(); }

// Changing a window flag hides the window in Qt, so each branch must show it again. That runs
// showEvent once more, which merely sets the check marks to the value they have.
void CloneMonitor::ToggleCloneFullScreen() {
    const bool frameless = windowFlags().testFlag(Qt::FramelessWindowHint);
    if (!frameless) {
        setWindowFlag(Qt::FramelessWindowHint, true);
        showMaximized();
    } else {
        setWindowFlag(Qt::FramelessWindowHint, false);
        showNormal();
    }
    setWindowTitle(kCaption);
}

void CloneMonitor::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    Q_EMIT shownChanged(true);
}

void CloneMonitor::closeEvent(QCloseEvent* e) {
    if (auto& timers = app_.core.services.timers) timers->Stop(timer_);
    // Zero makes TimerRunning report false from here on.
    timer_ = 0;
    // Gone for the lookups at once; the object itself goes with the event loop.
    setObjectName("CloneMonitorClosed");
    e->accept();
    Q_EMIT shownChanged(false);
}

namespace {

// The main window as the clone's host.
class MainwCloneHost : public QObject, public CloneMonitorHost {
public:
    // Being a child of the main window, the host outlives single clones and is reused by the next
    // one.
    explicit MainwCloneHost(shell::Mainw& w) : QObject(&w), w_(w) { setObjectName("MainwCloneHost"); }
    void FocusMain() override {
        if (QWidget* p = w_.control("Picture1")) p->setFocus(Qt::OtherFocusReason);
    }
    QRect YoutubeRect() const override {
        QWidget* f = w_.control("FrameYoutube");
        if (!f || !f->isVisible()) return {};
        // Maps through the parents, since the frame's own position is relative to its direct
        // parent only.
        return QRect(f->mapTo(&w_, QPoint(0, 0)), f->size());
    }
    QImage YoutubeFrame() override {
        QWidget* f = w_.control("FrameYoutube");
        return f ? f->grab().toImage() : QImage();
    }

private:
    shell::Mainw& w_;
};

CloneMonitor* Existing(shell::Mainw& w) { return w.findChild<CloneMonitor*>("CloneMonitor"); }

}  // namespace

CloneMonitor& OpenCloneMonitor(shell::Mainw& w, App& app) {
    // A clone that exists but is hidden is shown again instead of being doubled.
    if (CloneMonitor* c = Existing(w)) {
        c->show();
        return *c;
    }
    auto* host = w.findChild<MainwCloneHost*>("MainwCloneHost");
    if (!host) host = new MainwCloneHost(w);
    auto* clone = new CloneMonitor(app, w, *host, &w);
    w.shell().RegisterWindow("CloneMonitor");
    // The two clone items' check marks follow the window.
    QObject::connect(clone, &CloneMonitor::shownChanged, &w, [&w](bool shown) {
        auto& items = w.shell().menuItems();
        for (const char* name : {"PopCloneMonitor", "PopCloneMonitorScrn"}) {
            auto it = items.find(name);
            if (it != items.end()) it->second.checked = shown;
        }
    });
    // Shown only after the connection is made; otherwise the first shownChanged would be lost and
    // the menu items stay unchecked.
    clone->show();
    return *clone;
}

void CloseCloneMonitor(shell::Mainw& w) {
    if (CloneMonitor* c = Existing(w)) c->close();
}

bool CloneMonitorShown(shell::Mainw& w) {
    CloneMonitor* c = Existing(w);
    return c && c->isVisible();
}

// Judged by visibility, not existence, so a hidden clone is brought back rather than closed.
bool ToggleCloneMonitor(shell::Mainw& w, App& app) {
    if (CloneMonitorShown(w)) {
        CloseCloneMonitor(w);
        return false;
    }
    OpenCloneMonitor(w, app);
    return true;
}

}  // namespace zv
