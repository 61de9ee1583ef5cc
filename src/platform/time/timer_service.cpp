#include "platform/time/timer_service.h"

#include <QTimer>

#include <algorithm>

namespace zv::platform {

QtTimerService::QtTimerService() = default;
QtTimerService::~QtTimerService() = default;

TimerId QtTimerService::Start(int intervalMs, bool repeat, std::function<void()> onTimeout) {
    const TimerId id = next_++;
    auto timer = std::make_unique<QTimer>();
    timer->setTimerType(Qt::PreciseTimer);
    timer->setSingleShot(!repeat);
    timer->setInterval(std::max(0, intervalMs));
    QObject::connect(timer.get(), &QTimer::timeout, timer.get(),
                     [this, id, repeat, fn = std::move(onTimeout)] {
                         // Copy first: a one-shot timer is forgotten before its
                         // handler runs, and the handler may start new timers.
                         auto call = fn;
                         if (!repeat) Stop(id);
                         if (call) call();
                     });
    timer->start();
    timers_.emplace(id, std::move(timer));
    return id;
}

void QtTimerService::Stop(TimerId id) {
    auto it = timers_.find(id);
    if (it == timers_.end()) return;
    it->second->stop();
    // Deleting a QTimer from inside its own timeout is not safe; let the event
    // loop do it.
    it->second.release()->deleteLater();
    timers_.erase(it);
}

bool QtTimerService::IsActive(TimerId id) const { return timers_.count(id) != 0; }

}  // namespace zv::platform
