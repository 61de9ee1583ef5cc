#pragma once
// The colours of the loaded and the reserved song's titles and their two type
// badges, by kind of song, in the colours the song grid uses for the same
// kinds. The result is kept in PlaybackState::Labels; the main window draws it.

#include <string>

namespace zv {

struct App;

// What the four labels show. A colour of -1 is the label's own colour (not
// set yet). Colours are RGB numbers with red in the low byte.
struct SongTypeLabels {
    int TitleColor = -1;       // LabelTitle's text colour
    int NextTitleColor = -1;   // labelTitleNext's text colour
    std::string Badge0 = "-";  // LabelType(0) caption
    int Badge0Back = -1;
    int Badge0Fore = -1;
    std::string Badge1 = "-";  // LabelType(1) caption
    int Badge1Back = -1;
    int Badge1Fore = -1;
};

// Recolours the labels for the loaded song's path (empty: keep the loaded
// song's badge) and the reserved next song, then asks the main window to draw
// them. Every change of the loaded or the reserved song calls it afterwards.
void ShowSongTypeLabels(App& app, const std::string& path);

}  // namespace zv
