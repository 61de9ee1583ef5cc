// Bytes through the MIDI-file reader, the whole load pipeline in memory, the
// writer, and the reader again: nothing may crash, and what the writer makes
// must read back with the same channel messages.

#include "core/app.h"
#include "platform/midifile/midi_file.h"
#include "song/song_load.h"
#include "song/song_model.h"
#include "song/song_save.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

std::vector<uint32_t> ChannelMessages(const zv::SongModel& s) {
    std::vector<uint32_t> v;
    for (int i = 1; i <= s.EvCount; ++i)
        if (s.EvStatus[i] >= 0x80 && s.EvStatus[i] < 0xF0)
            v.push_back(uint32_t(s.EvStatus[i]) << 16 | uint32_t(s.EvData1[i]) << 8 | s.EvData2[i]);
    return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static auto app = std::make_unique<zv::App>();
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    zv::LoadReport report;
    zv::ClearSongEvents(app->song);
    if (!zv::LoadSongFromBytes(app->song, bytes, {}, report)) return 0;
    zv::BuildBeatTable(app->song);
    zv::FirstNoteTick(app->song);
    std::string written;
    if (!zv::BuildSongMidiBytes(*app, zv::SaveSongArgs::Identity(), written)) return 0;
    auto again = std::make_unique<zv::SongModel>();
    zv::LoadReport r2;
    if (!zv::LoadSongFromBytes(*again, written, {}, r2)) std::abort();
    if (ChannelMessages(*again) != ChannelMessages(app->song)) std::abort();
    return 0;
}
