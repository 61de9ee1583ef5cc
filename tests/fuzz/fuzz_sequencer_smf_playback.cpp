// Bytes through the song model's loader, then played on the manual clock
// with the same operation script as the event-table target: the first two
// input bytes give the script's length (from the end of the input).

#include "tests/fuzz/fuzz_sequencer_playback.h"

#include "song/song_load.h"
#include "song/song_model.h"

#include <algorithm>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static zv::fuzzseq::Rig rig;
    if (size < 2) return 0;
    const std::size_t script = std::min<std::size_t>(size - 2, data[0] | (data[1] << 8));
    const std::string_view bytes(reinterpret_cast<const char*>(data + 2), size - 2 - script);
    zv::SongModel& song = rig.app->song;
    zv::ClearSongEvents(song);
    zv::LoadReport report;
    if (!zv::LoadSongFromBytes(song, bytes, {}, report)) return 0;
    zv::fuzzseq::PlayScript(rig, data + size - script, script);
    return 0;
}
