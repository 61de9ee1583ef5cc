#include "core/ui/startup_ui.h"

#include "core/app.h"
#include "core/core_state.h"
#include "core/ui/forms.h"
#include "core/ui/pictures_ui.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWidget>

#include <utility>
#include <vector>

namespace zv {

// Watches every window of the application while the splash is up: a dialog
// shown hides the splash, the last one gone shows it again.
class QtStartupUi::SplashGuard : public QObject {
public:
    explicit SplashGuard(QWidget* splash) : splash_(splash) { qApp->installEventFilter(this); }
    ~SplashGuard() override { qApp->removeEventFilter(this); }

    bool eventFilter(QObject* o, QEvent* e) override {
        const QEvent::Type t = e->type();
        if (t != QEvent::Show && t != QEvent::Hide && t != QEvent::Destroy) return false;
        if (t == QEvent::Destroy) {
            Forget(o);
            return false;
        }
        auto* w = qobject_cast<QWidget*>(o);
        if (!w || !w->isWindow() || w == splash_ || !IsQuestion(w)) return false;
        if (t == QEvent::Show) {
            Forget(o);
            up_.emplace_back(w);
            if (splash_ && splash_->isVisible()) {
                splash_->hide();
                hidden_ = true;
            }
        } else {
            Forget(o);
        }
        return false;
    }

private:
    static bool IsQuestion(const QWidget* w) { return qobject_cast<const QDialog*>(w) || w->isModal(); }

    void Forget(QObject* o) {
        std::erase_if(up_, [o](const QPointer<QWidget>& p) { return !p || p.data() == o; });
        if (up_.empty() && hidden_ && splash_) {
            hidden_ = false;
            splash_->show();
        }
    }

    QPointer<QWidget> splash_;
    std::vector<QPointer<QWidget>> up_;
    bool hidden_ = false;
};

MainWindowRef::operator Mainw*() const { return qobject_cast<Mainw*>(w_); }

QtStartupUi::QtStartupUi(App& app, MainWindowFactory factory) : app_(app), factory_(std::move(factory)) {
    if (!factory_.create) {
        factory_.create = [](App& a) -> std::unique_ptr<QWidget> { return std::make_unique<Mainw>(a); };
        factory_.load = [](QWidget& w, App&) { static_cast<Mainw&>(w).Load(); };
    }
}
QtStartupUi::~QtStartupUi() { guard_.reset(); }

void QtStartupUi::ShowSplash() {
    if (!splash_) splash_ = std::make_unique<FormLoading>(app_);
    if (QScreen* s = QGuiApplication::primaryScreen()) {
        const QRect a = s->availableGeometry();
        splash_->move(a.center() - QPoint(splash_->width() / 2, splash_->height() / 2));
    }
    if (!guard_) guard_ = std::make_unique<SplashGuard>(splash_.get());
    splash_->show();
    splash_->repaint();
}

void QtStartupUi::SetSplashStep(int progress, const std::string& text) {
    if (splash_) splash_->SetStep(progress, QString::fromStdString(text));
}

void QtStartupUi::LoadInterfacePictures(App& app) {
    zv::LoadInterfacePictures(app);
    if (splash_) splash_->repaint();  // the logo is there now
}

void QtStartupUi::LoadMainWindow(App& app) {
    if (mainw_) return;  // one window, loaded once
    mainw_ = factory_.create(app);
    if (mainw_ && factory_.load) factory_.load(*mainw_, app);
}

WindowRect QtStartupUi::DesktopWorkArea() {
    QScreen* s = QGuiApplication::primaryScreen();
    if (!s) return {0, 0, 1024, 600};
    const QRect a = s->availableGeometry();
    return {a.x(), a.y(), a.width(), a.height()};
}

void QtStartupUi::ApplyOuterSize() {
    // Qt sizes the inner area; the frame (border and caption) comes on top.
    const QRect frame = mainw_->frameGeometry();
    const QRect inner = mainw_->geometry();
    const int extraW = frame.width() - inner.width();
    const int extraH = frame.height() - inner.height();
    if (pending_.setSize)
        mainw_->resize(std::max(1, pending_.outer.width - extraW), std::max(1, pending_.outer.height - extraH));
    if (pending_.setPosition) mainw_->move(pending_.outer.x, pending_.outer.y);
}

void QtStartupUi::ApplyMainWindowGeometry(const WindowGeometry& g) {
    if (!mainw_) return;
    pending_ = g;
    mainw_->setWindowFlag(Qt::FramelessWindowHint, g.frameless);
    // The caption is assigned again so the title bar is redrawn for the new border.
    mainw_->setWindowTitle(mainw_->windowTitle());
    if (g.maximized) {
        // Where no window manager maximises (a bare X server), the window
        // takes the work area itself; a window manager's maximise is the same.
        if (QScreen* s = mainw_->screen()) mainw_->setGeometry(s->availableGeometry());
        mainw_->setWindowState(Qt::WindowMaximized);
    } else {
        mainw_->setWindowState(Qt::WindowNoState);
        ApplyOuterSize();
    }
}

void QtStartupUi::ShowMainWindow() {
    if (!mainw_) return;
    mainw_->show();
    // Now the window manager has given the window its frame: make the outer
    // size, not the inner one, what the window mode asks.
    if (!pending_.maximized && (pending_.setSize || pending_.setPosition)) ApplyOuterSize();
    mainw_->raise();
    mainw_->activateWindow();
}

void QtStartupUi::CloseSplash() {
    guard_.reset();
    if (splash_) splash_->close();
}

void QtStartupUi::FitBackgroundToMainWindow(App& app) {
    if (!mainw_) return;
    ResizePicture(app.core.pictures.PicKarBackground, mainw_->width(), mainw_->height(), 0, 0);
    mainw_->update();
}

}  // namespace zv
