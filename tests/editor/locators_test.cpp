// Locator jumps: at once by song kind, and for a MIDI song at the next bar
// line through the sequencer tick (on the calling thread and on the clock
// thread).

#include "editor/locators.h"
#include "tests/editor/transport_peers_fake.h"
#include "tests/sequencer/seq_fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>

namespace zv {
namespace {

using transport_test::FakeTransportPeers;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

class Locators : public ::testing::Test {
protected:
    Locators() : p(std::make_shared<FakeTransportPeers>(app)) { app.controls.peers = p; }
    void SetLocator(int n, int ms) { app.song.SongLocators[static_cast<std::size_t>(n)].Position = ms; }
    App app;
    std::shared_ptr<FakeTransportPeers> p;
};

TEST_F(Locators, GotoLocatorRangeAndButtons) {
    struct Case {
        const char* name;
        int n;
        bool keep;
        std::vector<std::string> log;
        int current;
    };
    app.play.SongKind = kKindMidi;
    SetLocator(0, 500);    // records 0 and 11 hold no locator, but a position there still moves
    SetLocator(10, 90000);
    SetLocator(11, 700);
    const Case cases[] = {
        {"locator 10, buttons shown", 10, false, {"SeekToTick 90000,True", "ShowAllLocatorButtons"}, 10},
        {"locator 10, buttons kept", 10, true, {"SeekToTick 90000,True"}, 10},
        {"record 11", 11, true, {"SeekToTick 700,True"}, 11},
        {"unset locator", 4, false, {"ShowAllLocatorButtons"}, 0},
        {"past the table", 12, false, {}, 0},
        {"negative number", -1, false, {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        app.song.CurrentLocator = {0, 0};
        p->log.clear();
        GotoLocator(app, c.n, c.keep);
        EXPECT_EQ(p->log, c.log);
        EXPECT_EQ(app.song.CurrentLocator[0], c.current);
    }
}

TEST_F(Locators, ALaterRequestReplacesThePendingOne) {
    app.play.SongKind = kKindMidi;
    SetLocator(2, 4000);
    SetLocator(7, 8000);
    RequestLocatorJump(app, 2);
    RequestLocatorJump(app, 7);
    EXPECT_TRUE(app.seq.LocatorJumpPending.load());
    EXPECT_EQ(app.seq.PendingLocator.load(), 7);
    EXPECT_THAT(p->log, IsEmpty());
}

// The tick's path never takes the mutex again nor seeks another engine.
TEST_F(Locators, TickPathSeeksOnlyWithTheLockedTwinAndPostsTheButtons) {
    SetLocator(5, 30000);
    for (int kind : {kKindMidi, kKindAudio, kKindVideo}) {
        SCOPED_TRACE(kind);
        app.play.SongKind = kind;
        p->log.clear();
        GotoLocatorFromTick(app, 5);
        if (kind == kKindMidi)
            EXPECT_THAT(p->log, ElementsAre("SeekToTickLocked 30000,True"));
        else
            EXPECT_THAT(p->log, IsEmpty());
        ASSERT_EQ(p->PostedCount(), 1u);
        p->RunPosted();
        EXPECT_EQ(p->log.back(), "ShowAllLocatorButtons");
    }
}

// ---- the bar-line jump through the real sequencer --------------------------------

class BarLineJump : public test::SeqTest {
protected:
    void SetUp() override {
        test::SeqTest::SetUp();
        peers = std::make_shared<FakeTransportPeers>(app);
        peers->realSeeks = true;
        app.controls.peers = peers;
        InstallLocatorHooks(app);
        app.play.SongKind = kKindMidi;
        // A note every second for ten minutes, 120 BPM in 4/4: a bar lasts 2 s.
        std::vector<test::Ev> evs;
        for (int t = 0; t < 600000; t += 1000) {
            evs.push_back({t, 0x90, 60, 100});
            evs.push_back({t + 500, 0x80, 60, 0});
        }
        SetSong(evs);
        song.SongLocators[3].Position = 41000;
    }
    std::shared_ptr<FakeTransportPeers> peers;
};

TEST_F(BarLineJump, OnTheCallingThreadTheJumpWaitsForTheBarLine) {
    StartAtZero();
    clock->fire(50);                                 // 500 ms into bar 1
    const std::uint32_t serial = s.SeekSerial.load();
    RequestLocatorJump(app, 3);
    int calls = 0;
    while (s.LocatorJumpPending.load() && calls < 1000) {
        clock->fire(1);
        ++calls;
    }
    ASSERT_FALSE(s.LocatorJumpPending.load());
    // The jump came with the beat that opens bar 2, 2000 ms into the song.
    EXPECT_NEAR(calls * s.TicksPerPeriod.load() + 500.0, 2000.0, 2 * s.TicksPerPeriod.load());
    EXPECT_EQ(s.SeekSerial.load(), serial + 1);
    EXPECT_EQ(s.SongPos.load(), 41000.0);
    EXPECT_EQ(song.CurrentLocator[0], 3);
    EXPECT_THAT(peers->With("ShowAllLocatorButtons"), IsEmpty());  // posted, not run
    peers->RunPosted();
    EXPECT_EQ(peers->showAllThread, std::this_thread::get_id());
    StopClock(s);
}

TEST_F(BarLineJump, OnTheClockThreadTheButtonsAreShownOnTheUiThread) {
    s.clockOverride = nullptr;
    s.settings.ClockKind = 1;
    s.settings.ClockPeriod = 1;
    s.TickFactor = 40.0;                             // 40 ms of song per 1 ms period
    StartAtZero();
    const std::uint32_t serial = s.SeekSerial.load();
    RequestLocatorJump(app, 3);
    ASSERT_TRUE(peers->WaitPosted(std::chrono::seconds(20)));
    StopClock(s);
    EXPECT_FALSE(s.LocatorJumpPending.load());
    EXPECT_EQ(s.SeekSerial.load(), serial + 1);
    EXPECT_GE(s.SongPos.load(), 41000.0);
    EXPECT_EQ(song.CurrentLocator[0], 3);
    peers->RunPosted();
    EXPECT_EQ(peers->showAllThread, std::this_thread::get_id());
}

}  // namespace
}  // namespace zv
