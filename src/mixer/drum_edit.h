#pragma once
// The drum editing page: eight rows that replace a drum note of channel 10
// by another and scale its loudness, applied to the sequencer's drum maps
// while the song plays, and the view of the song's drum notes.
//
// Every change of the maps runs under the playback mutex, and a change that
// moves a note's mapping first releases channel 10's sounding notes: their
// note-off would otherwise go to the new number and leave the old one
// hanging.

#include <cstdint>
#include <string>
#include <vector>

namespace zv {

struct App;
struct ChannelPanelState;

// The page in front of the channel detail panel.
enum class PanelPage { ChannelManager = 1, DrumEditing = 2, SoundEditor = 3 };

// Rows 1..8 into the drum maps (no reset first).
void ApplyDrumRows(App& app);
// ApplyDrumEditsIfShown: the rows reach the maps only while the page is in
// front.
void ApplyDrumRowsIfShown(App& app, PanelPage front);
// The selector's choice of note n for row DrumPickRow: the row neutral on
// n, both maps back to identity, any other row on n made (0, 0, 100).
void ChooseDrumSource(App& app, ChannelPanelState& panel, int note, PanelPage front);
// A row's replacement note (0..127).
void ChooseDrumReplacement(App& app, int row, int note, PanelPage front);
// A row's level in per cent (bounded to 1..200); applied on any page.
void SetDrumLevel(App& app, int row, int level);
// PrWOld / PrWNew: the row's note, unmapped, on and at once off.
void PreviewDrumNote(App& app, int row, bool replacement);
// ResetNote: the rows from the song's drum notes, lowest first; left-over
// rows (1, 1, 100); the maps rebuilt from the identity.
void ResetDrumRows(App& app, ChannelPanelState& panel);
// The song's channel-10 note-ons into SongDrumNoteUsed.
void ScanSongDrumNotes(App& app, ChannelPanelState& panel);

// The 100 ms tick's engine part: SoundEditorOpen follows the front page; on
// the drum page the notes are rescanned when a load runs or ran since the
// last scan. Answers whether the drum page is in front (the sliders and
// the view then follow).
bool DrumPageTick(App& app, ChannelPanelState& panel, PanelPage front);

struct DrumViewItem {
    int x = 0, y = 0;
    std::uint32_t rgb = 0;  // 0xRRGGBB
    std::string name;
};
// What the view shows: the song's notes with the name of the sound each now
// plays, white when hit since the last drawing (the hit is consumed), yellow
// when mapped elsewhere, red otherwise.
std::vector<DrumViewItem> DrumViewItems(App& app, const ChannelPanelState& panel);

// The view's window on the page, in pixels, and the width of one column of
// names; eight names fill a column.
inline constexpr int kDrumViewWidth = 476;
inline constexpr int kDrumViewHeight = 88;
inline constexpr int kDrumViewColumnWidth = 120;
// A name's room in its column: the fourth column, at x = 362, ends at the
// window's right edge.
inline constexpr int kDrumViewNameWidth = 114;
// The width the names need: the window's own, or more when the song uses
// more notes than its four columns hold (a drum part can use all 128), so
// the view scrolls to the last column instead of drawing it off the page.
int DrumViewContentWidth(const std::vector<DrumViewItem>& items);

}  // namespace zv
