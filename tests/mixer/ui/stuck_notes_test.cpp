// No note is left hanging whatever the performer does to the mix while a
// dense song plays: the tick runs flat out on its own thread while this
// thread mutes, solos, transposes, remaps drums, applies cover sets,
// restores channels and moves channels between two devices at random.
// Every pass of the song is checked on its own with the note-balance
// library, so the silencing at each pass's end cannot hide a note that hung
// until then. The seed is printed; ZV_STUCK_NOTES_SEED replays one and
// ZV_STUCK_NOTES_RECORD names a file for the whole recording.

#include "mixer/channel_manager.h"
#include "mixer/cover_sets.h"
#include "mixer/drum_edit.h"
#include "mixer/mixer_state.h"
#include "mixer/strip.h"
#include "shell/channel_menus.h"
#include "tests/mixer/mixer_panel_fixture.h"
#include "tools/midi_balance/midi_balance.h"
#include "tools/mixer_soak/dense_song.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace zv::test {
namespace stuck_notes_test {

// One pass of the generated song: the event table holds about 2.5 minutes
// of it at this density, so the ten minutes are four passes of fresh songs.
constexpr int kPassMs = 150'000;
constexpr int kPasses = 4;
constexpr int kNotesPerSecond = 300;

// The generated song in the event table, slot 1 on.
std::vector<Ev> DenseSongEvents(std::uint32_t seed) {
    std::vector<Ev> out;
    for (const tools::DenseSongEvent& e : tools::DenseSong(seed, {kPassMs, kNotesPerSecond}))
        out.push_back({e.ms, e.status, e.d1, e.d2});
    return out;
}

std::uint32_t SeedOfRun() {
    if (const char* env = std::getenv("ZV_STUCK_NOTES_SEED")) return static_cast<std::uint32_t>(std::strtoul(env, nullptr, 10));
    return std::random_device{}();
}

class StuckNotes : public MixerPanelTest {
protected:
    std::mt19937 ops;
    long opsRun = 0;

    // One random operation of the performer on the mix.
    void RandomOperation() {
        const int ch = std::uniform_int_distribution<int>(1, 16)(ops);
        switch (std::uniform_int_distribution<int>(0, 11)(ops)) {
            case 0: mixer::ChVol_Click(app, ch); break;
            case 1: mixer::PCNG_Click(app, ch); break;
            case 2: ToggleChannelOn(app, ch); break;
            case 3: SoloButton(app, panel, ch); break;
            case 4:
            case 5:
                ChannelSliderValue(app, ch, ChannelSlider::Key, std::uniform_int_distribution<int>(-12, 12)(ops));
                break;
            case 6: ToggleNoTranspose(app, ch); break;
            case 7: mixer::CheckDrum_Click(app, static_cast<int>(ops() % 8), static_cast<int>(ops() % 2)); break;
            case 8:
                ChooseDrumReplacement(app, static_cast<int>(ops() % 8) + 1,
                                      std::uniform_int_distribution<int>(35, 81)(ops), PanelPage::DrumEditing);
                break;
            case 9: ApplyCoverProgramSet(app, static_cast<int>(ops() % (kCoverSetCount + 1))); break;
            case 10: RestoreChannel(app, ch); break;
            case 11:
                app.mixer.SelectedChannel = ch;
                DeviceNo(app, static_cast<int>(ops() % 2) + 1);
                break;
        }
        ++opsRun;
    }

    // Plays the song once from the start on a thread of its own while this
    // thread operates the mix; returns the song position it ended at.
    double PlayOnceUnderOperations() {
        SeekToTick(s, song, 0, true);
        EXPECT_TRUE(StartClockFor(s, song));
        std::atomic<bool> ended{false};
        std::thread tick([&] {
            while (clock->fire(64) == 64) {
            }
            ended = true;
        });
        while (!ended.load()) {
            RandomOperation();
            std::this_thread::sleep_for(std::chrono::microseconds(ops() % 100));
        }
        tick.join();
        return s.SongPos.load();
    }
};

TEST_F(StuckNotes, RandomMixOperationsDuringADenseSongLeaveNoNoteHanging) {
    const std::uint32_t seed = SeedOfRun();
    std::cout << "[ stuck notes ] seed " << seed << " (ZV_STUCK_NOTES_SEED=" << seed << " replays it)\n";
    RecordProperty("seed", std::to_string(seed));
    ops.seed(seed);
    Build(2);
    SetChannelDefaults(s, false);
    s.TicksPerPeriod = s.settings.ClockPeriod * s.TickFactor.load();

    std::vector<std::size_t> passStarts;
    for (int pass = 0; pass < kPasses; ++pass) {
        SetSong(DenseSongEvents(seed + static_cast<std::uint32_t>(pass)));
        ASSERT_LT(song.EvCount, kEvSlots);
        passStarts.push_back(rec.entries().size());
        const double endedAt = PlayOnceUnderOperations();
        ASSERT_GE(endedAt, kPassMs - 3000) << "pass " << pass << " stopped early";
    }
    passStarts.push_back(rec.entries().size());
    // The whole recording for a look with midi_balance or by eye.
    if (const char* dump = std::getenv("ZV_STUCK_NOTES_RECORD")) rec.writeJsonl(dump);

    long notes = 0;
    for (int pass = 0; pass < kPasses; ++pass) {
        std::string text;
        for (std::size_t i = passStarts[static_cast<std::size_t>(pass)]; i < passStarts[static_cast<std::size_t>(pass) + 1]; ++i)
            text += rec.jsonLine(rec.entries()[i]) + '\n';
        std::istringstream in(text);
        const tools::BalanceReport r = tools::CheckMidiBalance(in);
        notes += r.notesOn;
        std::string stuck;
        for (std::size_t k = 0; k < std::min<std::size_t>(r.stuck.size(), 10); ++k) stuck += r.stuck[k] + "; ";
        EXPECT_EQ(r.unmatched, 0) << "seed " << seed << ", pass " << pass << ": " << stuck;
        EXPECT_EQ(r.badDataBytes, 0) << "seed " << seed << ", pass " << pass;
    }
    std::cout << "[ stuck notes ] " << opsRun << " operations, " << notes << " notes\n";
    // The operations really ran among the notes, and most notes sounded.
    EXPECT_GT(opsRun, 100L * kPasses);
    EXPECT_GT(notes, kPasses * kPassMs / 1000 * kNotesPerSecond / 4);
    EXPECT_EQ(rec.overlaps(), 0);
}

}  // namespace stuck_notes_test
}  // namespace zv::test
