// The per-event rules of the tick: velocity chain, drums, transposition,
// controllers and programs the performer owns, SysEx filters. Every case runs
// through the tick on clock kinds 1, 3 and 4; kinds 3 and 4 differ only where
// a case gives their own result (the lean dispatch).

#include "core/core_state.h"
#include "sequencer/sequencer_state.h"
#include "tests/sequencer/seq_fixture.h"

#include <functional>
#include <optional>

namespace zv::test {
namespace {

const std::string kGsDrum11("\xF0\x41\x10\x42\x12\x40\x1A\x15\x02\x0F\xF7", 11);
// The length is passed because the bytes contain zeros; built from the pointer alone, the string
// would end at the first one.
const std::string kGsReset("\xF0\x41\x10\x42\x12\x40\x00\x7F\x00\x41\xF7", 11);
const std::string kOtherSysEx("\xF0\x43\x10\x4C\x08\x00\x07\x01\xF7", 9);

// One row of the table. setup runs before the seek and the clock start, afterStart once the clock
// runs but before it first fires, and check after the messages have been compared. Without
// leanExpected, kinds 3 and 4 must send the same as kind 1.
struct Case {
    const char* name;
    std::function<void(SequencerState&)> setup;
    std::vector<Ev> events;  // all at time 0 unless given
    std::vector<std::string> expected;
    std::function<void(SequencerState&)> check = {};
    std::function<void(SequencerState&)> afterStart = {};
    std::optional<std::vector<std::string>> leanExpected = {};  // kinds 3 and 4, when they differ
};

bool LeanKind(int kind) { return kind == 3 || kind == 4; }

class DispatchTable : public SeqTest, public ::testing::WithParamInterface<int> {
protected:
    std::vector<std::string> Play(const Case& c) {
        app.core.opt.ClockKind = GetParam();
        RefreshSequencerSettings(app);
        std::vector<Ev> evs = c.events;
        // A text far ahead keeps the song from ending inside the test.
        evs.push_back({100000, 0xFF, 1, 0, "x"});
        SetSong(evs);
        // Comes after the settings refresh, so that values a case writes into s.settings stand,
        // and before the start, so that the first tick sees them.
        if (c.setup) c.setup(s);
        StartAtZero();
        if (c.afterStart) c.afterStart(s);
        // The last element is the added text, so size - 2 is the case's own last event; a case
        // therefore needs at least one. A last event at time 10 gives 3 firings, one at time 0
        // gives 2.
        clock->fire(static_cast<int>(evs[evs.size() - 2].time / 10) + 2);
        return Msgs();
    }
};

std::vector<Case> Cases() {
    // The velocity is scaled, cut to 127, then shifted by the offset less 64. So 100 with offset
    // 74 gives 110 (6E) and with offset 30 gives 66 (42). 127 x 1.5 is cut to 127 before offset 40
    // takes off 24, leaving 103 (67). A channel scaled to 0 stays at 0 even with offset 100.
    auto vel = [](int v, double scale, int off) {
        return [=](SequencerState& s) {
            s.ChVelScale[1] = scale;
            s.ChVelOffset[1] = off;
            (void)v;
        };
    };
    // Channel tables of the state count from 1 while status bytes and sounding() count from 0:
    // ChVelScale[1] belongs to 0x90, and ChActive[10] to 0x99. Expected note-offs appear as
    // note-ons with velocity 0, so 0x80 on key 127 reads 90 7F 00.
    return {
        {"offset 64", vel(100, 1.0, 64), {{0, 0x90, 60, 100}}, {"90 3C 64"}},
        {"offset 74", vel(100, 1.0, 74), {{0, 0x90, 60, 100}}, {"90 3C 6E"}},
        {"offset 30", vel(100, 1.0, 30), {{0, 0x90, 60, 100}}, {"90 3C 42"}},
        {"offset takes velocity to 0", vel(20, 1.0, 40), {{0, 0x90, 60, 20}}, {"90 3C 00"},
         [](SequencerState& s) {
             // sounding() takes the key shifted up by 32. 20 + 40 - 64 is below 0 and ends at
             // velocity 0, which must not leave the note marked as held.
             EXPECT_FALSE(s.outs.sounding(0, 60 + 32));
             EXPECT_EQ(s.ChActive[1], 0);
         }},
        {"faded channel", vel(100, 0.0, 100), {{0, 0x90, 60, 100}}, {"90 3C 00"}},
        {"scale cut before offset", vel(127, 1.5, 40), {{0, 0x90, 60, 127}}, {"90 3C 67"}},
        {"compression",
         [](SequencerState& s) {
             // The limits apply to struck notes: 30 rises to 50 (32) and 120 falls to 100 (64),
             // but velocity 0 stays 0, or a note-off would turn into a note.
             s.settings.MidiComp = true;
             s.settings.MidiCompMin = 50;
             s.settings.MidiCompMax = 100;
         },
         {{0, 0x90, 60, 30}, {0, 0x90, 61, 120}, {0, 0x90, 62, 0}},
         {"90 3C 32", "90 3D 64", "90 3E 00"}},
        {"drum level rounds (lean kinds truncate)", [](SequencerState& s) { s.DrumNoteLevel[36] = 50; },
         {{0, 0x99, 36, 99}}, {"99 24 32"}, {}, {}, std::vector<std::string>{"99 24 31"}},
        {"silenced drum group",
         [](SequencerState& s) {
             s.DrumNoteMap[50] = 42;
             s.DrumGroupOn[3] = 0;
         },
         {{0, 0x99, 50, 100}},
         {"99 2A 00"},
         [](SequencerState& s) {
             // The hit is kept under the file's key 50, the sounding mark under the mapped key 42
             // (2A). Unlike a melodic note at velocity 0, the silenced drum note is marked as
             // sounding.
             EXPECT_EQ(s.DrumNoteHit[50], 255);
             EXPECT_TRUE(s.outs.sounding(9, 42 + 32));
             EXPECT_EQ(s.ChActive[10], 0);
         }},
        {"repeated drum note", nullptr, {{0, 0x99, 38, 100}, {10, 0x99, 38, 90}}, {"99 26 64", "99 26 00", "99 26 5A"}},
        {"low note raised to 0 (lean kinds drop it)", [](SequencerState& s) { s.SongTranspose = -5; },
         {{0, 0x90, 2, 100}, {10, 0x90, 40, 100}}, {"90 00 64", "90 23 64"},
         [](SequencerState& s) {
             // 2 - 5 = -3 is raised to key 0 on kind 1, while kinds 3 and 4 count a failed event
             // and go on with the next note, 40 - 5 = 35 (23).
             EXPECT_EQ(s.FailedEvents.load(), LeanKind(s.settings.ClockKind) ? 1 : 0);
         },
         {}, std::vector<std::string>{"90 23 64"}},
        {"time signature (lean kinds ignore it)", nullptr, {{0, 0xFF, 88, 0, "3/8"}}, {},
         [](SequencerState& s) {
             const bool lean = LeanKind(s.settings.ClockKind);
             EXPECT_EQ(s.BeatsPerBar, lean ? 4 : 3);
             EXPECT_EQ(s.BeatUnitNote, lean ? 4 : 8);
         }},
        {"drum part keeps its key", [](SequencerState& s) { s.SongTranspose = -5; },
         {{0, 0xF0, 0, 0, kGsDrum11}, {0, 0x9A, 2, 100}},
         {platform::MidiRecorder::Hex(reinterpret_cast<const std::uint8_t*>(kGsDrum11.data()), 11), "9A 02 64"}},
        {"own key below 0 dropped",
         [](SequencerState& s) {
             // With the channel's own key the result -3 is dropped for note-on and note-off alike,
             // where the song's transposition would have held it at 0.
             s.ChNoTranspose[1] = -1;
             s.ChTranspose[1] = -5;
         },
         {{0, 0x90, 2, 100}, {10, 0x80, 2, 0}},
         {}},
        {"high note held at 127", [](SequencerState& s) { s.SongTranspose = 5; },
         {{0, 0x90, 125, 100}, {10, 0x80, 125, 0}},
         {"90 7F 64", "90 7F 00"},
         [](SequencerState& s) { EXPECT_EQ(s.outs.soundingCount(), 0); }},
        {"own key above 127 dropped",
         [](SequencerState& s) {
             s.ChNoTranspose[1] = -1;
             s.ChTranspose[1] = 5;
         },
         {{0, 0x90, 125, 100}, {10, 0x80, 125, 0}},
         {},
         [](SequencerState& s) { EXPECT_EQ(s.outs.soundingCount(), 0); }},
        {"pan owned by the user", [](SequencerState& s) { s.ChPanByUser[1] = -1; s.ChPan[1] = 20; },
         {{0, 0xB0, 10, 100}}, {},
         [](SequencerState& s) { EXPECT_EQ(s.ChPan[1], 20); }},
        {"only selected controllers", [](SequencerState& s) { s.settings.OnlySelectedControllers = true; },
         {{0, 0xB0, 11, 100}, {0, 0xB0, 64, 127}}, {"B0 40 7F"}},
        {"program owned by the user", [](SequencerState& s) { s.ChProgramByUser[1] = -1; s.ChProgram[1] = 5; },
         {{0, 0xB0, 0, 8}, {0, 0xC0, 16, 0}}, {},
         [](SequencerState& s) { EXPECT_EQ(s.ChProgram[1], 5); }},
        {"locked bank before program",
         [](SequencerState& s) {
             s.ChBankLockMsb[2] = -1;
             s.ChBankLockMsbValue[2] = 5;
         },
         {{0, 0xC0, 16, 0}},
         {"B1 00 05", "C0 10"}},
        {"reset SysEx ignored", [](SequencerState& s) { s.settings.IgnoreResetSysEx = true; },
         {{0, 0xF0, 0, 0, kGsReset}, {0, 0xF0, 0, 0, kOtherSysEx}},
         {platform::MidiRecorder::Hex(reinterpret_cast<const std::uint8_t*>(kOtherSysEx.data()), 9)}},
        {"drum kit selection", [](SequencerState& s) { s.settings.XlightDrm = true; },
         {{0, 0xC9, 17, 0}}, {"B9 00 00", "B9 20 00", "C9 10"}},
        {"muted channel", [](SequencerState& s) { s.ChMute[1] = -1; },
         {{0, 0x90, 60, 100}, {0, 0xB0, 1, 30}}, {"B0 01 1E"},
         [](SequencerState& s) { EXPECT_EQ(s.ChActive[1], -1); }},
        {"drummer plays channel 10", [](SequencerState& s) { s.peers.DrummerRunning = true; },
         {{0, 0x99, 36, 100}, {0, 0xB9, 7, 100}, {0, 0xC9, 3, 0}, {0, 0x89, 40, 0}},
         {"99 28 00"}, {},
         [](SequencerState& s) {
             // A note the song began before the drummer came in.
             auto lock = s.outs.lock();
             // The mark needs the outputs' lock, taken just above. Because key 40 (28) is held,
             // its note-off still passes; the hit, controller and program on channel 10 are all
             // withheld.
             s.outs.markLocked(9, 40 + 32, true);
         }},
        {"drummer panel shown", [](SequencerState& s) { s.peers.DrummerVisible = true; },
         {{0, 0xF0, 0, 0, kGsDrum11}}, {},
         [](SequencerState& s) { EXPECT_EQ(s.SysexDrumChannel, 11); }},
        {"light load", [](SequencerState& s) { s.settings.LightLoad = 1; },
         {{0, 0xD0, 40, 0}, {0, 0xE0, 0, 64}, {0, 0xA0, 60, 30}}, {}},
        {"polyphonic pressure never sent", nullptr, {{0, 0xA0, 60, 30}, {0, 0xD0, 40, 0}}, {"D0 28"}},
    };
}

TEST_P(DispatchTable, EachCase) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        // Each case starts from a fresh sequencer.
        app.seq.~SequencerState();
        // Rebuilding in place keeps app and the reference s usable. The new state has no clock,
        // hooks or devices from the fixture, so Build has to follow before anything plays.
        new (&app.seq) SequencerState();
        Build(1);
        const auto& expected = LeanKind(GetParam()) && c.leanExpected ? *c.leanExpected : c.expected;
        EXPECT_EQ(Play(c), expected);
        if (c.check) c.check(s);
        // The next round destroys this state, so its clock is stopped first.
        StopClock(s);
    }
}

