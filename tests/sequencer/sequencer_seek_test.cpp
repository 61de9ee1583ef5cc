// Seek, fast forward, rewind and the chase of the channel state.

#include "core/core_state.h"
#include "tests/sequencer/seq_fixture.h"

#include <stdexcept>

namespace zv::test {
namespace {

// Moves the song position forward, backward and from inside the tick, and checks that the outputs
// and the beat state end up as the song has them at the target. Most tests play a few calls, stop
// the clock, clear the recorder and then seek, so that the messages left are those of the seek
// alone. One clock call moves the song ten ticks unless a test changes the period, and a beat is
// 500 ticks in the beat checks. The later tests let the tick itself act on loops, the end of the
// song and locator jumps.
class Seek : public SeqTest {};

TEST_F(Seek, FastForwardSendsSkippedNonNoteEventsOnceInOrder) {
    SetSong({{0, 0x90, 60, 100},
             {100, 0xB0, 7, 90},
             {200, 0xC1, 5, 0},
             {300, 0x90, 62, 100},
             {400, 0xE0, 0, 70},
             {500, 0xF0, 0, 0, std::string("\xF0\x7E\x7F\x09\x01\xF7", 6)},
             {600, 0xB0, 11, 50},
             {5000, 0x90, 64, 100}});
    StartAtZero();
    clock->fire(1);
    StopClock(s);
    rec.clear();
    // One call has brought the song to 10, so four beats of 500 put the target at 2010. The events
    // up to 600 are skipped over, and the one at 5000 stays ahead.
    std::int32_t target = static_cast<std::int32_t>(s.SongPos + 4 * s.TicksPerBeat);
    FastForwardTo(app, target);
    auto m = Msgs();
    // Release of the sounding note, the all-sound-offs, then the chase.
    ASSERT_GE(m.size(), 6u);
    std::vector<std::string> tail(m.end() - 5, m.end());
    // Volume 90 leaves as 44 hex, which is 68: the user's 75 % of 90 is 67.5, rounded up. The
    // skipped note at 300 is missing on purpose, since a chase must not sound notes.
    EXPECT_EQ(tail, (std::vector<std::string>{"B0 07 44", "C1 05", "E0 00 46", "F0 7E 7F 09 01 F7", "B0 0B 32"}));
    EXPECT_EQ(m.front(), "90 3C 00");
    EXPECT_EQ(s.SongPos.load(), target);
    EXPECT_FALSE(s.TickLock.load());

    rec.clear();
    std::int32_t past = 999999;
    const double pos = s.SongPos;
    // A target beyond the last event at 5000 is refused as a whole: no release, no chase and no
    // change of position.
    FastForwardTo(app, past);
    EXPECT_TRUE(Msgs().empty());
    EXPECT_EQ(s.SongPos.load(), pos);
}

// The chase leaves the pedal as the song has it at the target: up before the
// song's first pedal message, down after a pedal-down.
TEST_F(Seek, ChaseSetsTheSustainPedalToItsStateAtTheTarget) {
    struct Row {
        const char* what;
        int playTicks;
        int target;
        std::vector<std::string> pedal;  // the pedal messages of the seek
    } rows[] = {
        {"back before the first pedal message, pedal down", 30, 100, {"B0 40 00"}},
        {"back between pedal-down and pedal-up", 120, 300, {"B0 40 7F"}},
        {"forward past the pedal-up", 30, 1200, {"B0 40 00"}},
        {"before any pedal message, pedal never down", 5, 100, {}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        // The pedal state would otherwise carry over between rows, and the last row needs a pedal
        // that was never down.
        for (int ch = 1; ch <= 16; ++ch) s.ChSustainDown[ch] = 0;
        SetSong({{50, 0x90, 60, 100},
                 {200, 0xB0, 64, 127},
                 {250, 0x80, 60, 0},
                 {1000, 0xB0, 64, 0},
                 {9000, 0x90, 62, 1}});
        StartAtZero();
        // 30 calls reach 300, where the pedal is down; 120 calls reach 1200, after the pedal-up at
        // 1000; 5 calls reach 50, before any pedal message. In that last case there is nothing to
        // undo, so the seek sends no pedal message.
        clock->fire(r.playTicks);
        StopClock(s);
        rec.clear();
        SeekToTick(s, song, r.target, true);
        std::vector<std::string> pedal;
        for (const auto& m : Msgs())
            if (m.size() == 8 && m.substr(0, 5) == "B0 40") pedal.push_back(m);
        EXPECT_EQ(pedal, r.pedal);
    }
}

TEST_F(Seek, RewindBeforeTheFirstEventRestartsWithoutBurst) {
    SetSong({{100, 0x90, 60, 100}, {200, 0xC0, 5, 0}, {400, 0x90, 62, 100}, {9000, 0x80, 62, 0}});
    StartAtZero();
    clock->fire(50);
    StopClock(s);
    rec.clear();
    std::int32_t target = 50;
    RewindTo(app, target);
    EXPECT_EQ(s.SongPos.load(), 50.0);
    // The target is kept as it is, not pulled to 0 or to the first event, and cursor 0 leaves the
    // note at 100 as the next one due.
    EXPECT_EQ(s.EvCursor, 0);
    ASSERT_TRUE(StartClockFor(s, song));
    // Starting the clock may send messages of its own, so the recorder is cleared again before the
    // calls that count.
    rec.clear();
    clock->fire(6);  // to 110: only the first note is due
    EXPECT_EQ(Msgs(), (std::vector<std::string>{"90 3C 64"}));
}

TEST_F(Seek, RewindPastAProgramChangeRestoresTheEarlierProgram) {
    SetSong({{0, 0xC0, 0, 0}, {500, 0xC0, 5, 0}, {9000, 0x90, 60, 100}}, {120});
    StartAtZero();
    // 60 calls reach 600, past the program change at 500.
    clock->fire(60);
    StopClock(s);
    EXPECT_EQ(s.ChProgram[1], 5);
    rec.clear();
    std::int32_t target = 100;
    RewindTo(app, target);
    auto m = Msgs();
    // The last program change at or before 100 is the one at 0, so program 0 has to be sent again.
    // Otherwise the device would keep program 5.
    EXPECT_NE(std::find(m.begin(), m.end(), "C0 00"), m.end());
    for (auto& x : m) EXPECT_NE(x.substr(0, 2), "F0");
}

TEST_F(Seek, ChaseKeepsUserChoicesAndSendsLastValuesOnce) {
    SetSong({{0, 0xB0, 0, 8},
             {10, 0xC1, 20, 0},
             {20, 0xB0, 7, 30},
             {30, 0xB0, 7, 60},
             {40, 0xB0, 7, 100},
             {50, 0xB0, 5, 40},
             {9000, 0x90, 60, 100}});
    // The two user choices the chase must respect: a locked bank on channel 1, and program 7 on
    // channel 2, where the song asks for 20.
    s.ChBankLockMsb[1] = -1;
    s.ChProgramByUser[2] = -1;
    s.ChProgram[2] = 7;
    rec.clear();
    SeekToTick(s, song, 1000, false);
    auto m = Msgs();
    int cc7 = 0;
    // rfind with position 0 looks at the start of the text alone, so this counts messages that
    // begin with B0 07. The volumes 30, 60 and 100 must collapse into the last one.
    for (auto& x : m) cc7 += x.rfind("B0 07", 0) == 0;
    EXPECT_EQ(cc7, 1);
    EXPECT_NE(std::find(m.begin(), m.end(), "B0 07 4B"), m.end());  // 100 at user 75 %
    // Only the locked value reaches the output, never the song's bank.
    EXPECT_EQ(std::find(m.begin(), m.end(), "B0 00 08"), m.end());
    EXPECT_EQ(s.ChBankMsb[1], 0);
    EXPECT_EQ(s.ChProgram[2], 7);
    EXPECT_NE(std::find(m.begin(), m.end(), "B0 05 28"), m.end());

    rec.clear();
    SeekToTick(s, song, 1000, true);
    m = Msgs();
    EXPECT_EQ(std::find(m.begin(), m.end(), "B0 05 28"), m.end());
}

TEST_F(Seek, ResetAllControllersIsRestoredFirstAndVoidsEarlierValues) {
    // Both events at tick 0 count in list order: the 20 comes before the reset and is void, while
    // the 64 at tick 100 comes after it and survives.
    SetSong({{0, 0xB0, 1, 20},
             {0, 0xB0, 121, 0},
             {100, 0xB0, 1, 64},
             {200, 0xB0, 64, 127},
             {300, 0xE0, 0, 80},
             {9000, 0x90, 60, 100}});
    rec.clear();
    SeekToTick(s, song, 1000, true);
    std::vector<std::string> ch1;
    for (auto& x : Msgs())
        if (x.rfind("B0 ", 0) == 0 || x.rfind("E0 ", 0) == 0 || x.rfind("C0 ", 0) == 0) ch1.push_back(x);
    // The reset (79 hex is 121) has to go out first. Sent after the others, it would wipe the
    // modulation, pedal and pitch bend just restored.
    EXPECT_EQ(ch1, (std::vector<std::string>{"B0 79 00", "B0 01 40", "B0 40 7F", "E0 00 50"}));
}

TEST_F(Seek, TempoStateDoesNotDependOnWhereTheSongWas) {
    // Each tempo event takes the next entry of the list. By 7000 three have passed, which gives
    // index 3 and tempo 80.
    SetSong({{0, 0xFF, 81}, {2000, 0xFF, 81}, {6000, 0xFF, 81}, {20000, 0x90, 60, 100}}, {120, 100, 80});
    StartAtZero();
    clock->fire(300);
    StopClock(s);
    SeekToTick(s, song, 7000, true);
    EXPECT_EQ(s.CurrentBpm, 80);
    EXPECT_EQ(s.TempoIndex, 3);
    const auto fwd = std::make_tuple(s.BeatInBar.load(), s.BarCounter.load(), s.NextBeatTick.load());
    // The same target is now reached from the very start instead of from the middle of the song,
    // and the beat state must not differ.
    SeekToTick(s, song, 0, true);
    SeekToTick(s, song, 7000, true);
    EXPECT_EQ(std::make_tuple(s.BeatInBar.load(), s.BarCounter.load(), s.NextBeatTick.load()), fwd);
}

TEST_F(Seek, OneBeatPerEventAndNoneOnTheTarget) {
    SetSong({{0, 0x90, 60, 100}, {20000, 0x80, 60, 0}});
    SeekToTick(s, song, 5100, true);
    // Beats fall at 0, 500 and so on up to 5000, which makes 11 by tick 5100: two full bars of
    // four, then the third beat of the next bar.
    EXPECT_EQ(s.BeatInBar, 3);
    EXPECT_EQ(s.BarCounter, 2);
    EXPECT_EQ(s.NextBeatTick, 5500.0);
    ASSERT_TRUE(StartClockFor(s, song));
    bool blink = s.BeatBlink;
    int firstBeat = 0;
    // Stops at the first change of the blink flag; the limit of 60 keeps a missing beat from
    // looping for ever.
    for (int call = 1; call <= 60 && !firstBeat; ++call) {
        clock->fire(1);
        if (s.BeatBlink != blink) firstBeat = call;
    }
    // 5500 - 5100 = 400 ticks, at ten a call, are 40 calls. An earlier change would mean that a
    // beat already counted by the seek was played again.
    EXPECT_EQ(firstBeat, 40);
}

TEST_F(Seek, RestartRestoresTheSongsStartingMetre) {
    SetSong({{0, 0x90, 60, 100}, {4000, 0xFF, 88, 0, "3/4"}, {20000, 0x80, 60, 0}});
    StartAtZero();
    clock->fire(500);
    EXPECT_EQ(s.BeatsPerBar, 3);
    StopClock(s);
    SeekToTick(s, song, 0, true);
    // The song has no metre event at 0, so a seek that just replayed events would leave the 3 from
    // tick 4000 in place.
    EXPECT_EQ(s.BeatsPerBar, 4);
}

TEST_F(Seek, BarBeatText) {
    EXPECT_EQ(PositionToBarBeat(song, 1000), "0:0 +0ms");
    SetSong({{0, 0x90, 60, 100}, {250, 0x80, 60, 0}, {600, 0x90, 61, 100}, {9000, 0x80, 61, 0}});
    EXPECT_EQ(PositionToBarBeat(song, 700), "0:3 +1ms");
}

TEST_F(Seek, TickLockComesBackToItsValueEvenWhenAHookThrows) {
    SetSong({{0, 0x90, 60, 100}, {9000, 0x80, 60, 0}});
    // The exception leaves from the middle of the seek, so the lock flag has to be restored while
    // the stack unwinds. The audio second track set below makes the seek reach this hook.
    s.hooks.SetAudioPosition = [](std::int32_t) { throw std::runtime_error("audio"); };
    s.peers.SecondTrackIsAudio = true;
    std::int32_t t = 100;
    EXPECT_THROW(FastForwardTo(app, t), std::runtime_error);
    EXPECT_FALSE(s.TickLock.load());
    // Called as the audio seek calls it: mutex held, TickLock already set.
    {
        TickLockGuard g(s);
        SeekToTickLocked(s, song, 50, false);
        // The inner seek must put back the value it found, which is set, and not simply clear the
        // flag. Clearing it is left to the outer guard at the end of the block.
        EXPECT_TRUE(s.TickLock.load());
    }
    EXPECT_FALSE(s.TickLock.load());
}

TEST_F(Seek, GrooveLoopsFromTheTickUntilLoopingIsCleared) {
    SetSong({{0, 0x90, 60, 100}, {200, 0x80, 60, 0}});
    s.peers.IsMidiGroove = true;
    s.peers.LoopAllowed = true;
    StartAtZero();
    // 40 calls cover 400 ticks, twice the length of the song, so the tick has to loop and start
    // the note again.
    clock->fire(40);
    EXPECT_TRUE(clock->running());
    EXPECT_GE(s.SeekSerial.load(), 1u);
    int ons = 0;
    for (auto& m : Msgs()) ons += m == "90 3C 64";
    EXPECT_GE(ons, 2);
    s.peers.LoopAllowed = false;
    // With looping no longer allowed, the next time the end is reached the song ends and the clock
    // stops.
    clock->fire(40);
    EXPECT_FALSE(clock->running());
    EXPECT_TRUE(s.SongEnded.load());
}

TEST_F(Seek, TickSeeksOnAThreadClockDoNotDeadlock) {
    SetSong({{0, 0x90, 60, 100}, {30, 0x80, 60, 0}});
    s.peers.IsMidiGroove = true;
    s.peers.LoopAllowed = true;
    // Without the override, playback runs on a real thread, so the tick's loop seeks meet the
    // seeks of this thread.
    s.clockOverride.reset();
    app.core.opt.ClockKind = 1;
    app.core.opt.ClockPeriod = 5;
    RefreshSequencerSettings(app);
    s.TicksPerPeriod = 5.0;
    SeekToTick(s, song, 0, true);
    ASSERT_TRUE(StartClockFor(s, song));
    while (s.SeekSerial.load() < 5) SeekToTick(s, song, 10, true);
    StopClock(s);
    // Getting here is the result: a deadlock would hang the loop above or StopClock.
    SUCCEED();
}

TEST_F(Seek, EndLocatorStopsOnePeriodEarlyAndFlushesWhatCameBefore) {
    SetSong({{59985, 0x90, 60, 100}, {59999, 0x90, 61, 100}, {60000, 0x90, 62, 100}, {90000, 0x80, 60, 0}});
    song.SongLocators[3].Position = 60000;
    song.EndLocator = 3;
    SeekToTick(s, song, 59900, true);
    rec.clear();
    ASSERT_TRUE(StartClockFor(s, song));
    clock->fire(100);
    // The limit is 60,000 less one period. Call 9 lands on 59,990 exactly, which is not yet past
    // it, so the tenth call ends the song.
    EXPECT_EQ(clock->calls(), 10);  // 59,900 + 10 × 10 > 59,990
    auto m = Msgs();
    // The note at 59,999 lies beyond the limit but before the locator, so it is still sent. The
    // one at 60,000, on the locator itself, is not.
    EXPECT_NE(std::find(m.begin(), m.end(), "90 3D 64"), m.end());
    EXPECT_EQ(std::find(m.begin(), m.end(), "90 3E 64"), m.end());
    EXPECT_TRUE(s.SongEnded.load());
}

TEST_F(Seek, WhileMixingTheSongRunsPastItsEndWithoutEnding) {
    SetSong({{0, 0x90, 60, 100}, {100, 0x80, 60, 0}});
    s.peers.IsMixing = true;
    StartAtZero();
    clock->fire(100);
    // Call 10 reaches 100, the time of the last event, but the end needs a position greater than
    // that. The release at 100 must still go out.
    EXPECT_EQ(clock->calls(), 11);  // pos 110 > 100
    auto m = Msgs();
    EXPECT_NE(std::find(m.begin(), m.end(), "90 3C 00"), m.end());
    EXPECT_FALSE(s.SongEnded.load());
}

TEST_F(Seek, LocatorJumpWaitsForTheBarLine) {
    SetSong({{0, 0x90, 60, 100}, {20000, 0x80, 60, 0}});
    s.MetronomeOn = -1;
    StartAtZero();
    clock->fire(60);  // mid-bar
    s.LocatorJumpPending = true;
    s.PendingLocator = 4;
    const int bars = s.BarCounter;
    rec.clear();
    hooks->clearCalls();
    // From 600, 150 calls lead to 2100, across the bar line at 2000 where the waiting jump is
    // taken up.
    clock->fire(150);
    auto calls = hooks->calls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.front().name, "GotoLocator");
    EXPECT_EQ(calls.front().arg, "4");
    EXPECT_FALSE(s.LocatorJumpPending.load());
    EXPECT_EQ(s.BarCounter, bars + 1);  // the jump's beat was not counted; the next bar line was
}

TEST_F(Seek, TransposeStepsWithinTwelveAndReleasesFirst) {
    SetSong({{0, 0x90, 60, 100}, {9000, 0x80, 60, 0}});
    StartAtZero();
    clock->fire(1);
    rec.clear();
    TransposeUp(s);
    EXPECT_EQ(s.SongTranspose, 1);
    // The release carries the old pitch, 3C. If the transpose changed first, the release would go
    // out for 3D and the sounding note would hang.
    EXPECT_EQ(Msgs(), (std::vector<std::string>{"90 3C 00"}));
    s.SongTranspose = 12;
    TransposeUp(s);
    EXPECT_EQ(s.SongTranspose, 12);
    // A target below zero is raised to the song's start.
    SeekToTick(s, song, -5, true);
    EXPECT_EQ(s.SongPos.load(), 0.0);
}

}  // namespace
}  // namespace zv::test
