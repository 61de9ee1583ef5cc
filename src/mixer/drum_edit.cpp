/*
 * Turns the eight edit rows into the sequencer's note and level maps for channel 10, and draws the
 * song's drum notes from those maps. The row functions change DrumEdits first and then go through
 * SetDrumMaps, the one place here that writes the maps. Some start from the identity, which drops
 * older edits, while others lay the rows over what is there. DrumPageTick keeps SongDrumNoteUsed
 * current, and both ResetDrumRows and DrumViewItems depend on it.
 */
#include "mixer/drum_edit.h"
#include "mixer/mixer_state.h"

#include "core/app.h"
#include "mixer/channel_panel_state.h"
#include "sequencer/sequencer.h"
#include "sequencer/sequencer_state.h"
#include "song/song_model.h"
#include "songsettings/channel_defaults.h"
#include "songsettings/songsettings_state.h"

#include <algorithm>
#include <array>

namespace zv {

namespace {

using Edits = std::array<DrumEditEntry, 13>;

// DrumEdits has 13 entries, but only 1..8 are rows of the page.
bool ValidRow(int row) { return row >= 1 && row <= 8; }

// The maps become `identity first` (or as they stand) with rows 1..8 on
// top. A note whose mapping moves releases channel 10 first.
void SetDrumMaps(App& app, bool identityFirst, bool applyRows) {
    SequencerState& s = app.seq;
    std::array<std::uint8_t, 128> map{}, level{};
    // Held from reading the old maps to storing the new ones, so no other holder of the mutex can
    // change them in between.
    PlaybackLock hold(s);
    for (std::size_t n = 0; n < 128; ++n) {
        // Without the identity, a note no row names any more keeps its earlier mapping and level.
        map[n] = identityFirst ? static_cast<std::uint8_t>(n) : s.DrumNoteMap[n].load();
        level[n] = identityFirst ? 100 : s.DrumNoteLevel[n].load();
    }
    if (applyRows) {
        const Edits& e = app.songset.DrumEdits;
        for (std::size_t i = 1; i <= 8; ++i) {
            // Both are bytes and can exceed 127, which would index past the 128 entries. When two
            // rows name the same note, the later row wins.
            if (e[i].Note > 127 || e[i].Replacement > 127) continue;
            map[e[i].Note] = e[i].Replacement;
            level[e[i].Note] = static_cast<std::uint8_t>(std::clamp<int>(e[i].Level, 1, 200));
        }
    }
    // Only the mapping is compared, so a pure level change leaves sounding notes alone.
    bool moved = false;
    for (std::size_t n = 0; n < 128 && !moved; ++n) moved = s.DrumNoteMap[n].load() != map[n];
    if (moved) ReleaseChannelNotes(s, 10);
    for (std::size_t n = 0; n < 128; ++n) {
        s.DrumNoteMap[n] = map[n];
        s.DrumNoteLevel[n] = level[n];
    }
}

}  // namespace

void ApplyDrumRows(App& app) { SetDrumMaps(app, false, true); }

void ApplyDrumRowsIfShown(App& app, PanelPage front) {
    if (front == PanelPage::DrumEditing) ApplyDrumRows(app);
}

void ChooseDrumSource(App& app, ChannelPanelState& panel, int note, PanelPage front) {
    if (note < 0 || note > 127 || !ValidRow(panel.DrumPickRow)) return;
    Edits& e = app.songset.DrumEdits;
    const auto n = static_cast<std::uint8_t>(note);
    e[static_cast<std::size_t>(panel.DrumPickRow)] = {n, n, 100};
    // With row 3 picking note 38, a row 5 already on 38 becomes (0, 0, 100). Otherwise the later
    // row 5 would override the new choice.
    for (int i = 1; i <= 8; ++i)
        if (i != panel.DrumPickRow && e[static_cast<std::size_t>(i)].Note == n) e[static_cast<std::size_t>(i)] = {0, 0, 100};
    songset::BuildDrumNoteNames(app.songset);
    // The identity clears the mapping of the note this row held before. With another page in front
    // the rows are not laid on top, so the maps stay plain.
    SetDrumMaps(app, true, front == PanelPage::DrumEditing);
}

void ChooseDrumReplacement(App& app, int row, int note, PanelPage front) {
    if (!ValidRow(row) || note < 0 || note > 127) return;
    app.songset.DrumEdits[static_cast<std::size_t>(row)].Replacement = static_cast<std::uint8_t>(note);
    ApplyDrumRowsIfShown(app, front);
}

void SetDrumLevel(App& app, int row, int level) {
    if (!ValidRow(row)) return;
    app.songset.DrumEdits[static_cast<std::size_t>(row)].Level = static_cast<std::uint8_t>(std::clamp(level, 1, 200));
    ApplyDrumRows(app);
}

void PreviewDrumNote(App& app, int row, bool replacement) {
    if (!ValidRow(row)) return;
    const DrumEditEntry& e = app.songset.DrumEdits[static_cast<std::size_t>(row)];
    const int note = replacement ? e.Replacement : e.Note;
    if (note > 127) return;
    // The percentage serves directly as the velocity: 100 plays at 100, while 150 is capped at
    // 127.
    const int velocity = std::min<int>(e.Level, 127);
    SendMidiShort(app.seq, 0x99, note, velocity);
    // A note-on with velocity 0 is MIDI's note-off.
    SendMidiShort(app.seq, 0x99, note, 0);
}

void ResetDrumRows(App& app, ChannelPanelState& panel) {
    Edits& e = app.songset.DrumEdits;
    int row = 1;
    // Note 0 is never listed. A song using 36, 38 and 42 fills rows 1 to 3, and with more than
    // eight notes the highest ones get no row.
    for (int n = 1; n <= 127 && row <= 8; ++n)
        if (panel.SongDrumNoteUsed[static_cast<std::size_t>(n)]) {
            const auto b = static_cast<std::uint8_t>(n);
            e[static_cast<std::size_t>(row++)] = {b, b, 100};
        }
    for (; row <= 8; ++row) e[static_cast<std::size_t>(row)] = {1, 1, 100};
    // Each row maps its note to itself at 100, so the maps end as the plain identity.
    SetDrumMaps(app, true, true);
}

void ScanSongDrumNotes(App& app, ChannelPanelState& panel) {
    const SongModel& song = app.song;
    panel.SongDrumNoteUsed.fill(false);
    const int last = std::min<int>(song.EvCount, kEvLastSlot);
    for (int i = 1; i <= last; ++i) {
        const auto k = static_cast<std::size_t>(i);
        if (song.EvStatus[k] == 0x99 && song.EvData1[k] <= 127) panel.SongDrumNoteUsed[song.EvData1[k]] = true;
    }
    // Remembered so that DrumPageTick can tell when another song has been loaded.
    panel.DrumScanLoadCount = song.SongLoadCount.load();
}

bool DrumPageTick(App& app, ChannelPanelState& panel, PanelPage front) {
    // Set before the early return, so the flag also drops when the sound editor is left for the
    // channel page.
    app.mixer.SoundEditorOpen = front == PanelPage::SoundEditor;
    if (front != PanelPage::DrumEditing) return false;
    // While a load is running, each tick scans again, because the event table may still be
    // filling.
    if (app.song.IsLoadingSong == -1 || app.song.SongLoadCount.load() != panel.DrumScanLoadCount)
        ScanSongDrumNotes(app, panel);
    return true;
}

std::vector<DrumViewItem> DrumViewItems(App& app, const ChannelPanelState& panel) {
    SequencerState& s = app.seq;
    std::vector<DrumViewItem> items;
    int x = 2, y = 0;
    for (std::size_t n = 0; n < 128; ++n) {
        // Lines sit 11 pixels apart, at y = 0 to 77. The ninth would land on 88, so it starts the
        // next column.
        if (y > 79) {
            y = 0;
            x += kDrumViewColumnWidth;
        }
        std::uint32_t rgb;
        // Hits are consumed before the filter below, so a note outside the song does not keep an
        // old hit and flash later.
        if (s.DrumNoteHit[n].load() == 255) {
            s.DrumNoteHit[n] = 0;
            rgb = 0xFFFFFF;
        } else {
            rgb = s.DrumNoteMap[n].load() == n ? 0xFF0000 : 0xFFFF00;
        }
        // Skipped notes take no line, which keeps the list without gaps.
        if (!panel.SongDrumNoteUsed[n]) continue;
        const std::uint8_t to = s.DrumNoteMap[n].load();
        if (to > 127) continue;
        items.push_back({x, y, rgb, app.songset.DrumNoteNames[to]});
        y += 11;
    }
    return items;
}

int DrumViewContentWidth(const std::vector<DrumViewItem>& items) {
    int width = kDrumViewWidth;
    // Four columns end at 362 + 114 = 476, the window's width. A fifth starts at 482 and needs
    // 596.
    for (const DrumViewItem& it : items) width = std::max(width, it.x + kDrumViewNameWidth);
    return width;
}

}  // namespace zv
