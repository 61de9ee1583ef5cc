// Fuzzes the drum page over stored drum edits: up to 64 arbitrary bytes are
// decoded as a DrumEdit cell by the store's decoder, then applied to the
// drum maps and drawn as the drum view. The maps must stay within notes
// 0..127 and levels 1..200, and the view must name only notes that exist,
// each inside the area the view scrolls over.

#include "core/app.h"
#include "mixer/channel_panel_state.h"
#include "mixer/drum_edit.h"
#include "sequencer/sequencer_state.h"
#include "songsettings/channel_defaults.h"
#include "songsettings/songs_cell_codec.h"
#include "songsettings/songsettings_state.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 64) size = 64;
    static zv::App app;
    zv::songset::BuildDrumNoteNames(app.songset);
    zv::songset::ResetDrumMapsLocked(app.seq);
    zv::songset::SetDefaultDrumEdit(app.songset.DrumEdits);
    zv::songset::Cell cell;
    cell.kind = zv::songset::Cell::Kind::Blob;
    cell.bytes.assign(reinterpret_cast<const char*>(data), size);
    zv::songset::DecodeDrumEdit(cell, app.songset.DrumEdits);
    zv::ApplyDrumRows(app);
    zv::ChannelPanelState panel;
    for (std::size_t i = 0; i < size; ++i) panel.SongDrumNoteUsed[data[i] & 0x7F] = true;
    const auto items = zv::DrumViewItems(app, panel);
    for (std::size_t n = 0; n < 128; ++n) {
        if (app.seq.DrumNoteMap[n] > 127) std::abort();
        const int level = app.seq.DrumNoteLevel[n];
        if (level < 1 || level > 200) std::abort();
    }
    // Every name lies inside what the view scrolls over, and no row below
    // its height.
    const int width = zv::DrumViewContentWidth(items);
    for (const auto& it : items)
        if (it.name.size() != 24 || it.x < 0 || it.x + zv::kDrumViewNameWidth > width || it.y < 0 ||
            it.y + 11 > zv::kDrumViewHeight)
            std::abort();
    return 0;
}
