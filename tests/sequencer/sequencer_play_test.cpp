// Play and stop, the performer's SysEx list, the start delay and the count-in.

#include "tests/sequencer/seq_fixture.h"

#include "core/core_state.h"
#include "tests/support/fake_time.h"

namespace zv::test {
namespace {

// Runs play, stop and the count-in without real time and checks which hooks, waits, clock events
// and MIDI messages come out. PlaySong passes through the start delay and the count-in before it
// starts the clock, so an empty clock->events shows that a play was given up on the way. Waits
// call back into the test, which lets a test stop or replay the song from inside PlaySong. The
// count-in tests further down build on the same fixture and call CountInWait directly.
class Play : public SeqTest {
protected:
    std::shared_ptr<FakeMonotonicClock> now = std::make_shared<FakeMonotonicClock>();
    void SetUp() override {
        SeqTest::SetUp();
        app.core.services.clock = now;
        // Each wait moves the fake clock by its own length. Without this, a delay measured against
        // the clock would see no time pass and its remaining time would not shrink.
        wait->onWait = [this](int ms) { now->Advance(ms); };
        // The table must reach past index 821, the highest one filled here.
        app.core.lang.UiText.resize(830);
        app.core.lang.UiText[8] = "Milliseconds to wait before the start";
        app.core.lang.UiText[kUiTextSysExInvalidSlot] = "SysEx list: message %1 is not valid and was not sent";
        SetSong({{0, 0x90, 60, 100}, {9000, 0x80, 60, 0}});
        // Drops the hook calls made during set-up, so a test counts just those that its own
        // actions cause.
        hooks->clearCalls();
    }
    static constexpr int kUiTextSysExInvalidSlot = 821;
    int Count(const std::string& name) {
        int n = 0;
        for (auto& c : hooks->names()) n += c == name;
        return n;
    }
};

TEST_F(Play, FewerThanTwoEventsDoNothing) {
    SetSong({{0, 0x90, 60, 100}});
    PlaySong(app);
    EXPECT_TRUE(hooks->names().empty());
    EXPECT_FALSE(s.ClockRunning.load());
}

TEST_F(Play, StartsTheClockAtTheStartPositionAndMarksTheSongPlayed) {
    s.peers.CurrentSongId = 2'500'000;
    s.StartTick = 0;
    PlaySong(app);
    EXPECT_TRUE(s.ClockRunning.load());
    EXPECT_EQ(clock->events.size(), 1u);
    EXPECT_TRUE(s.SongPlayed.count(2'500'000));
    auto names = hooks->names();
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names.front(), "HideLogo");
    EXPECT_EQ(names.back(), "HideSongListFrame");
    // Playing again while the clock runs restarts from the start.
    clock->fire(5);
    PlaySong(app);
    EXPECT_EQ(clock->events.size(), 3u);  // stop, then start again
}

TEST_F(Play, UserSysExListByMode) {
    Build(2);
    app.core.opt.SysexDtail = true;
    app.core.opt.SysExlist = "F0 7E 7F 09 01 F7||F0 41 10 42 12 40 00 7F 00 41 F7";
    s.settings.SysexMode = 1;
    s.settings.SysExSleep = 7;
    wait->waits.clear();
    SendUserSysExList(app);
    std::vector<std::pair<int, std::string>> got;
    for (auto& e : rec.entries()) {
        auto b = rec.bytesOf(e);
        got.push_back({e.dev, platform::MidiRecorder::Hex(b.data(), b.size()).substr(0, 8)});
    }
    // The empty entry between the two bars is dropped, and output 0 gets the whole list before
    // output 1 gets its first message. The comparison uses the first 8 characters, which are three
    // bytes.
    EXPECT_EQ(got, (std::vector<std::pair<int, std::string>>{
                       {0, "F0 7E 7F"}, {0, "F0 41 10"}, {1, "F0 7E 7F"}, {1, "F0 41 10"}}));
    // Two messages to two outputs make four sends, with one pause of SysExSleep for each.
    EXPECT_EQ(wait->waits, (std::vector<int>{7, 7, 7, 7}));
}

TEST_F(Play, BadUserSysExIsSkippedWithAMessageNamingIt) {
    app.core.opt.SysexDtail = true;
    // "4G" is not a hex byte, so the first entry is refused. The entry after it must still go out,
    // and the status text carries the refused entry in place of %1.
    app.core.opt.SysExlist = "F0 4G F7|F0 7E 7F 09 01 F7";
    SendUserSysExList(app);
    EXPECT_EQ(Msgs(), (std::vector<std::string>{"F0 7E 7F 09 01 F7"}));
    ASSERT_EQ(status->messages.size(), 1u);
    EXPECT_EQ(status->messages[0], "SysEx list: message F0 4G F7 is not valid and was not sent");
}

TEST_F(Play, StartDelayCountsDownAndEscStopsTheSong) {
    // The delay counts from the moment the song was loaded: 11000 - 10000 = 1000 ms have already
    // passed, so 2000 of the 3000 ms are left. The next caption is one 50 ms wait lower.
    now->now = 11000;
    s.peers.SongLoadTick = 10000;
    s.settings.StartDelayMs = 3000;
    wait->escOnWait = {false, false, false, true};
    PlaySong(app);
    EXPECT_FALSE(s.ClockRunning.load());
    EXPECT_TRUE(clock->events.empty());
    std::vector<std::string> captions;
    for (auto& c : hooks->calls())
        if (c.name == "StartDelay") captions.push_back(c.arg);
    ASSERT_GE(captions.size(), 2u);
    EXPECT_EQ(captions[0], "Milliseconds to wait before the start  - 2000");
    EXPECT_EQ(captions[1], "Milliseconds to wait before the start  - 1950");
    EXPECT_EQ(Count("LabelBars"), 1);  // StopSong ran
}

TEST_F(Play, EscDuringTheCountInStopsTheSong) {
    s.settings.CountInBars = 1;
    wait->escOnWait = {false, true};
    PlaySong(app);
    EXPECT_TRUE(clock->events.empty());
    EXPECT_EQ(Count("LabelBars"), 1);
}

TEST_F(Play, AStopFromATimerEndsTheWaitsAndNothingStarts) {
    s.settings.CountInBars = 2;
    int n = 0;
    wait->onWait = [&](int) {
        // The stop runs while PlaySong is still on the stack below it. PlaySong has to notice this
        // when the wait returns, or it would start the clock of a song already stopped. Testing
        // for exactly 3 makes the stop happen once.
        if (++n == 3) StopSong(app);
    };
    PlaySong(app);
    EXPECT_TRUE(clock->events.empty());
    EXPECT_FALSE(s.ClockRunning.load());
}

TEST_F(Play, NestedPlayDuringTheWaitsIsIgnored) {
    s.settings.CountInBars = 1;
    int n = 0;
    wait->onWait = [&](int) {
        // The nested call could wait too and come back here, so the counter limits the test to one
        // nested play. The single clock event then belongs to the outer call.
        if (++n == 1) PlaySong(app);
    };
    PlaySong(app);
    EXPECT_EQ(clock->events.size(), 1u);
}

TEST_F(Play, CdgFileBesideTheSong) {
    s.peers.CdgPresent = true;
    s.CurrentSongFile = "/songs/X.MID";
    PlaySong(app);
    EXPECT_GE(hooks->count("RestartCdg"), 1);
    EXPECT_EQ(hooks->count("ShowCdgPicture"), 1);
}

TEST_F(Play, StopDuringACrossfadeOnlyStopsTheFade) {
    PlaySong(app);
    s.peers.IsMixing = true;
    // With a crossfade under way, StopSong ends after StopFade and sets JustStopped. The clock
    // keeps running, and none of the reset steps of a normal stop may show up among the hooks.
    s.peers.IsFading = true;
    hooks->clearCalls();
    StopSong(app);
    EXPECT_TRUE(s.peers.JustStopped);
    EXPECT_EQ(hooks->names(), (std::vector<std::string>{"StopFade"}));
    EXPECT_TRUE(s.ClockRunning.load());
}

TEST_F(Play, StopResetsPositionAndShowsZeroBars) {
    PlaySong(app);
    clock->fire(120);
    // A value other than the default, so that the 127 expected below proves a reset and not an
    // untouched channel.
    s.ChVolume[1] = 40;
    StopSong(app);
    EXPECT_FALSE(s.ClockRunning.load());
    EXPECT_EQ(s.SongPos.load(), 0.0);
    EXPECT_EQ(s.EvCursor.load(), 0);
    EXPECT_EQ(s.BarCounter, 0);
    EXPECT_EQ(s.ChVolume[1], 127);
    // A lock left set by the stop would outlive it, so the flag must be clear again.
    EXPECT_FALSE(s.TickLock.load());
    bool label = false;
    for (auto& c : hooks->calls()) label |= c.name == "LabelBars" && c.arg == "0 : 0";
    EXPECT_TRUE(label);
    EXPECT_EQ(s.outs.soundingCount(), 0);
}

TEST_F(Play, ResetSysExRecognition) {
    // The lengths are passed because some messages contain zero bytes. Built from the bare
    // pointer, the first string would end after 6 of its 11 bytes.
    const std::string yes[] = {std::string("\xF0\x41\x10\x42\x12\x40\x00\x7F\x00\x41\xF7", 11),
                               std::string("\xF0\x7E\x7F\x09\x01\xF7", 6), std::string("\xF0\x7E\x7F\x09\x02\xF7", 6),
                               std::string("\xF0\x7E\x7F\x09\x03\xF7", 6),
                               std::string("\xF0\x43\x10\x4C\x00\x00\x7E\x00\xF7", 9)};
    for (auto& y : yes) EXPECT_TRUE(IsResetSysEx(y));
    // Near misses: a third byte of 11 instead of 10, an extra byte before F7, and 00 where 01, 02
    // or 03 is accepted.
    EXPECT_FALSE(IsResetSysEx(std::string("\xF0\x41\x11\x42\x12\x40\x00\x7F\x00\x41\xF7", 11)));
    EXPECT_FALSE(IsResetSysEx(std::string("\xF0\x7E\x7F\x09\x01\x00\xF7", 7)));
    EXPECT_FALSE(IsResetSysEx(std::string("\xF0\x7E\x7F\x09\x00\xF7", 6)));
}

// ---- Count-in -----------------------------------------------------------------

class CountIn : public Play {
protected:
    // Keeps the click note-ons by dropping messages whose third byte is 00. It needs three-byte
    // messages: on a two-byte one of 5 characters, substr(6) would throw.
    std::vector<std::string> Clicks() {
        std::vector<std::string> out;
        for (auto& m : Msgs())
            if (m.substr(6) != "00") out.push_back(m);
        return out;
    }
};

TEST_F(CountIn, TwoBarsFromTheStart) {
    s.settings.MetronomeMethod = 0;
    wait->waits.clear();
    EXPECT_TRUE(CountInWait(app, 2, 120.0f));
    // At 120 beats a minute a beat lasts 60000 / 120 = 500 ms, split into 50 and 450. Two bars of
    // four give 8 clicks, and note 22 marks the first beat of a bar, here clicks 0 and 4.
    auto clicks = Clicks();
    ASSERT_EQ(clicks.size(), 8u);
    EXPECT_EQ(clicks[0], "99 22 6E");
    EXPECT_EQ(clicks[1], "99 21 6E");
    EXPECT_EQ(clicks[4], "99 22 6E");
    std::vector<int> want;
    for (int i = 0; i < 8; ++i) {
        want.push_back(50);  // the click's release comes 50 ms in
        want.push_back(450);
    }
    EXPECT_EQ(wait->waits, want);
    std::vector<std::string> captions;
    for (auto& c : hooks->calls())
        if (c.name == "CountInCaption") captions.push_back(c.arg);
    EXPECT_EQ(captions, (std::vector<std::string>{" Wait  -2", " Wait  -1"}));
    EXPECT_EQ(s.MetronomeOn.load(), 0);
}

TEST_F(CountIn, MetricCheckEndsInStepWithTheStart) {
    s.settings.MetronomeMetricCheck = true;
    // 1250 is two beats of 500 plus 250. Beats 1 to 3 of that bar begin before the start position,
    // so the last bar clicks three times and its third beat is cut to the 250 ms that remain. The
    // negative shift would make that wait -50, hence the floor of 1 ms.
    s.StartTick = 1250;
    s.settings.MetronomeShift = -300;
    s.MetronomeOn = -1;
    wait->waits.clear();
    EXPECT_TRUE(CountInWait(app, 2, 120.0f));
    EXPECT_EQ(Clicks().size(), 4u + 3u);  // bar 2 clicks beats 1 to 3
    EXPECT_EQ(wait->waits.back(), 1);  // 250 − 300 → 1 ms
    EXPECT_EQ(wait->waits[wait->waits.size() - 2], 450);
    EXPECT_EQ(s.MetronomeOn.load(), -1);
}

TEST_F(CountIn, HalfSpeedTakesTheStartInRealTime) {
    s.settings.MetronomeMetricCheck = true;
    // Taken as plain milliseconds, 1250 would fall 250 ms into a beat and shorten the count-in.
    // Dividing by the factor first is what makes it end on a beat.
    s.StartTick = 1250;
    s.TickFactor = 0.5;  // 2,500 ms real: phase 0 of a 500 ms beat -> full count-in
    EXPECT_TRUE(CountInWait(app, 1, 120.0f));
    EXPECT_EQ(Clicks().size(), 4u);
}

TEST_F(CountIn, ZeroTempoPlaysNothing) {
    // A tempo of zero has no beat length to divide out. The result is still true, as after a full
    // count-in.
    EXPECT_TRUE(CountInWait(app, 2, 0.0f));
    EXPECT_TRUE(Msgs().empty());
}

TEST_F(CountIn, AudioMethodUsesTheSampleSlots) {
    s.settings.MetronomeMethod = 1;
    CountInWait(app, 1, 120.0f);
    EXPECT_TRUE(Msgs().empty());
    std::vector<std::string> slots;
    for (auto& c : hooks->calls())
        if (c.name == "PlayClickSample") slots.push_back(c.arg);
    // Slot 16 marks the first beat of the bar and slot 15 the others, the same pattern as notes 22
    // and 21 of the MIDI method.
    EXPECT_EQ(slots, (std::vector<std::string>{"16", "15", "15", "15"}));
}

TEST_F(CountIn, TickClickReleaseComesFiveCallsLater) {
    s.MetronomeOn = -1;
    StartAtZero();
    clock->fire(1);
    auto timed = Timed();
    ASSERT_EQ(timed.size(), 2u);  // note-on 60 and the click
    clock->fire(5);
    timed = Timed();
    ASSERT_EQ(timed.size(), 3u);
    EXPECT_EQ(timed[2].second, "99 22 00");
    // The click sounds on call 1 and its release comes on call 6. Five calls of 10 ms match the 50
    // ms click of the count-in.
    EXPECT_EQ(timed[2].first, 6);
}

TEST_F(CountIn, FirstBarLineEndsTheCountInClicksUnlessTheButtonIsOn) {
    s.settings.CountInBars = 1;
    s.MetronomeOn = -1;
    StartAtZero();
    // 210 calls of ten ticks reach 2100, just past the first bar line at 2000.
    clock->fire(210);
    EXPECT_EQ(s.MetronomeOn.load(), 0);

    s.MetronomeOn = -1;
    s.MetronomeButtonChecked = true;
    // Going back to 0 makes the song cross the same bar line again, now with the button on.
    SeekToTick(s, song, 0, true);
    clock->fire(210);
    EXPECT_EQ(s.MetronomeOn.load(), -1);
}

}  // namespace
}  // namespace zv::test
