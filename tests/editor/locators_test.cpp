// Locator jumps: at once by song kind, and for a MIDI song at the next bar
// line through the sequencer tick (on the calling thread and on the clock
// thread).

#include "editor/locators.h"
#include "media/media_state.h"
#include "sequencer/sequencer_state.h"
#include "song/song_model.h"
#include "tests/support/transport_rig.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>

namespace zv {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class Locators : public test::TransportRig {
protected:
    void SetUp() override {
        TransportRig::SetUp();
        SetSong({{0, 0x90, 60, 100}, {100000, 0x80, 60, 0}});
    }
    void SetLocator(int n, int ms) { app.song.SongLocators[static_cast<std::size_t>(n)].Position = ms; }
    std::vector<std::string> ButtonPaints() const { return w->Log(); }
};

TEST_F(Locators, GotoLocatorRangeAndButtons) {
    struct Case {
        const char* name;
        int n;
        bool keep;
        std::vector<std::string> seeks;
        bool buttonsShown;
        int current;
    };
    app.media.SongKind = kKindMidi;
    SetLocator(0, 500);    // records 0 and 11 hold no locator, but a position there still moves
    SetLocator(10, 90000);
    SetLocator(11, 700);
    const Case cases[] = {
        {"locator 10, buttons shown", 10, false, {"MIDI 90000"}, true, 10},
        {"locator 10, buttons kept", 10, true, {"MIDI 90000"}, false, 10},
        {"record 11", 11, true, {"MIDI 700"}, false, 11},
        {"unset locator", 4, false, {}, true, 0},
        {"past the table", 12, false, {}, false, 0},
        {"negative number", -1, false, {}, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        app.song.CurrentLocator = {0, 0};
        ClearSeeks();
        w->ClearLog();
        GotoLocator(app, c.n, c.keep);
        EXPECT_EQ(Seeks(), c.seeks);
        EXPECT_EQ(ButtonPaints(), c.buttonsShown ? std::vector<std::string>{"ShowAllLocatorButtons"}
                                                 : std::vector<std::string>{});
        EXPECT_EQ(app.song.CurrentLocator[0], c.current);
    }
}

TEST_F(Locators, ALaterRequestReplacesThePendingOne) {
    app.media.SongKind = kKindMidi;
    SetLocator(2, 4000);
    SetLocator(7, 8000);
    RequestLocatorJump(app, 2);
    RequestLocatorJump(app, 7);
    EXPECT_TRUE(app.seq.LocatorJumpPending.load());
    EXPECT_EQ(app.seq.PendingLocator.load(), 7);
    EXPECT_THAT(Seeks(), IsEmpty());
    EXPECT_THAT(ButtonPaints(), IsEmpty());
}

// The tick's path (which holds the playback mutex) seeks only a MIDI song,
// and the buttons are shown whatever the kind.
TEST_F(Locators, TickPathSeeksOnlyAMidiSongAndShowsTheButtons) {
    SetLocator(5, 30000);
    for (int kind : {kKindMidi, kKindAudio, kKindVideo}) {
        SCOPED_TRACE(kind);
        app.media.SongKind = kind;
        ClearSeeks();
        w->ClearLog();
        {
            PlaybackLock lock(s);
            GotoLocatorFromTick(app, 5);
        }
        if (kind == kKindMidi)
            EXPECT_THAT(Seeks(), ElementsAre("MIDI 30000"));
        else
            EXPECT_THAT(Seeks(), IsEmpty());
        EXPECT_THAT(ButtonPaints(), ElementsAre("ShowAllLocatorButtons"));
    }
}

// ---- the bar-line jump through the real sequencer --------------------------------

class BarLineJump : public test::TransportRig {
protected:
    void SetUp() override {
        test::TransportRig::SetUp();
        InstallLocatorHooks(app);
        app.media.SongKind = kKindMidi;
        // A note every second for ten minutes, 120 BPM in 4/4: a bar lasts 2 s.
        std::vector<test::Ev> evs;
        for (int t = 0; t < 600000; t += 1000) {
            evs.push_back({t, 0x90, 60, 100});
            evs.push_back({t + 500, 0x80, 60, 0});
        }
        SetSong(evs);
        song.SongLocators[3].Position = 41000;
    }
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
    EXPECT_THAT(w->Log(), ElementsAre("ShowAllLocatorButtons"));
    StopClock(s);
}

// On a clock thread the buttons are asked for from that thread: the window
// takes the work over to its own (the main window's wiring shows that).
TEST_F(BarLineJump, OnTheClockThreadTheJumpHappensAndTheButtonsAreAskedFor) {
    s.clockOverride = nullptr;
    s.settings.ClockKind = 1;
    s.settings.ClockPeriod = 1;
    s.TickFactor = 40.0;                             // 40 ms of song per 1 ms period
    StartAtZero();
    const std::uint32_t serial = s.SeekSerial.load();
    RequestLocatorJump(app, 3);
    ASSERT_TRUE(w->WaitShowAll(std::chrono::seconds(20)));
    StopClock(s);
    EXPECT_FALSE(s.LocatorJumpPending.load());
    EXPECT_EQ(s.SeekSerial.load(), serial + 1);
    EXPECT_GE(s.SongPos.load(), 41000.0);
    EXPECT_EQ(song.CurrentLocator[0], 3);
    const auto threads = w->ShowAllThreads();
    ASSERT_EQ(threads.size(), 1u);
    EXPECT_NE(threads[0], std::this_thread::get_id());
}

}  // namespace
}  // namespace zv
