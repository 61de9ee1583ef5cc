// No note is left hanging whatever the performer does to the mix while a
// dense song plays: between the ticks of a manual clock the performer mutes,
// solos, transposes, remaps drums, applies cover sets, restores channels and
// moves channels between two devices at random. The amount of work is fixed
// by the seed (how many operations each pass makes and at which song times),
// so a run passes or fails on the mixer alone, however fast the build runs;
// the mixer under a performer in real time is the soak tool's. Every pass of
// the song is checked on its own with the note-balance library, so the
// silencing at each pass's end cannot hide a note that hung until then, and
// no note may sound on past the song's own release of it (one released only
// later by another operation hung meanwhile). The seed is printed;
// ZV_STUCK_NOTES_SEED replays one and ZV_STUCK_NOTES_RECORD names a file for
// the whole recording.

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
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <iterator>
#include <map>
#include <queue>
#include <random>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace zv::test {
namespace stuck_notes_test {

// One pass of the generated song: the event table holds about 2.5 minutes
// of it at this density, so the ten minutes are four passes of fresh songs.
constexpr int kPassMs = 150'000;
constexpr int kPasses = 4;
constexpr int kNotesPerSecond = 300;
// Each pass makes between this many operations and twice as many.
constexpr std::size_t kMinOpsPerPass = 400;

// The generated song in the event table, slot 1 on.
std::vector<Ev> DenseSongEvents(std::uint32_t seed) {
    std::vector<Ev> out;
    for (const tools::DenseSongEvent& e : tools::DenseSong(seed, {kPassMs, kNotesPerSecond}))
        out.push_back({e.ms, e.status, e.d1, e.d2});
    return out;
}

// The song time at which each note-on slot's own release falls (0: none).
std::vector<double> ReleaseTimes(const std::vector<Ev>& song) {
    std::vector<double> at(song.size() + 1, 0.0);
    std::map<std::pair<int, int>, std::size_t> open;  // (channel, note) → slot
    for (std::size_t i = 0; i < song.size(); ++i) {
        const Ev& e = song[i];
        const int kind = e.status & 0xF0;
        if (kind != 0x80 && kind != 0x90) continue;
        const std::pair<int, int> key{e.status & 0x0F, e.d1};
        if (kind == 0x90 && e.d2 > 0) {
            open[key] = i + 1;
        } else if (auto it = open.find(key); it != open.end()) {
            at[it->second] = e.time;
            open.erase(it);
        }
    }
    return at;
}

// Notes that went on sounding after the song's own release of them: the
// tick had already sent events later than that release while the output
// still had no release of the note (a note-off, a velocity-0 note-on, or
// controller 120 or 123 on its channel and device).
std::vector<std::string> NotesSoundingPastTheirEnd(const platform::MidiRecorder& rec, std::size_t from,
                                                   std::size_t to, const std::vector<double>& releaseAt) {
    using Key = std::tuple<int, int, int>;  // device, channel, note sent
    std::map<Key, std::pair<double, long>> open;  // deadline, serial
    std::priority_queue<std::tuple<double, long, Key>, std::vector<std::tuple<double, long, Key>>, std::greater<>> due;
    std::vector<std::string> late;
    long serial = 0;
    for (std::size_t i = from; i < to; ++i) {
        const auto& e = rec.entries()[i];
        if (e.kind != platform::MidiRecorder::Kind::Short) continue;
        const std::vector<std::uint8_t> b = rec.bytesOf(e);
        if (b.size() < 3) continue;
        const int kind = b[0] & 0xF0, ch = b[0] & 0x0F;
        const bool fromSong = e.ev >= 1 && static_cast<std::size_t>(e.ev) < releaseAt.size();
        if (fromSong)
            while (!due.empty() && std::get<0>(due.top()) < e.evTime) {
                const auto [deadline, id, key] = due.top();
                due.pop();
                auto it = open.find(key);
                if (it == open.end() || it->second.second != id) continue;
                late.push_back("dev " + std::to_string(std::get<0>(key)) + " ch " + std::to_string(std::get<1>(key) + 1) +
                               " note " + std::to_string(std::get<2>(key)) + " due off at " +
                               std::to_string(static_cast<long>(deadline)) + " still on at " +
                               std::to_string(static_cast<long>(e.evTime)));
                open.erase(it);
            }
        const Key key{e.dev, ch, b[1]};
        if (kind == 0x90 && b[2] > 0) {
            if (!fromSong || releaseAt[static_cast<std::size_t>(e.ev)] <= 0.0) continue;
            const double deadline = releaseAt[static_cast<std::size_t>(e.ev)];
            // A note struck again while on keeps its earlier end.
            if (auto it = open.find(key); it != open.end() && it->second.first <= deadline) continue;
            open[key] = {deadline, ++serial};
            due.push({deadline, serial, key});
        } else if (kind == 0x80 || kind == 0x90) {
            open.erase(key);
        } else if (kind == 0xB0 && (b[1] == 120 || b[1] == 123)) {
            for (auto it = open.begin(); it != open.end();)
                it = std::get<0>(it->first) == e.dev && std::get<1>(it->first) == ch ? open.erase(it) : std::next(it);
        }
    }
    return late;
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

    // The song times of one pass's operations: a seeded number of them,
    // anywhere but in the song's last second (the tick that plays the last
    // event also stops the clock).
    std::vector<double> OperationTimes(double songEnd) {
        std::vector<double> at(std::uniform_int_distribution<std::size_t>(kMinOpsPerPass, 2 * kMinOpsPerPass)(ops));
        std::uniform_real_distribution<double> when(0.0, songEnd - 1000.0);
        for (double& t : at) t = when(ops);
        std::sort(at.begin(), at.end());
        return at;
    }

    // Plays the song once from the start, one tick at a time, running each
    // operation after the first tick that reaches its song time; returns the
    // song position it ended at.
    double PlayOnceUnderOperations(double songEnd) {
        const std::vector<double> at = OperationTimes(songEnd);
        SeekToTick(s, song, 0, true);
        EXPECT_TRUE(StartClockFor(s, song));
        std::size_t next = 0;
        while (clock->fire(1) == 1)
            for (; next < at.size() && s.SongPos.load() >= at[next]; ++next) RandomOperation();
        EXPECT_EQ(next, at.size()) << "the song ended before its operations";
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
    std::vector<std::vector<double>> releaseAt;
    for (int pass = 0; pass < kPasses; ++pass) {
        const std::vector<Ev> events = DenseSongEvents(seed + static_cast<std::uint32_t>(pass));
        releaseAt.push_back(ReleaseTimes(events));
        SetSong(events);
        ASSERT_LT(song.EvCount, kEvSlots);
        passStarts.push_back(rec.entries().size());
        const double endedAt = PlayOnceUnderOperations(events.back().time);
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
        // A note released only later, by some other operation or the stop,
        // hung meanwhile.
        const auto late = NotesSoundingPastTheirEnd(rec, passStarts[static_cast<std::size_t>(pass)],
                                                    passStarts[static_cast<std::size_t>(pass) + 1],
                                                    releaseAt[static_cast<std::size_t>(pass)]);
        std::string some;
        for (std::size_t k = 0; k < std::min<std::size_t>(late.size(), 5); ++k) some += late[k] + "; ";
        EXPECT_TRUE(late.empty()) << "seed " << seed << ", pass " << pass << ": " << late.size() << " notes, " << some;
    }
    std::cout << "[ stuck notes ] " << opsRun << " operations, " << notes << " notes\n";
    // Most notes sounded despite the mutes and moves.
    EXPECT_GT(notes, kPasses * kPassMs / 1000 * kNotesPerSecond / 4);
    EXPECT_EQ(rec.overlaps(), 0);
}

}  // namespace stuck_notes_test
}  // namespace zv::test
