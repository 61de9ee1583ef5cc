/*
 * Chooses which in-grid editor a cell gets and, for slider cells, its range. ChooseEditor rejects
 * cells that cannot be edited, normalises the row's type code and then decides by column. For
 * tempo cells of MIDI types it derives the range from the cell through MidiTempoSlider and
 * BaseTempo. SliderStartValue is a separate step that turns a cell's text into the slider's first
 * position.
 */
#include "database/editor_choice.h"

#include "core/rounding.h"
#include "database/number_readers.h"

#include <cmath>
#include <cstdint>

namespace zv::db {

namespace {

// The comparison is exact, so the text must already have gone through NormalType.
bool OneOf(const std::string& t, std::initializer_list<const char*> codes) {
    for (const char* c : codes)
        if (t == c) return true;
    return false;
}

bool IsMidiCode(const std::string& t) { return OneOf(t, {"MID", "KAR", "MGV"}); }

}  // namespace

// Only ASCII blanks and letters are handled, so the result does not depend on the locale: " mp3 "
// gives "MP3", and other bytes pass unchanged.
std::string NormalType(std::string_view typeCode) {
    std::size_t b = 0, e = typeCode.size();
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (b < e && blank(typeCode[b])) ++b;
    while (e > b && blank(typeCode[e - 1])) --e;
    std::string t(typeCode.substr(b, e - b));
    for (char& c : t)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return t;
}

double BaseTempo(std::string_view tempoCell) {
    const NumberRead r = ReadLeadingNumber(tempoCell, false);
    // The negated test also catches NaN, which a plain "<= 0" would let through, so the slider
    // maths gets a positive number.
    if (r.kind != NumberRead::Kind::Number || !(r.value > 0.0)) return 120.0;
    return r.value;
}

SliderSettings MidiTempoSlider(std::string_view tempoCell) {
    const double b = BaseTempo(tempoCell);
    SliderSettings s;
    // The fraction is dropped before halving, and ties round to even. A tempo of 125.7 gives 125 /
    // 2 = 62.5, so 62 at the bottom, 251 at the top and 126 as the default.
    s.lowest = roundHalfEvenTo<std::int32_t>(std::trunc(b) / 2.0);
    s.highest = roundHalfEvenTo<std::int32_t>(b * 2.0);
    s.defaultValue = roundHalfEvenTo<std::int32_t>(b);
    s.caption = "Tempo";
    return s;
}

int SliderStartValue(std::string_view cellText, int sliderDefault) {
    const int v = SliderCellValue(cellText);
    // Zero counts as no value, so a cell that reads as 0 starts at the default. For Transpose that
    // default is 0 anyway.
    return v == 0 ? sliderDefault : v;
}

EditorChoice ChooseEditor(int row, int col, double widthTwips, std::string_view typeCode,
                          std::string_view tempoCell) {
    EditorChoice c;
    // Returns the default choice for the header row, columns outside 1 to 17 and hidden columns,
    // whose width is 0.
    if (row <= 0 || col <= 0 || col > 17 || !(widthTwips > 0)) return c;
    const std::string t = NormalType(typeCode);
    switch (col) {
    case 2:
        c.editor = CellEditor::List;
        break;
    case 3:
    case 4:
    case 5:
        c.editor = CellEditor::Text;
        c.previewAfter = true;
        break;
    case 6:
        c.editor = CellEditor::PathReplace;
        break;
    case 8:
        c.editor = CellEditor::YesNo;
        break;
    case 9:
        // MIDI types leave with no editor here; the next two columns treat them the other way
        // round.
        if (IsMidiCode(t)) break;
        c.editor = CellEditor::Text;
        c.number = true;
        c.previewAfter = true;
        break;
    case 10:
        if (IsMidiCode(t)) c.editor = CellEditor::Mute;
        break;
    case 11:
        if (IsMidiCode(t)) {
            c.editor = CellEditor::Slider;
            c.slider = MidiTempoSlider(tempoCell);
        } else if (OneOf(t, {"MP3", "WAV"})) {
            c.editor = CellEditor::Slider;
            // Audio files get a fixed percentage range, so tempoCell plays no part; other types
            // get no tempo editor.
            c.slider = {50, 180, 100, "Tempo %"};
        }
        break;
    case 12:
        c.editor = CellEditor::Slider;
        c.slider = {-12, 12, 0, "Transpose"};
        break;
    case 13:
        c.editor = CellEditor::Slider;
        c.slider = {1, 100, 100, "Volume"};
        break;
    case 14:
        // This list excludes, whereas the one for column 15 admits: an unknown or empty type gets
        // the media picker but no text picker.
        if (!OneOf(t, {"CDG", "AVI", "MPG", "FLV", "MP4", "WMV", "JPG", "BMP", "AGV", "MGV"}))
            c.editor = CellEditor::MediaPicker;
        break;
    case 15:
        if (OneOf(t, {"MP3", "WAV", "MID", "KAR", "MGV", "AGV"})) c.editor = CellEditor::TextPicker;
        break;
    case 16:
        c.editor = CellEditor::Text;
        c.number = true;
        break;
    case 17:
        c.editor = CellEditor::Key;
        break;
    default:  // 1 ID, 7 Type
        break;
    }
    return c;
}

}  // namespace zv::db
