// A real song through the real sequencer on a manual clock, with a display
// tick every 100 ms: every syllable reaches the lyric engine at the first tick
// whose published position has passed its time, never earlier or later.

#include "zv_paths.h"
#include "karaoke/display_tick.h"
#include "tests/sequencer/seq_fixture.h"
#include "karaoke/karaoke_state.h"
#include "media/media_state.h"
#include "media/song_kind.h"

#include <fstream>
#include <sstream>

namespace zv::display_tick_twinkle_test {

class TwinkleTick : public test::SeqTest {
protected:
    bool Load() {
        std::ifstream f(std::string(ZV_TESTDATA_DIR) + "/midi/twinkle.kar", std::ios::binary);
        std::stringstream ss;
        ss << f.rdbuf();
        return !ss.str().empty() && LoadBytes(ss.str());
    }
};

TEST_F(TwinkleTick, EverySyllableIsHandedOnAtTheFirstTickPastItsTime) {
    ASSERT_TRUE(Load());
    InstallKaraokeEngine(app);
    app.media.SongKind = kKindMidi;
    const LyricState& l = song.lyric;
    ASSERT_GT(l.SongSyllableCount, 10);
    StartAtZero();

    const int firesPerTick = 100 / s.settings.ClockPeriod;
    std::vector<double> handedAt(static_cast<size_t>(l.SongSyllableCount) + 1, -1);
    for (int tick = 0; tick < 1000 && !s.SongEnded.load(); ++tick) {
        clock->fire(firesPerTick);
        DisplayTick(app);
        const double pos = s.snapshot.read().SongPos;
        const int32_t shown = app.kar.tick.ShownEventCursor;
        for (int i = 1; i <= l.SongSyllableCount; ++i) {
            if (handedAt[static_cast<size_t>(i)] < 0 && l.SongSyllableSlot[static_cast<size_t>(i)] <= shown)
                handedAt[static_cast<size_t>(i)] = pos;
        }
        // Handed on exactly the events due by the sequencer's rule.
        for (int i = 1; i <= l.SongSyllableCount; ++i) {
            const double t = l.SongSyllableTime[static_cast<size_t>(i)];
            const bool handed = l.SongSyllableSlot[static_cast<size_t>(i)] <= shown;
            ASSERT_EQ(handed, t < pos) << "syllable " << i << " at " << t << " ms, tick at " << pos;
        }
    }
    for (int i = 1; i <= l.SongSyllableCount; ++i) EXPECT_GE(handedAt[static_cast<size_t>(i)], 0) << i;
    EXPECT_FALSE(song.lyric.KarSungText[0].empty() && song.lyric.KarSungText[1].empty() &&
                 song.lyric.KarSungText[2].empty() && song.lyric.KarSungText[3].empty());
}

}  // namespace zv::display_tick_twinkle_test
