/*
 * Draws notes, controllers and program changes in three passes, sorts them together by time and
 * rank, and appends a closing controller. A table of release times per channel and note keeps a
 * sounding note from being struck again. All passes share one random generator, so adding,
 * removing or reordering a draw changes everything drawn after it.
 */
#include "tools/mixer_soak/dense_song.h"

#include "platform/midifile/midi_file.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <tuple>

namespace zv::tools {

namespace {

struct Ordered {
    DenseSongEvent e;
    int order;  // releases, then controllers and programs, then starts
};

std::uint8_t Byte(int v) { return static_cast<std::uint8_t>(v); }

}  // namespace

std::vector<DenseSongEvent> DenseSong(std::uint32_t seed, const DenseSongShape& shape) {
    std::mt19937 rng(seed);
    std::vector<Ordered> evs;
    std::vector<std::vector<int>> busyUntil(16, std::vector<int>(128, -1));
    std::uniform_int_distribution<int> channelOf(0, 15), velocityOf(30, 127);
    // Even in the logarithm, so short notes prevail: about half last under 245 ms, the geometric
    // middle of 20 and 3000.
    std::uniform_real_distribution<double> logLength(std::log(20.0), std::log(3000.0));
    // 30000 ms at 300 a second gives 9000 notes, starting at 0, 3, 6, 10 ms and so on. With a
    // count of 0 the loop, and the division in it, never runs.
    const long notes = static_cast<long>(shape.lengthMs) * shape.notesPerSecond / 1000;
    for (long i = 0; i < notes; ++i) {
        const int t = static_cast<int>(i * shape.lengthMs / notes);
        const int ch = channelOf(rng);
        const bool drum = ch == 9;
        int note = drum ? std::uniform_int_distribution<int>(35, 81)(rng)
                        : std::uniform_int_distribution<int>(30, 100)(rng);
        const int length = drum ? std::uniform_int_distribution<int>(20, 200)(rng)
                                : static_cast<int>(std::exp(logLength(rng)));
        auto& busy = busyUntil[static_cast<std::size_t>(ch)];
        // Steps up to the next free note, wrapping from 127 to 1; if none is free, the note is
        // left out entirely.
        for (int tries = 0; busy[static_cast<std::size_t>(note)] > t && tries < 128; ++tries) note = note % 127 + 1;
        if (busy[static_cast<std::size_t>(note)] > t) continue;
        // A new start at exactly this time is allowed, because the release sorts before it.
        busy[static_cast<std::size_t>(note)] = t + length;
        evs.push_back({{t, Byte(0x90 + ch), Byte(note), Byte(velocityOf(rng))}, 2});
        // Half the releases are velocity-0 note-ons, as many files write them.
        if (rng() % 2) evs.push_back({{t + length, Byte(0x80 + ch), Byte(note), 64}, 0});
        else evs.push_back({{t + length, Byte(0x90 + ch), Byte(note), 0}, 0});
    }
    const int controllers[] = {7, 10, 91, 93, 1, 74, 71, 11};
    for (int t = 0; t < shape.lengthMs; t += 250)
        evs.push_back({{t, Byte(0xB0 + channelOf(rng)), Byte(controllers[rng() % 8]), Byte(rng() % 128)}, 1});
    for (int t = 0; t < shape.lengthMs; t += 2000) {
        const int ch = channelOf(rng);
        if (rng() % 3 == 0) {
            evs.push_back({{t, Byte(0xB0 + ch), 0, Byte(rng() % 3)}, 1});
            evs.push_back({{t, Byte(0xB0 + ch), 32, 0}, 1});
        }
        evs.push_back({{t, Byte(0xC0 + ch), Byte(rng() % 128), 0}, 1});
    }
    // The sort must be stable: bank selects share the time and rank of their program change and
    // have to stay ahead of it.
    std::stable_sort(evs.begin(), evs.end(), [](const Ordered& a, const Ordered& b) {
        return std::tie(a.e.ms, a.order) < std::tie(b.e.ms, b.order);
    });
    std::vector<DenseSongEvent> out;
    out.reserve(evs.size() + 1);
    for (const Ordered& o : evs) out.push_back(o.e);
    // A controller after the last release closes the song, so the player's
    // own silencing at the end stands apart from the song's releases.
    out.push_back({(out.empty() ? 0 : out.back().ms) + 10, 0xB0, 11, 100});
    return out;
}

std::string DenseSongSmf(std::uint32_t seed, const DenseSongShape& shape) {
    std::vector<platform::SmfWriteEvent> track;
    // 120 BPM: a quarter of 500 ms holds 480 ticks.
    track.push_back({0, 0xFF, 0x51, 0, std::string("\x07\xA1\x20", 3)});
    // 480 ticks in 500 ms make 0.96 ticks a millisecond, so 250 ms becomes tick 240.
    for (const DenseSongEvent& e : DenseSong(seed, shape))
        track.push_back({std::llround(e.ms * 0.96), e.status, e.d1, e.d2, {}});
    return platform::WriteSmf(480, {track});
}

}  // namespace zv::tools
