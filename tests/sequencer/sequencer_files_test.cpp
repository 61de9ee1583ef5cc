// The shared MIDI test files played through the loader and the tick.

#include "zv_paths.h"
#include "tests/sequencer/seq_fixture.h"

#include "platform/atomic_file.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace zv::test {
namespace {

// Loads MIDI files from the test data folder, plays them with a hand-fired clock and checks the
// recorded messages and the sequencer's state. A file that can't be read comes back as an empty
// string, which Load turns into a failed assertion before playback. Messages are compared as hex
// text, so a note-on reads "90 3C 78".
std::string ReadAll(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

class Files : public SeqTest {
protected:
    bool Load(const char* name) {
        std::string bytes = ReadAll(std::string(ZV_TESTDATA_DIR) + "/midi/" + name);
        return !bytes.empty() && LoadBytes(bytes);
    }
};

TEST_F(Files, TestMidStartsWithItsResetThenTheFirstNote) {
    ASSERT_TRUE(Load("test.mid"));
    StartAtZero();
    clock->fire(1);
    auto m = Msgs();
    ASSERT_GE(m.size(), 2u);
    EXPECT_EQ(m[0], "F0 41 10 42 12 40 00 7F 00 41 F7");
    EXPECT_EQ(m[1], "90 3C 78");
    clock->fire(1000);
    EXPECT_TRUE(s.SongEnded.load());
    EXPECT_EQ(s.outs.soundingCount(), 0);

    // The first run left its messages recorded and SongEnded set. Without the clear, the loop
    // below would find the F0 message of that run.
    rec.clear();
    s.settings.IgnoreResetSysEx = true;
    s.SongEnded = false;
    StartAtZero();
    clock->fire(5);
    for (auto& x : Msgs()) EXPECT_NE(x.substr(0, 2), "F0");
}

TEST_F(Files, TwinklePlaysToTheEndWithEveryNoteReleased) {
    ASSERT_TRUE(Load("twinkle.kar"));
    StartAtZero();
    clock->fire(1000000);
    ASSERT_TRUE(s.SongEnded.load());
    std::map<std::string, int> open;
    int ons = 0;
    for (auto& x : Msgs()) {
        // Three hex pairs and two spaces make 8 characters. "90 3C 78" gives the key "90 3C" and
        // the velocity "78"; velocity 00 marks the release.
        if (x[0] != '9' || x.size() != 8) continue;
        const bool on = x.substr(6) != "00";
        ons += on;
        open[x.substr(0, 5)] = on;
    }
    EXPECT_EQ(ons, 1403);
    for (auto& [k, v] : open) EXPECT_EQ(v, 0) << k;
}

TEST_F(Files, SeekingGivesTheSameStateWhicheverWayItCame) {
    ASSERT_TRUE(Load("Schubert_Standchen.mid"));
    auto state = [&] {
        std::vector<long> v = {s.TempoIndex, s.CurrentBpm, s.BeatInBar, s.BarCounter,
                               static_cast<long>(s.NextBeatTick), s.BeatsPerBar};
        for (int ch = 1; ch <= 16; ++ch)
            for (long x : {(long)s.ChVolume[ch], (long)s.ChPan[ch], (long)s.ChReverb[ch], (long)s.ChChorus[ch],
                           (long)s.ChProgram[ch]})
                v.push_back(x);
        return v;
    };
    for (int target : {60000, 120000, 200000}) {
        if (target > song.EvTime[song.EvCount]) continue;
        SCOPED_TRACE(target);
        // At ten ticks a call, target 60000 takes 6000 calls, so this state follows real playback
        // up to the target.
        SeekToTick(s, song, 0, true);
        ASSERT_TRUE(StartClockFor(s, song));
        clock->fire(target / 10);
        StopClock(s);
        s.SongPos = target;
        SeekToTick(s, song, target, true);
        auto played = state();
        // 30000 lies below the three targets, so the next seek runs forward; the one from the
        // song's end runs backward.
        SeekToTick(s, song, 30000, true);
        SeekToTick(s, song, target, true);
        auto forward = state();
        SeekToTick(s, song, song.EvTime[song.EvCount], true);
        SeekToTick(s, song, target, true);
        auto backward = state();
        EXPECT_EQ(played, forward);
        EXPECT_EQ(forward, backward);
    }
}

}  // namespace
}  // namespace zv::test
