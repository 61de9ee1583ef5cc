#pragma once
// The periodic clock that drives the sequencer tick. Kind 0 runs on the UI
// thread's event loop; kinds 1–4 share one thread clock that sleeps to
// absolute deadlines, so song time follows wall time.

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <stop_token>
#include <thread>
#include <vector>

class QTimer;

namespace zv::platform {

class PlaybackClock {
public:
    virtual ~PlaybackClock() = default;
    void setTick(std::function<void()> tick) { tick_ = std::move(tick); }
    // False when the clock could not be started (it is then not running).
    virtual bool start(int kind, int periodMs, int resolutionMs) = 0;
    // From another thread: returns after a running tick has finished and no
    // later tick will start. From inside the tick: returns at once.
    virtual void stop() = 0;
    virtual bool running() const = 0;
    // From inside the tick: how long after its scheduled time this call
    // began (0 for a clock that keeps no schedule of its own).
    std::int64_t callLateNs() const { return callLateNs_.load(std::memory_order_relaxed); }

protected:
    std::function<void()> tick_;
    std::atomic<std::int64_t> callLateNs_{0};
};

// One step of the thread clock's scheduling, kept pure so it can be tested
// without time passing: given the deadline that was slept to and the time of
// waking, how many calls are due now and what the next deadline is. A backlog
// above `maxBacklogNs` (a suspended machine) is not replayed: one call runs,
// the schedule re-anchors on now, and the step counts as a slip.
struct ScheduleStep {
    int calls = 0;
    std::int64_t nextDeadline = 0;
    bool slip = false;
};
ScheduleStep NextSchedule(std::int64_t deadline, std::int64_t now, std::int64_t periodNs,
                          std::int64_t maxBacklogNs = 500'000'000);

class ThreadClock : public PlaybackClock {
public:
    ThreadClock() = default;
    ~ThreadClock() override;
    bool start(int kind, int periodMs, int resolutionMs) override;
    void stop() override;
    bool running() const override { return running_.load(); }

    long slips() const { return slips_.load(); }
    long catchUps() const { return catchUps_.load(); }
    int startedKind() const { return kind_; }
    int startedResolution() const { return resolution_; }
    bool realtimeGranted() const { return realtime_.load(); }
    // Makes the next start fail as if the thread could not be created.
    void failNextStartForTest() { failNext_ = true; }

private:
    void run(std::stop_token st, std::int64_t periodNs);
    void joinFinished();

    // The stop source exists before the thread does, so a stop made by the
    // first tick (while start() may still be storing the thread) is not lost.
    std::stop_source stopSource_;
    std::thread thread_;
    std::atomic<bool> running_{false};
    std::atomic<std::thread::id> tickThread_{};
    std::atomic<long> slips_{0};
    std::atomic<long> catchUps_{0};
    std::atomic<bool> realtime_{false};
    int kind_ = 1;
    int resolution_ = 0;
    bool failNext_ = false;
};

// Kind 0: a precise QTimer on the thread that starts it, one call per timer
// event and no catch-up (a busy UI makes it late, as the safe mode accepts).
class UiClock : public PlaybackClock {
public:
    UiClock();
    ~UiClock() override;
    bool start(int kind, int periodMs, int resolutionMs) override;
    void stop() override;
    bool running() const override { return running_; }

private:
    QTimer* timer_ = nullptr;
    bool running_ = false;
};

// For tests: nothing runs by itself; fire(n) runs the tick n times on the
// caller's thread while the clock runs. Starts and stops are recorded.
class ManualClock : public PlaybackClock {
public:
    struct Event {
        bool start;
        int kind;
        int periodMs;
        bool insideTick;  // a stop made by the tick itself
    };
    bool start(int kind, int periodMs, int resolutionMs) override;
    void stop() override;
    bool running() const override { return running_; }
    // Runs up to n ticks; returns how many ran (fewer when a tick stopped the clock).
    int fire(int n = 1);
    long calls() const { return calls_; }

    std::vector<Event> events;
    bool failStarts = false;

private:
    bool running_ = false;
    bool inTick_ = false;
    long calls_ = 0;
};

}  // namespace zv::platform
