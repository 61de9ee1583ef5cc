// Which editor each grid cell opens: every column against every type code.

#include "database/editor_choice.h"

#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace zv::db::editor_choice_test {
namespace {

// The lower-case "mid" at the end repeats a code in another spelling, so the table also proves
// that case does not matter. With columns 0 to 18 these 19 entries make 361 combinations.
const std::vector<std::string> kTypes = {"MID", "KAR", "MGV", "MP3", "WAV", "CDG", "AVI", "MPG", "FLV", "MP4",
                                         "WMV", "TXT", "RTF", "JPG", "BMP", "GIF", "AGV", "YTB", "mid"};

// The expected editor, written out from the column table (not from the code).
CellEditor Expected(int col, const std::string& typeAsStored) {
    // Only the case is folded here, not the blanks around a code, so a padded entry in kTypes
    // would get the wrong expectation. The cast to unsigned char is needed because toupper is
    // undefined for negative values.
    std::string t = typeAsStored;
    for (char& c : t) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const bool midi = t == "MID" || t == "KAR" || t == "MGV";
    // MGV counts as midi for columns 9 to 11 and still stands in this set: it gets Mute and Slider
    // there but no media picker in column 14.
    static const std::set<std::string> noMedia = {"CDG", "AVI", "MPG", "FLV", "MP4", "WMV", "JPG", "BMP", "AGV", "MGV"};
    static const std::set<std::string> textFile = {"MP3", "WAV", "MID", "KAR", "MGV", "AGV"};
    switch (col) {
    case 2: return CellEditor::List;
    case 3: case 4: case 5: return CellEditor::Text;
    case 6: return CellEditor::PathReplace;
    case 8: return CellEditor::YesNo;
    case 9: return midi ? CellEditor::None : CellEditor::Text;
    case 10: return midi ? CellEditor::Mute : CellEditor::None;
    case 11: return midi || t == "MP3" || t == "WAV" ? CellEditor::Slider : CellEditor::None;
    case 12: case 13: return CellEditor::Slider;
    case 14: return noMedia.count(t) ? CellEditor::None : CellEditor::MediaPicker;
    case 15: return textFile.count(t) ? CellEditor::TextPicker : CellEditor::None;
    case 16: return CellEditor::Text;
    case 17: return CellEditor::Key;
    default: return CellEditor::None;  // 0 marker, 1 ID, 7 Type, 18
    }
}

TEST(EditorChoice, MatchesTheColumnTableForEveryType) {
    for (int col = 0; col <= 18; ++col)
        for (const auto& t : kTypes) {
            // Row 3 and a width of 1000 keep the header and hidden-column rules out of play, so
            // the column and type alone decide.
            const EditorChoice c = ChooseEditor(3, col, 1000, t, "120");
            EXPECT_EQ(c.editor, Expected(col, t)) << "column " << col << " type " << t;
            // Column 9 is numeric only where it opens at all: for the midi types its editor is
            // None, and the flag has to stay false.
            EXPECT_EQ(c.number, (col == 9 || col == 16) && c.editor == CellEditor::Text) << col << " " << t;
            EXPECT_EQ(c.previewAfter, (col >= 3 && col <= 5) || (col == 9 && c.editor != CellEditor::None))
                << col << " " << t;
        }
}

// The arguments are row, column, column width, type and tempo. Row 0 or a width of zero or less
// opens nothing, whatever the column would offer.
TEST(EditorChoice, HeaderMarkerAndHiddenColumnsOpenNothing) {
    EXPECT_EQ(ChooseEditor(0, 3, 1000, "MID", "").editor, CellEditor::None);   // header row
    EXPECT_EQ(ChooseEditor(2, 3, 0, "MID", "").editor, CellEditor::None);      // hidden column
    EXPECT_EQ(ChooseEditor(2, 3, -15, "MID", "").editor, CellEditor::None);
    EXPECT_EQ(ChooseEditor(2, 3, 15, "MID", "").editor, CellEditor::Text);     // one pixel wide is shown
    EXPECT_EQ(ChooseEditor(2, 12, 1000, " kar ", "").editor, CellEditor::Slider);
    EXPECT_EQ(ChooseEditor(2, 10, 1000, " kar ", "").editor, CellEditor::Mute);  // trimmed, upper-cased
    EXPECT_EQ(ChooseEditor(2, 10, 1000, "", "").editor, CellEditor::None);
}

TEST(EditorChoice, SliderSettingsFollowTheRowAndItsOwnTempo) {
    struct Case {
        int col;
        const char* type;
        const char* tempo;
        SliderSettings expected;
    };
    const std::vector<Case> cases = {
        {11, "KAR", "120", {60, 240, 120, "Tempo"}},
        {11, "MID", "125", {62, 250, 125, "Tempo"}},
        {11, "MGV", "127", {64, 254, 127, "Tempo"}},
        {11, "KAR", "120.5", {60, 241, 120, "Tempo"}},
        {11, "KAR", "", {60, 240, 120, "Tempo"}},       // no own tempo: 120
        {11, "KAR", "fast", {60, 240, 120, "Tempo"}},
        {11, "KAR", "0", {60, 240, 120, "Tempo"}},
        {11, "KAR", "-40", {60, 240, 120, "Tempo"}},
        {11, "MP3", "133", {50, 180, 100, "Tempo %"}},
        {11, "WAV", "", {50, 180, 100, "Tempo %"}},
        {12, "AVI", "", {-12, 12, 0, "Transpose"}},
        {13, "YTB", "", {1, 100, 100, "Volume"}},
    };
    for (const auto& c : cases) {
        const EditorChoice e = ChooseEditor(1, c.col, 1000, c.type, c.tempo);
        // Stops the test on another editor, since the slider settings compared next belong to the
        // Slider editor alone.
        ASSERT_EQ(e.editor, CellEditor::Slider) << c.col << " " << c.type;
        EXPECT_EQ(e.slider, c.expected) << c.col << " " << c.type << " tempo " << c.tempo;
    }
    // A huge own tempo saturates instead of overflowing.
    const SliderSettings huge = MidiTempoSlider("99999999999");
    // The text is already beyond an int before it is doubled, so the upper bound must stop at the
    // largest 32-bit value.
    EXPECT_EQ(huge.highest, 2147483647);
}

// The second argument is the default. An empty cell or one that rounds to zero yields it; other
// numbers pass as they are, including negative ones, which a transpose needs, and ones beyond the
// slider's ends.
TEST(EditorChoice, TheSliderShowsItsDefaultForEmptyAndZeroCells) {
    EXPECT_EQ(SliderStartValue("", 120), 120);
    EXPECT_EQ(SliderStartValue("0", 100), 100);
    EXPECT_EQ(SliderStartValue("0.4", 100), 100);  // rounds to 0
    EXPECT_EQ(SliderStartValue("132", 120), 132);
    EXPECT_EQ(SliderStartValue("500", 120), 500);   // outside the range: shown unchanged
    EXPECT_EQ(SliderStartValue("-3", 0), -3);
}

}  // namespace
}  // namespace zv::db::editor_choice_test
