// The main road of the running program: a karaoke song given on the command
// line plays to the chosen MIDI port in time and its lyrics are sung on the
// window; the wiring leaves no hook without its owner.

#include "tests/e2e/harness.h"

#include "app/wiring.h"
#include "core/core_state.h"
#include "core/options.h"
#include "karaoke/karaoke_state.h"
#include "karaoke/ui/lyric_stage.h"
#include "sequencer/sequencer_state.h"
#include "shell/ui/mainw.h"
#include "song/song_model.h"

#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>

namespace zv::e2e {
namespace main_road {

TEST(ProgramWiring, StartsWithEveryHookInstalled) {
    Harness h;
    EXPECT_EQ(EmptyHooks(h.app()), std::vector<std::string>{});
    for (const auto& e : h.app().core.debug.Entries()) EXPECT_NE(e.where, "Wiring") << e.message;
}

TEST(TwinkleFromTheCommandLine, EveryNoteOnTimeAndTheLyricsSungOnTheWindow) {
    QTemporaryDir songs;
    const std::string song = CopyTestFile("midi/twinkle.kar", songs.path().toStdString());
    HarnessOptions o;
    o.args = {song};
    Harness h(o);
    const SongModel& model = h.app().song;
    ASSERT_GT(model.EvCount, 0) << "the song did not load";

    // The computed time of every note-on of the song, in song milliseconds.
    std::vector<int32_t> due;
    for (int i = 1; i <= model.EvCount; ++i)
        if ((model.EvStatus[i] & 0xF0) == 0x90 && model.EvData2[i] > 0) due.push_back(model.EvTime[i]);
    ASSERT_FALSE(due.empty());

    // The first sung syllable: before it nothing is in the sung colour, one
    // display tick after it the first row shows it.
    const QRgb sung = FromOptionColour(h.app().core.opt.KarSungColor[0]);
    const int tickMs = std::max(50, h.app().kar.tick.TimerLedIntervalMs);
    ASSERT_TRUE(h.RunUntil([&] { return !h.NotesOn().empty(); }, 5000)) << "no note reached the port";
    EXPECT_EQ(CountColour(h.Grab(), sung), 0);
    const auto& syl = model.lyric.SongSyllableTime;
    ASSERT_GT(syl.size(), 1u);
    const double firstSyllable = syl[1];
    ASSERT_TRUE(h.RunUntil([&] { return h.app().seq.SongPos.load() >= firstSyllable + tickMs; }, 20000));
    h.RunFor(tickMs);
    EXPECT_GT(CountColour(h.Grab(), sung), 0) << "the first syllable is not sung on the main window";

    // Let the song play out (it lasts about 30 s) and check every note.
    const double endMs = model.EvTime[model.EvCount];
    ASSERT_TRUE(h.RunUntil([&] { return h.NotesOn().size() >= due.size() || h.app().seq.SongPos.load() > endMs + 500; },
                           static_cast<int>(endMs) + 10000));
    const auto notes = h.NotesOn();
    ASSERT_EQ(notes.size(), due.size());
    // The song's start on the wall clock is where the notes sound earliest
    // against their schedule; every note then sounds within 5 ms of its own
    // time (the port's fixed latency is common to all and cancels out).
    int64_t start = INT64_MAX;
    for (size_t i = 0; i < notes.size(); ++i) start = std::min(start, notes[i].playNs - int64_t(due[i]) * 1000000);
    int64_t worst = 0;
    for (size_t i = 0; i < notes.size(); ++i) {
        EXPECT_EQ(notes[i].dev, h.recorderDevice());
        worst = std::max(worst, notes[i].playNs - int64_t(due[i]) * 1000000 - start);
    }
    EXPECT_LE(worst, 5'000'000) << "a note sounds " << worst / 1e6 << " ms after its computed time";
}

}  // namespace main_road
}  // namespace zv::e2e
