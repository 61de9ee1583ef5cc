#pragma once
// Time under the test's control: a clock moved by hand, timers that fire as it
// moves, and a blocking wait that only records what it was asked.

#include "platform/time/blocking_wait.h"
#include "platform/time/monotonic_clock.h"
#include "platform/time/timer_service.h"

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

namespace zv::test {

class FakeMonotonicClock : public platform::MonotonicClock {
public:
    std::int64_t now = 0;
    std::int64_t NowMs() const override { return now; }
    void Advance(std::int64_t ms) { now += ms; }
};

// Timers fire in due order while Advance moves the clock; a timer due at the
// same moment as another fires in the order the timers were started.
class ManualTimerService : public platform::TimerService {
public:
    explicit ManualTimerService(FakeMonotonicClock& clock) : clock_(clock) {}

    platform::TimerId Start(int intervalMs, bool repeat, std::function<void()> onTimeout) override {
        const platform::TimerId id = next_++;
        const int interval = intervalMs < 0 ? 0 : intervalMs;
        timers_[id] = {interval, repeat, clock_.now + interval, std::move(onTimeout)};
        return id;
    }
    void Stop(platform::TimerId id) override { timers_.erase(id); }
    bool IsActive(platform::TimerId id) const override { return timers_.count(id) != 0; }
    // The interval a running timer was started with; -1 for one not running.
    int IntervalOf(platform::TimerId id) const {
        auto it = timers_.find(id);
        return it == timers_.end() ? -1 : it->second.interval;
    }
    // The intervals of every running timer, in start order.
    std::vector<int> Intervals() const {
        std::vector<int> out;
        for (const auto& [id, t] : timers_) out.push_back(t.interval);
        return out;
    }

    // Moves the clock forward by ms, firing every timer that falls due on the
    // way at its due time (the clock reads that time inside the handler).
    void Advance(std::int64_t ms) {
        const std::int64_t end = clock_.now + ms;
        for (;;) {
            platform::TimerId dueId = 0;
            std::int64_t dueAt = end + 1;
            for (auto& [id, t] : timers_) {
                if (t.due < dueAt) {
                    dueAt = t.due;
                    dueId = id;
                }
            }
            if (dueId == 0 || dueAt > end) break;
            if (dueAt > clock_.now) clock_.now = dueAt;
            Timer& t = timers_[dueId];
            auto fn = t.fn;
            if (t.repeat) {
                // A 0 ms repeating timer would never let time move on.
                t.due += t.interval > 0 ? t.interval : 1;
            } else {
                timers_.erase(dueId);
            }
            if (fn) fn();
        }
        clock_.now = end;
    }

private:
    struct Timer {
        int interval = 0;
        bool repeat = false;
        std::int64_t due = 0;
        std::function<void()> fn;
    };
    FakeMonotonicClock& clock_;
    std::map<platform::TimerId, Timer> timers_;
    platform::TimerId next_ = 1;
};

// Records every wait; answers from `escAnswers` in turn (default: not aborted)
// and moves an optional fake clock by the time asked.
class RecordingBlockingWait : public platform::IBlockingWait {
public:
    struct Asked {
        int ms;
        bool escAborts;
    };
    std::vector<Asked> asked;
    std::vector<bool> escAnswers;
    FakeMonotonicClock* clock = nullptr;

    bool Wait(int ms, bool escAborts) override {
        asked.push_back({ms, escAborts});
        bool esc = false;
        if (!escAnswers.empty()) {
            esc = escAnswers.front();
            escAnswers.erase(escAnswers.begin());
        }
        if (clock && !esc && ms > 0) clock->Advance(ms);
        return esc && escAborts;
    }
};

}  // namespace zv::test
