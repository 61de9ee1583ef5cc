#include "platform/time/blocking_wait.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace zv::platform {

namespace {

constexpr int kPollSliceMs = 5;  // how often Esc and the clock are looked at

bool IsUserInput(QEvent::Type t) {
    switch (t) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TouchCancel:
        case QEvent::TabletPress:
        case QEvent::TabletMove:
        case QEvent::TabletRelease:
        case QEvent::ContextMenu:
            return true;
        default:
            return false;
    }
}

// Installed on the application for the length of one wait: input that gets
// through the event loop's own exclusion (events posted to a widget) is held
// back and re-posted when the wait ends. An Esc press is noted so the wait
// can end even when the tracker missed it.
class InputHoldBack : public QObject {
public:
    InputHoldBack() {
        if (QCoreApplication::instance()) QCoreApplication::instance()->installEventFilter(this);
    }
    ~InputHoldBack() override {
        if (QCoreApplication::instance()) QCoreApplication::instance()->removeEventFilter(this);
        for (auto& [target, ev] : held_) {
            if (target) QCoreApplication::postEvent(target, ev.release());
        }
    }
    bool escPressed = false;

protected:
    bool eventFilter(QObject* watched, QEvent* ev) override {
        if (!IsUserInput(ev->type())) return false;
        if (ev->type() == QEvent::KeyPress &&
            static_cast<QKeyEvent*>(ev)->key() == Qt::Key_Escape)
            escPressed = true;
        // A shortcut override only asks whether a shortcut may run; it is
        // answered "no" by swallowing it, the key press itself is kept.
        if (ev->type() != QEvent::ShortcutOverride)
            held_.emplace_back(QPointer<QObject>(watched), std::unique_ptr<QEvent>(ev->clone()));
        return true;
    }

private:
    std::vector<std::pair<QPointer<QObject>, std::unique_ptr<QEvent>>> held_;
};

}  // namespace

void RunEventsExcludingInput(int maxMs) {
    if (!QCoreApplication::instance()) return;
    if (maxMs <= 0) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        return;
    }
    QEventLoop loop;
    QTimer limit;
    limit.setTimerType(Qt::PreciseTimer);
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    limit.start(maxMs);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

EventLoopBlockingWait::EventLoopBlockingWait(const MonotonicClock& clock,
                                             std::function<bool()> escDown,
                                             std::function<void(int)> idle)
    : clock_(clock), escDown_(std::move(escDown)), idle_(std::move(idle)) {
    if (!idle_) idle_ = RunEventsExcludingInput;
}

bool EventLoopBlockingWait::Wait(int ms, bool escAborts) {
    if (ms <= 0) return false;
    const std::int64_t end = clock_.NowMs() + ms;
    InputHoldBack hold;
    for (;;) {
        if (escAborts && (hold.escPressed || (escDown_ && escDown_()))) return true;
        const std::int64_t left = end - clock_.NowMs();
        if (left <= 0) return false;
        idle_(static_cast<int>(std::min<std::int64_t>(left, kPollSliceMs)));
    }
}

}  // namespace zv::platform