INSTANTIATE_TEST_SUITE_P(ClockKinds, DispatchTable, ::testing::Values(1, 3, 4));

TEST_F(SeqTest, FailingEventIsSkippedAndTheRestOfTheCallGoesOut) {
    // 300 does not fit a byte, so the event fails, while the third one's 100 x 1.5 = 150 is merely
    // cut to 127 (7F). Each failure adds one to FailedEvents and sends nothing.
    SetSong({{0, 0x90, 60, 200},          // velocity × 1.5 = 300 > 255
             {0, 0xFF, 88, 0, "34"},      // signature without "/"
             {0, 0x90, 61, 100},
             {100000, 0xFF, 1, 0, "x"}});
    s.ChVelScale[1] = 1.5;
    StartAtZero();
    clock->fire(1);
    EXPECT_EQ(Msgs(), (std::vector<std::string>{"90 3D 7F"}));
    EXPECT_EQ(s.FailedEvents.load(), 2);
}

TEST_F(SeqTest, ZeroTempoUnderTheDrummerRuleIsSkipped) {
    // The only tempo entry is 0 BPM. The tempo event must leave TickFactor at 1.0, and the note
    // after it in the same call must still go out.
    SetSong({{0, 0xFF, 81, 0}, {0, 0x90, 61, 100}, {100000, 0xFF, 1, 0, "x"}}, {0});
    s.peers.DrummerMidiSync = true;
    StartAtZero();
    clock->fire(1);
    EXPECT_EQ(Msgs(), (std::vector<std::string>{"90 3D 64"}));
    EXPECT_EQ(s.TickFactor.load(), 1.0);
}

}  // namespace
}  // namespace zv::test
