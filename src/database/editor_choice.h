#pragma once
// Which in-grid editor a cell of the database grid opens, from its column,
// the row's type code and the column's width, with the slider editor's
// range, default and caption. One table, so the window, the tests and the
// fuzz target read the same decision.

#include <string>
#include <string_view>

namespace zv::db {

// The type code as every type test of the window compares it: blanks
// trimmed, upper-cased (ASCII), so a "mid" row acts as "MID".
std::string NormalType(std::string_view typeCode);

enum class CellEditor {
    None,
    Text,         // TextFlex; Number set for Tempo and Ordine
    List,         // ListCombo (Songlist)
    YesNo,        // YNCombo (Karaoke)
    Key,          // KeyCombo (Extra1)
    Slider,       // FrameEdit (TempoP, Transpose, Volume)
    Mute,         // FrameMute (ChOff)
    PathReplace,  // the path-replace frame of the batch tools (File)
    MediaPicker,  // PickMediaFile (Media)
    TextPicker,   // PickTextFile (TextFile)
};

struct SliderSettings {
    int lowest = 0;
    int highest = 0;
    int defaultValue = 0;  // SliderDefault
    std::string caption;   // GeneralDesk
    bool operator==(const SliderSettings&) const = default;
};

struct EditorChoice {
    CellEditor editor = CellEditor::None;
    bool number = false;       // the text is made a number when written
    bool previewAfter = false; // ShowSongInPreview follows the opening
    SliderSettings slider;     // for CellEditor::Slider
};

// row and col are the grid's (row 0 the header, column 0 the marker);
// widthTwips the column's width (0 when hidden); typeCode the row's column
// 7 text; tempoCell its column 9 text (the song's own tempo B).
EditorChoice ChooseEditor(int row, int col, double widthTwips, std::string_view typeCode,
                          std::string_view tempoCell);

// The own tempo a MIDI tempo slider and the preview's tempo check work
// from: the cell's number, or 120 when it is missing, not a number or not
// above 0.
double BaseTempo(std::string_view tempoCell);

// The MIDI tempo slider for own tempo B: (whole(int(B) / 2), whole(B x 2),
// whole(B)), "Tempo".
SliderSettings MidiTempoSlider(std::string_view tempoCell);

// EditNumeric's first text: the cell as a 16-bit whole number, or the
// default when that reads 0.
int SliderStartValue(std::string_view cellText, int sliderDefault);

}  // namespace zv::db
