// Note release walks and the race they close with the playback mutex.

#include "core/core_state.h"
#include "tests/sequencer/seq_fixture.h"

#include <algorithm>
#include <atomic>
#include <thread>

namespace zv::test {
namespace {

// Checks that sounding notes and held pedals are released on a mute, a transpose, a stop and the
// song's end. Mark enters a note in the outputs' sounding table without sending anything, so a
// release walk has something to find and the recorder holds just what the walk sent. The table
// counts channels from 0 and stores a note 32 higher, so channel 3, note 60 is found at (2, 92).
// Later tests play real songs instead, one of them on a thread clock that runs against the test's
// own thread.
class Release : public SeqTest {
protected:
    void Mark(int ch, int note) {
        auto lock = s.outs.lock();
        s.outs.markLocked(ch - 1, note + 32, true);
    }
};

TEST_F(Release, ChannelReleaseByNoteOffMode) {
    // Mode 1 answers for the whole channel with a single controller 78 hex, All Sound Off. Mode 0
    // walks the table and sends a release for each marked note.
    s.settings.NoteOffMode = 1;
    Mark(3, 60);
    Mark(3, 64);
    Mark(4, 60);
    ReleaseChannelNotes(s, 3);
    EXPECT_EQ(Msgs(), (std::vector<std::string>{"B2 78 00"}));
    EXPECT_FALSE(s.outs.sounding(2, 92));
    EXPECT_TRUE(s.outs.sounding(3, 92));

    rec.clear();
    s.settings.NoteOffMode = 0;
    Mark(3, 60);
    Mark(3, 64);
    ReleaseChannelNotes(s, 3);
    EXPECT_EQ(Msgs(), (std::vector<std::string>{"92 3C 00", "92 40 00"}));

    // Notes-off releases each note whatever the mode.
    rec.clear();
    s.settings.NoteOffMode = 1;
    Mark(3, 61);
    ChannelNotesOff(s, 3);
    EXPECT_EQ(Msgs(), (std::vector<std::string>{"92 3D 00"}));
}

TEST_F(Release, SilenceAllGoesNoteByNoteThenAllSoundOff) {
    Mark(2, 60);
    Mark(1, 60);
    Mark(1, 30);
    SilenceAll(s);
    auto m = Msgs();
    ASSERT_EQ(m.size(), 3u + 16u);
    // The notes were marked out of order, yet they leave sorted by channel and then by note. One
    // All Sound Off for each of the 16 channels follows.
    EXPECT_EQ((std::vector<std::string>(m.begin(), m.begin() + 3)),
              (std::vector<std::string>{"90 1E 00", "90 3C 00", "91 3C 00"}));
    EXPECT_EQ(m[3], "B0 78 00");
    EXPECT_EQ(s.outs.soundingCount(), 0);

    rec.clear();
    s.peers.DrummerRunning = true;
    SilenceAll(s);
    EXPECT_EQ(Msgs().size(), 15u);  // channel 10 left to the drummer

    rec.clear();
    // No note is marked any more, so the walk finds nothing, and mode 0 leaves out the All Sound
    // Off round.
    s.settings.NoteOffMode = 0;
    SilenceAll(s);
    EXPECT_TRUE(Msgs().empty());
}

TEST_F(Release, StoredModeOutOfRangeLoadsAsOne) {
    app.core.opt.NoteOffMode = 5;
    RefreshSequencerSettings(app);
    EXPECT_EQ(s.settings.NoteOffMode, 1);
}

// A thread clock plays a dense song while the UI thread mutes and transposes;
// after the final silence every note-on that went out has a later release.
TEST_F(Release, MutesAndTransposesDuringPlaybackLeaveNothingHanging) {
    std::vector<Ev> evs;
    // 600 notes, one every 5 ticks and each 3 ticks long, cycling through pitches 40 to 79.
    for (int t = 0; t < 3000; t += 5) {
        evs.push_back({t, 0x90, 40 + (t / 5) % 40, 100});
        evs.push_back({t + 3, 0x80, 40 + (t / 5) % 40, 0});
    }
    SetSong(evs);
    s.clockOverride.reset();
    app.core.opt.ClockKind = 1;
    app.core.opt.ClockPeriod = 5;
    RefreshSequencerSettings(app);
    // The ticks per call must match the 5 ms period set above.
    s.TicksPerPeriod = 5.0;
    SeekToTick(s, song, 0, true);
    rec.clear();
    ASSERT_TRUE(StartClockFor(s, song));
    for (int i = 0; i < 1000; ++i) {
        {
            // The lock makes the mute and the release one step for the tick. Without it, a note-on
            // that had already passed the mute check could leave after the release and hang.
            PlaybackLock g(s);
            s.ChMute[1] = s.ChMute[1] ? 0 : -1;
            if (s.ChMute[1]) ChannelNotesOff(s, 1);
        }
        // Up at 0, 200, 400 and so on, down at 100, 300 and so on, so the shifts cancel out in
        // pairs.
        if (i % 100 == 0) (i % 200 == 0) ? TransposeUp(s) : TransposeDown(s);
    }
    // The clock stops first, because a tick after the silence could start a note that nothing
    // releases.
    StopClock(s);
    SilenceAll(s);
    std::map<std::string, int> open;
    for (const auto& m : Msgs()) {
        if (m.size() < 8 || m[0] != '9') continue;
        std::string key = m.substr(0, 5);
        if (m.substr(6) == "00")
            open[key] = 0;
        else
            open[key] = 1;
    }
    for (auto& [k, v] : open) EXPECT_EQ(v, 0) << k;
    EXPECT_EQ(rec.overlaps(), 0);
}

// A stop lifts the pedal wherever it released notes and wherever the pedal
// is down, so nothing the pedal holds rings on after it.
TEST_F(Release, StopLiftsTheSustainPedal) {
    struct Row {
        const char* what;
        std::vector<Ev> song;
        int ticks;
        std::vector<std::string> pedalOffs;
    } rows[] = {
        {"pedal down, note released under it",
         {{0, 0xB0, 64, 127}, {5, 0x90, 60, 100}, {15, 0x80, 60, 0}, {5000, 0x90, 62, 1}},
         3,
         {"B0 40 00"}},
        {"note sounding, no pedal",
         {{5, 0x92, 60, 100}, {5000, 0x90, 62, 1}},
         2,
         {"B2 40 00"}},
        {"pedal lifted again before the stop",
         {{0, 0xB1, 64, 127}, {10, 0xB1, 64, 0}, {5000, 0x90, 62, 1}},
         3,
         {}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        // Clears the pedal state by hand, so no row starts with a pedal left over from the row
        // before.
        for (int ch = 1; ch <= 16; ++ch) s.ChSustainDown[ch] = 0;
        SetSong(r.song);
        StartAtZero();
        clock->fire(r.ticks);
        // Drops what playback itself sent. The third row's song contains its own pedal-up, which
        // would otherwise be counted as one from the stop.
        rec.clear();
        StopClockAndReset(app);
        std::vector<std::string> offs;
        for (const auto& m : Msgs())
            if (m.size() == 8 && m[0] == 'B' && m.substr(3) == "40 00") offs.push_back(m);
        EXPECT_EQ(offs, r.pedalOffs);
        for (int ch = 1; ch <= 16; ++ch) EXPECT_EQ(s.ChSustainDown[ch], 0) << ch;
    }
}

TEST_F(Release, SongEndLiftsThePedal) {
    // The song has no pedal-up of its own, so the B3 40 00 found below can come just from the
    // song's end. Ten calls reach tick 100, well past the last event at 40.
    SetSong({{0, 0xB3, 64, 100}, {5, 0x93, 60, 100}, {40, 0x83, 60, 0}});
    StartAtZero();
    clock->fire(10);
    EXPECT_FALSE(s.ClockRunning.load());
    const auto m = Msgs();
    EXPECT_NE(std::find(m.begin(), m.end(), "B3 40 00"), m.end());
}

}  // namespace
}  // namespace zv::test
