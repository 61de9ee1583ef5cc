/*
 * Checks the clock, the timers and the blocking wait without real delays: apart from one test of
 * the steady clock, time moves when a test advances a fake clock. The manual timer service shares
 * that clock and sets it to each due time while firing handlers. The wait loop gets its clock, its
 * Esc query and its idle function from outside, so the idle function can both press keys and move
 * time on. The last test covers the free function that forwards to whatever wait service the app
 * holds.
 */
#include "core/app.h"
#include "core/core_state.h"
#include "platform/key_state.h"
#include "platform/time/blocking_wait.h"
#include "platform/time/monotonic_clock.h"
#include "tests/support/fake_time.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using testing::ElementsAre;
using zv::test::FakeMonotonicClock;
using zv::test::ManualTimerService;

namespace zv {
namespace {

TEST(SteadyClock, NeverGoesBackwards) {
    platform::SteadyMonotonicClock clock;
    std::int64_t last = clock.NowMs();
    EXPECT_GE(last, 0);
    for (int i = 0; i < 1000; ++i) {
        const std::int64_t now = clock.NowMs();
        // Equal readings are allowed, since many calls fall within the same millisecond.
        ASSERT_GE(now, last);
        last = now;
    }
}

// The manual back end stands in for every UI timer in tests, so it must fire
// like the real one: at the due time, in due order, repeating or once.
TEST(ManualTimers, FireInDueOrderAtTheirDueTime) {
    FakeMonotonicClock clock;
    ManualTimerService timers(clock);
    std::vector<std::string> log;
    timers.Start(20, true, [&] { log.push_back("key " + std::to_string(clock.now)); });
    timers.Start(50, false, [&] { log.push_back("fade " + std::to_string(clock.now)); });
    timers.Advance(60);
    // Handlers see the time they were due, not the end of the advance: the one-shot reads 50,
    // between the ticks at 40 and 60. A timer due exactly at the end still fires.
    EXPECT_THAT(log, ElementsAre("key 20", "key 40", "fade 50", "key 60"));
    EXPECT_EQ(clock.now, 60);
}

TEST(ManualTimers, StopInsideAHandlerAndStartFromAHandler) {
    FakeMonotonicClock clock;
    ManualTimerService timers(clock);
    std::vector<std::string> log;
    platform::TimerId repeating = 0;
    int ticks = 0;
    // The id is captured by reference because Start returns it after the handler has been built.
    // The second tick comes at 20, so the follow-up of 5 ms is due at 25, within the same Advance.
    repeating = timers.Start(10, true, [&] {
        if (++ticks == 2) {
            timers.Stop(repeating);
            timers.Start(5, false, [&] { log.push_back("follow-up " + std::to_string(clock.now)); });
        }
    });
    timers.Advance(100);
    EXPECT_EQ(ticks, 2);
    EXPECT_FALSE(timers.IsActive(repeating));
    EXPECT_THAT(log, ElementsAre("follow-up 25"));
    timers.Stop(repeating);  // stopping twice is harmless
    timers.Stop(9999);
}

TEST(ManualTimers, ZeroIntervalRepeatingTimerStillLetsTimeMove) {
    FakeMonotonicClock clock;
    ManualTimerService timers(clock);
    int calls = 0;
    timers.Start(0, true, [&] { ++calls; });
    // Firing again at the same instant would loop forever, so a zero interval fires once per
    // millisecond.
    timers.Advance(3);
    EXPECT_EQ(clock.now, 3);
    EXPECT_EQ(calls, 4);  // at 0, 1, 2 and 3
}

// The wait loop itself, with events run by a hand-driven idle function.
struct WaitRig {
    FakeMonotonicClock clock;
    platform::KeyStateTable keys;
    std::vector<int> idleAsked;
    std::function<void()> onIdle;
    // Declared last because its functions use the members above through this. The idle function
    // must advance the clock: nothing else does, and the wait would never end.
    platform::EventLoopBlockingWait wait{
        clock, [this] { return keys.QueryKey(27).down; },
        [this](int maxMs) {
            idleAsked.push_back(maxMs);
            if (onIdle) onIdle();
            clock.Advance(maxMs);
        }};
};

TEST(BlockingWait, ReturnsWhenTheTimeIsUp) {
    WaitRig rig;
    EXPECT_FALSE(rig.wait.Wait(300, true));
    EXPECT_EQ(rig.clock.now, 300);
    EXPECT_GT(rig.idleAsked.size(), 1u);  // events ran in slices, not one long sleep
    for (int ms : rig.idleAsked) EXPECT_LE(ms, 300);
}

TEST(BlockingWait, NothingToWaitFor) {
    for (int ms : {0, -5}) {
        WaitRig rig;
        EXPECT_FALSE(rig.wait.Wait(ms, true));
        // A zero or negative time returns before the idle function is called even once, so no
        // events run.
        EXPECT_TRUE(rig.idleAsked.empty());
    }
}

TEST(BlockingWait, EscEndsItEarlyOnlyWhenAsked) {
    {
        WaitRig rig;
        // The key goes down in the first idle call at or after 100 ms. The loop notices it on a
        // later check, so the end time is given as a range.
        rig.onIdle = [&] {
            if (rig.clock.now >= 100) rig.keys.Press(27);
        };
        EXPECT_TRUE(rig.wait.Wait(300, true));
        EXPECT_LT(rig.clock.now, 300);
        EXPECT_GE(rig.clock.now, 100);
    }
    {
        WaitRig rig;
        // Esc is down from the start, yet without the abort flag the full time passes and the
        // result is false.
        rig.keys.Press(27);
        EXPECT_FALSE(rig.wait.Wait(300, false));
        EXPECT_EQ(rig.clock.now, 300);
    }
}

TEST(BlockingWait, ServiceFrontDoorWithoutAServiceReturnsAtOnce) {
    App app;
    // With no service set the call answers false at once instead of waiting 500 ms.
    EXPECT_FALSE(BlockingWait(app.core.services, 500, true));
    auto rec = std::make_shared<test::RecordingBlockingWait>();
    rec->escAnswers = {false, true};
    app.core.services.wait = rec;
    EXPECT_FALSE(BlockingWait(app.core.services, 120, true));
    EXPECT_TRUE(BlockingWait(app.core.services, 80, true));
    ASSERT_EQ(rec->asked.size(), 2u);
    EXPECT_EQ(rec->asked[0].ms, 120);
    EXPECT_EQ(rec->asked[1].ms, 80);
}

}  // namespace
}  // namespace zv
