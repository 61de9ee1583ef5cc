/*
 * Drives a periodic tick callback from a dedicated thread, from a Qt timer, or by hand through
 * fire. ThreadClock sleeps until an absolute deadline, asks NextSchedule how many ticks are due,
 * runs them and moves to the next deadline, so small delays do not add up. In all three clocks,
 * starting a running clock returns true and changes nothing, and stopping a stopped one does
 * nothing.
 */
#include "platform/clock/playback_clock.h"

#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <pthread.h>
#include <sched.h>
#include <sys/prctl.h>
#include <system_error>

namespace zv::platform {

namespace {

std::int64_t MonotonicNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

void SleepUntil(std::int64_t ns) {
    timespec ts{};
    ts.tv_sec = static_cast<time_t>(ns / 1'000'000'000);
    ts.tv_nsec = static_cast<long>(ns % 1'000'000'000);
    // The deadline is absolute, so a sleep broken by a signal resumes with the same value and does
    // not grow longer. A deadline already past returns at once.
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
    }
}

}  // namespace

ScheduleStep NextSchedule(std::int64_t deadline, std::int64_t now, std::int64_t periodNs,
                          std::int64_t maxBacklogNs) {
    ScheduleStep s;
    // Keeps the division below from dividing by zero.
    if (periodNs <= 0) periodNs = 1;
    if (now < deadline) {  // woke early (should not happen with TIMER_ABSTIME)
        s.calls = 0;
        s.nextDeadline = deadline;
        return s;
    }
    // Too far behind to catch up: the missed ticks are dropped, one call is made and the schedule
    // restarts from now.
    if (now - deadline > maxBacklogNs) {
        s.calls = 1;
        s.slip = true;
        s.nextDeadline = now + periodNs;
        return s;
    }
    // Counts each deadline up to now and stays on the original grid. With deadline 100, period 10
    // and now 125, three calls are due, for 100, 110 and 120, and the next deadline is 130.
    std::int64_t due = (now - deadline) / periodNs + 1;
    s.calls = static_cast<int>(due);
    s.nextDeadline = deadline + due * periodNs;
    return s;
}

ThreadClock::~ThreadClock() {
    stopSource_.request_stop();
    if (!thread_.joinable()) return;
    if (tickThread_.load() == std::this_thread::get_id()) thread_.detach();
    else thread_.join();
}

// Has to run before thread_ is assigned again, since assigning over a joinable std::thread
// terminates the program.
void ThreadClock::joinFinished() {
    if (!thread_.joinable()) return;
    stopSource_.request_stop();
    thread_.join();
}

bool ThreadClock::start(int kind, int periodMs, int resolutionMs) {
    if (running_.load()) return true;
    // A stop made from inside the tick left the thread to finish on its own.
    joinFinished();
    // Makes one start fail, then clears itself.
    if (failNext_) {
        failNext_ = false;
        return false;
    }
    kind_ = kind;
    resolution_ = resolutionMs;  // recorded; the absolute deadlines need no resolution request
    const std::int64_t periodNs = static_cast<std::int64_t>(periodMs < 1 ? 1 : periodMs) * 1'000'000;
    // A stop request cannot be withdrawn, so each run needs a fresh source; a token from the old
    // one would end the new thread at once.
    stopSource_ = std::stop_source();
    // Set before the thread exists, so that a first tick calling stop already finds the clock
    // running. It is taken back if the thread cannot be created.
    running_.store(true);
    try {
        thread_ = std::thread([this, periodNs, st = stopSource_.get_token()] { run(st, periodNs); });
    } catch (const std::system_error&) {
        running_.store(false);
        return false;
    }
    return true;
}

void ThreadClock::run(std::stop_token st, std::int64_t periodNs) {
    tickThread_.store(std::this_thread::get_id());
    // Timer slack lets the kernel delay wake-ups to group them; 1 ns is the smallest setting. It
    // applies to the calling thread, so it has to be set here.
    prctl(PR_SET_TIMERSLACK, 1UL, 0, 0, 0);
    if (kind_ == 2) {
        sched_param sp{};
        sp.sched_priority = sched_get_priority_min(SCHED_FIFO) + 10;
        // Without the right to real-time priority the clock keeps normal
        // priority; that is not worth a message.
        realtime_.store(pthread_setschedparam(pthread_self(), SCHED_FIFO, &sp) == 0);
    }
    std::int64_t deadline = MonotonicNs() + periodNs;
    while (!st.stop_requested()) {
        SleepUntil(deadline);
        // A stop request does not interrupt the sleep, so it is noticed here, at the next
        // deadline, and no further tick runs.
        if (st.stop_requested()) break;
        ScheduleStep s = NextSchedule(deadline, MonotonicNs(), periodNs);
        if (s.slip) slips_.fetch_add(1);
        // Counts only the extra calls: three due ticks add 2.
        if (s.calls > 1) catchUps_.fetch_add(s.calls - 1);
        for (int i = 0; i < s.calls && !st.stop_requested(); ++i) {
            // Call i stands for deadline + i periods (after a slip, for now).
            const std::int64_t due = s.slip ? s.nextDeadline - periodNs : deadline + i * periodNs;
            // Measured anew for each call, so the time taken by earlier ticks of a burst is
            // included.
            callLateNs_.store(std::max<std::int64_t>(0, MonotonicNs() - due), std::memory_order_relaxed);
            if (tick_) tick_();
        }
        deadline = s.nextDeadline;
    }
    tickThread_.store(std::thread::id{});
}

void ThreadClock::stop() {
    // The exchange lets just one of several concurrent callers carry out the stop.
    if (!running_.exchange(false)) return;
    stopSource_.request_stop();
    // The tick stopping its own clock must not wait for itself; the thread
    // ends after this call and is joined by the next start or the destructor.
    if (tickThread_.load() == std::this_thread::get_id()) return;
    if (thread_.joinable()) thread_.join();
}

UiClock::UiClock() {
    timer_ = new QTimer();
    timer_->setTimerType(Qt::PreciseTimer);
    // The tick runs in the event loop of the thread that created the timer.
    QObject::connect(timer_, &QTimer::timeout, [this] {
        if (running_ && tick_) tick_();
    });
}

UiClock::~UiClock() { delete timer_; }

bool UiClock::start(int, int periodMs, int) {
    if (running_) return true;
    timer_->setInterval(periodMs < 1 ? 1 : periodMs);
    timer_->start();
    running_ = true;
    return true;
}

void UiClock::stop() {
    if (!running_) return;
    timer_->stop();
    running_ = false;
}

bool ManualClock::start(int kind, int periodMs, int) {
    if (running_) return true;
    // Unlike failNext_, this flag is not cleared here, so starts keep failing while it is set. A
    // refused start leaves no event.
    if (failStarts) return false;
    events.push_back({true, kind, periodMs, false});
    running_ = true;
    return true;
}

void ManualClock::stop() {
    if (!running_) return;
    // Records whether the stop came from inside a tick run by fire.
    events.push_back({false, 0, 0, inTick_});
    running_ = false;
}

int ManualClock::fire(int n) {
    int ran = 0;
    // Checking running_ before each tick lets a tick end the batch: if the second tick of fire(5)
    // stops the clock, the result is 2.
    for (int i = 0; i < n && running_; ++i) {
        inTick_ = true;
        ++calls_;
        if (tick_) tick_();
        inTick_ = false;
        ++ran;
    }
    return ran;
}

}  // namespace zv::platform
