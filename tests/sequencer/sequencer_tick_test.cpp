// The tick against a small reference song written as SMF bytes and read by
// the song loader: send times, tempo, beats and bars, and the end of song.

#include "tests/sequencer/seq_fixture.h"

#include "platform/midifile/midi_file.h"

namespace zv::test {
namespace {

using platform::SmfWriteEvent;

// SMF stores tempo as microseconds per quarter note in three bytes, highest first: 120 gives
// 500000, or 07 A1 20. Below 4 BPM the value no longer fits 24 bits.
std::string Tempo(int bpm) {
    int us = 60000000 / bpm;
    return std::string{static_cast<char>(us >> 16), static_cast<char>((us >> 8) & 0xFF), static_cast<char>(us & 0xFF)};
}

// PPQ 480: tempo 120, 4/4, note 60 at 0 … CC 7 = 100 at tick 3840 (4400 ms).
std::string ReferenceKar() {
    // Times are absolute ticks, not gaps. The first 1920 ticks take 2000 ms at 120 BPM; after that
    // a quarter lasts 600 ms, so tick 2400 falls at 2600 ms.
    std::vector<SmfWriteEvent> t = {
        {0, 0xFF, 0x51, 0, Tempo(120)},
        {0, 0xFF, 0x58, 0, std::string("\x04\x02\x18\x08", 4)},
        {0, 0xFF, 0x01, 0, "@KReference"},
        {0, 0xFF, 0x01, 0, "@LEN"},
        {0, 0x90, 60, 100, {}},
        {960, 0x80, 60, 0, {}},
        {1920, 0xFF, 0x51, 0, Tempo(100)},
        {2400, 0x90, 64, 100, {}},
        {2880, 0x80, 64, 0, {}},
        {3840, 0xB0, 7, 100, {}},
    };
    return platform::WriteSmf(480, {t});
}

class TickReference : public SeqTest {
protected:
    void SetUp() override {
        // The base set-up must come first, since loading uses the state it builds. A failed load
        // here stops the test body from running.
        SeqTest::SetUp();
        ASSERT_TRUE(LoadBytes(ReferenceKar()));
    }
    struct Beat {
        int call, beat, bar;
    };
    // Runs the song to its end, noting every beat (call, BeatInBar, BarCounter).
    std::vector<Beat> RunCountingBeats(int maxCalls, std::vector<int>* bpmAt = nullptr) {
        std::vector<Beat> beats;
        // A beat is detected by BeatBlink changing between two calls, so the starting value is
        // taken before the first one. The loop also ends when the song stops its own clock.
        bool lastBlink = s.BeatBlink;
        for (int call = 1; call <= maxCalls && clock->running(); ++call) {
            clock->fire(1);
            if (bpmAt) bpmAt->push_back(s.CurrentBpm);
            if (s.BeatBlink != lastBlink) beats.push_back({call, s.BeatInBar, s.BarCounter});
            lastBlink = s.BeatBlink;
        }
        return beats;
    }
};

TEST_F(TickReference, SendsEachEventOnItsCallAndFlushesTheLastPeriodAtTheEnd) {
    StartAtZero();
    std::vector<int> bpm;
    auto beats = RunCountingBeats(1000, &bpm);

    auto timed = Timed();
    std::vector<std::pair<int, std::string>> notes;
    for (auto& m : timed)
        if (m.second.rfind("90 ", 0) == 0 || m.second == "B0 07 4B") notes.push_back(m);
    // A call covers 10 ms and the first is number 1, so an event at 1000 ms leaves on call 101.
    // The CC 7 at 4400 ms would be due on call 441, but the ending call 440 flushes it. Note-offs
    // go out as note-ons with velocity 0.
    std::vector<std::pair<int, std::string>> want = {
        {1, "90 3C 64"}, {101, "90 3C 00"}, {261, "90 40 64"}, {321, "90 40 00"}, {440, "B0 07 4B"}};
    EXPECT_EQ(notes, want);

    // After the flushed CC 7: the sixteen all-sound-offs of the stop.
    ASSERT_GE(timed.size(), 16u);
    for (int ch = 0; ch < 16; ++ch) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "B%X 78 00", ch);
        EXPECT_EQ(timed[timed.size() - 16 + static_cast<std::size_t>(ch)].second, buf);
    }
    EXPECT_FALSE(clock->running());
    EXPECT_EQ(clock->calls(), 440);
    ASSERT_FALSE(clock->events.empty());
    EXPECT_TRUE(clock->events.back().insideTick);
    EXPECT_TRUE(s.SongEnded.exchange(false));

    // Entry n belongs to call n + 1, so the new tempo shows from call 201, the first to start at
    // 2000 ms.
    ASSERT_GE(bpm.size(), 201u);
    EXPECT_EQ(bpm[0], 120);
    EXPECT_EQ(bpm[199], 120);
    EXPECT_EQ(bpm[200], 100);

    std::vector<int> calls, bars;
    for (auto& b : beats) calls.push_back(b.call);
    // Beats come 50 calls apart at 120 BPM and 60 at 100. The beat on call 200 precedes the tempo
    // change by one call, so the gap after it is still 50.
    EXPECT_EQ(calls, (std::vector<int>{1, 50, 100, 150, 200, 250, 310, 370, 430}));
    EXPECT_EQ(beats[0].beat, 1);
    EXPECT_EQ(beats[0].bar, 0);  // the song's first beat is no bar line
    EXPECT_EQ(beats[4].beat, 1);
    EXPECT_EQ(beats[4].bar, 1);
    EXPECT_EQ(beats[8].bar, 2);
}

TEST_F(TickReference, HalfSpeedMovesNotesAndTheEnd) {
    s.TickFactor = 0.5;
    StartAtZero();
    clock->fire(2000);
    int noteCall = -1;
    for (auto& m : Timed())
        if (m.second == "90 40 64") noteCall = m.first;
    EXPECT_EQ(noteCall, 521);
    // A call now advances 5 ms, which puts the 2600 ms note on call 521. The last call starts at
    // 878 x 5 = 4390 ms, the same point as at full speed (439 x 10), so the end is not simply
    // twice 440.
    EXPECT_EQ(clock->calls(), 879);
    EXPECT_TRUE(s.SongEnded.load());
}

TEST_F(TickReference, TickLockFreezesEverything) {
    StartAtZero();
    clock->fire(3);
    s.TickLock = true;
    // Exact comparison of the double is right here: a locked tick must not touch the position at
    // all.
    const double pos = s.SongPos;
    const int cur = s.EvCursor, beat = s.BeatInBar;
    const auto sent = rec.entries().size();
    clock->fire(100);
    EXPECT_EQ(s.SongPos, pos);
    EXPECT_EQ(s.EvCursor, cur);
    EXPECT_EQ(s.BeatInBar, beat);
    EXPECT_EQ(rec.entries().size(), sent);
}

}  // namespace
}  // namespace zv::test
