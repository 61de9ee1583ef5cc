// A fuzzed event table played on the manual clock, mixed with seeks,
// rewinds, fast forwards, transpositions and mutes. Input: a count byte,
// that many 6-byte events (time step, status, data 1, data 2, two bytes of
// SysEx or text), then the operation script.

#include "tests/fuzz/fuzz_sequencer_playback.h"

#include "song/song_load.h"
#include "song/song_model.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static zv::fuzzseq::Rig rig;
    zv::SongModel& song = rig.app->song;
    zv::ClearSongEvents(song);
    if (size < 1) return 0;
    const std::size_t count = data[0];
    std::size_t pos = 1;
    std::int32_t t = 0;
    int k = 0;
    for (std::size_t e = 0; e < count && pos + 6 <= size; ++e, pos += 6) {
        const std::uint8_t* d = data + pos;
        t += d[0] * 7;
        ++k;
        song.EvTime[static_cast<std::size_t>(k)] = t;
        song.EvStatus[static_cast<std::size_t>(k)] = d[1];
        song.EvData1[static_cast<std::size_t>(k)] = d[2];
        song.EvData2[static_cast<std::size_t>(k)] = d[3];
        // SysEx and meta events carry a short text of their own.
        if (d[1] == 0xF0 || d[1] == 0xFF)
            song.EvText.Set(k, std::string(1, static_cast<char>(d[4])) + static_cast<char>(d[5]));
    }
    song.EvCount = k;
    song.TempoCount = 1;
    song.TempoBpm[0] = 120;
    song.TempoMsPerQuarter[0] = 500.0;
    song.BeatsPerBar = 4;
    song.BeatUnitNote = 4;
    song.BeatUnit = 1.0;
    zv::fuzzseq::PlayScript(rig, data + pos, size - pos);
    return 0;
}
