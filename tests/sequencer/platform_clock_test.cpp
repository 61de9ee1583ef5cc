// The playback clocks: the pure scheduling step, the thread clock's stop
// rules, and the manual clock the sequencer tests drive.

#include "platform/clock/playback_clock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>

namespace zv::platform {
namespace {

constexpr std::int64_t kMs = 1'000'000;

TEST(ClockSchedule, LateWakesRunMissedPeriodsOrReanchor) {
    struct Row {
        std::int64_t lateMs;
        int calls;
        bool slip;
        std::int64_t nextFromDeadlineMs;  // for the non-slip rows
    } rows[] = {
        {0, 1, false, 10}, {9, 1, false, 10}, {10, 2, false, 20}, {35, 4, false, 40}, {500, 51, false, 510},
    };
    const std::int64_t d = 1000 * kMs;
    for (auto r : rows) {
        ScheduleStep s = NextSchedule(d, d + r.lateMs * kMs, 10 * kMs);
        EXPECT_EQ(s.calls, r.calls) << r.lateMs;
        EXPECT_EQ(s.slip, r.slip) << r.lateMs;
        EXPECT_EQ(s.nextDeadline, d + r.nextFromDeadlineMs * kMs) << r.lateMs;
    }
    // A suspended machine: one call, a slip, and a new anchor on now.
    ScheduleStep s = NextSchedule(d, d + 2000 * kMs, 10 * kMs);
    EXPECT_EQ(s.calls, 1);
    EXPECT_TRUE(s.slip);
    EXPECT_EQ(s.nextDeadline, d + 2010 * kMs);
}

TEST(ManualClockTest, StartsOnceStopsOnceAndRecordsStopsFromInside) {
    ManualClock c;
    int calls = 0;
    c.setTick([&] {
        if (++calls == 3) c.stop();
    });
    EXPECT_TRUE(c.start(1, 10, 100));
    EXPECT_TRUE(c.start(1, 10, 100));
    EXPECT_EQ(c.fire(10), 3);
    c.stop();
    ASSERT_EQ(c.events.size(), 2u);
    EXPECT_TRUE(c.events[0].start);
    EXPECT_FALSE(c.events[1].start);
    EXPECT_TRUE(c.events[1].insideTick);
}

TEST(ThreadClockTest, TickThatStopsItsOwnClockGetsNoFurtherCall) {
    ThreadClock c;
    std::atomic<int> calls{0};
    std::promise<void> stopped;
    c.setTick([&] {
        if (calls.fetch_add(1) == 0) {
            c.stop();  // returns at once from inside
            stopped.set_value();
        }
    });
    ASSERT_TRUE(c.start(1, 1, 0));
    stopped.get_future().wait();
    EXPECT_FALSE(c.running());
    // A later start joins the finished thread before making a new one.
    ASSERT_TRUE(c.start(1, 1, 0));
    c.stop();
    EXPECT_GE(calls.load(), 1);
}

// The first call may come while start() is still storing the thread; a stop
// made there must still end the clock (and report its lateness as a clock
// with a schedule does).
TEST(ThreadClockTest, StopFromTheFirstTickIsNeverLost) {
    for (int run = 0; run < 20; ++run) {
        ThreadClock c;
        std::atomic<int> calls{0};
        std::promise<void> second;
        std::atomic<std::int64_t> late{-1};
        c.setTick([&] {
            const int n = calls.fetch_add(1);
            if (n == 0) {
                late = c.callLateNs();
                c.stop();
            } else if (n == 1) {
                second.set_value();
            }
        });
        ASSERT_TRUE(c.start(1, 1, 0));
        const auto status = second.get_future().wait_for(std::chrono::milliseconds(30));
        EXPECT_EQ(status, std::future_status::timeout) << "a tick came after the stop, run " << run;
        EXPECT_FALSE(c.running());
        EXPECT_GE(late.load(), 0);
    }
}

TEST(ThreadClockTest, StopFromAnotherThreadWaitsForTheRunningTick) {
    ThreadClock c;
    std::promise<void> entered;
    std::promise<void> release;
    std::shared_future<void> releaseF = release.get_future().share();
    std::atomic<bool> inside{false}, finished{false};
    std::atomic<int> n{0};
    c.setTick([&] {
        if (n.fetch_add(1) == 0) {
            inside = true;
            entered.set_value();
            releaseF.wait();
            finished = true;
        }
    });
    ASSERT_TRUE(c.start(1, 1, 0));
    entered.get_future().wait();
    auto stopper = std::async(std::launch::async, [&] { c.stop(); return finished.load(); });
    release.set_value();
    EXPECT_TRUE(stopper.get());  // stop returned only after the tick finished
}

TEST(ThreadClockTest, FailedStartLeavesItStopped) {
    ThreadClock c;
    c.failNextStartForTest();
    EXPECT_FALSE(c.start(1, 10, 0));
    EXPECT_FALSE(c.running());
}

TEST(ThreadClockTest, StopEndsTheClockOfTheStartWhateverKindItWas) {
    ThreadClock c;
    c.setTick([] {});
    ASSERT_TRUE(c.start(2, 10, 5));
    EXPECT_EQ(c.startedKind(), 2);
    EXPECT_EQ(c.startedResolution(), 5);
    c.stop();
    EXPECT_FALSE(c.running());
}

TEST(ThreadClockTest, CallsNeverOverlap) {
    ThreadClock c;
    std::atomic<int> inside{0}, overlaps{0}, calls{0};
    std::mutex m;
    std::condition_variable cv;
    c.setTick([&] {
        if (inside.fetch_add(1) != 0) overlaps.fetch_add(1);
        calls.fetch_add(1);
        inside.fetch_sub(1);
        cv.notify_all();
    });
    ASSERT_TRUE(c.start(1, 1, 0));
    {
        std::unique_lock<std::mutex> lk(m);
        cv.wait(lk, [&] { return calls.load() >= 100; });
    }
    c.stop();
    EXPECT_EQ(overlaps.load(), 0);
}

}  // namespace
}  // namespace zv::platform
