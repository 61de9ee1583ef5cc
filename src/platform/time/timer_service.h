#pragma once
// Periodic and one-shot timers on the user-interface thread. The real service
// uses precise QTimers (the coarse default drifts by up to 5 %, which the
// 20 ms key polling and the fade steps would notice); tests use the manual
// back end in tests/support, which fires timers as a fake clock advances.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

class QTimer;

namespace zv::platform {

using TimerId = std::uint64_t;  // 0 is never a valid timer

class TimerService {
public:
    virtual ~TimerService() = default;
    // Starts a timer that calls onTimeout every intervalMs (or once when
    // repeat is false). A negative interval counts as 0.
    virtual TimerId Start(int intervalMs, bool repeat, std::function<void()> onTimeout) = 0;
    // Stops and forgets the timer; an unknown or already stopped id is ignored.
    virtual void Stop(TimerId id) = 0;
    virtual bool IsActive(TimerId id) const = 0;
};

class QtTimerService : public TimerService {
public:
    QtTimerService();
    ~QtTimerService() override;
    TimerId Start(int intervalMs, bool repeat, std::function<void()> onTimeout) override;
    void Stop(TimerId id) override;
    bool IsActive(TimerId id) const override;

private:
    std::map<TimerId, std::unique_ptr<QTimer>> timers_;
    TimerId next_ = 1;
};

}  // namespace zv::platform
