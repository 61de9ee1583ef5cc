// The preview panel's decisions: the fields a row fills, the picture step,
// the validation of the five edited fields, Play's loader and the jumps of
// fast-forward and rewind.

#include "database/preview.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace zv::db::preview_test {
namespace {

using Kind = PreviewEdit::Kind;

// The start texts are checked as an ordered list of nine, so swapping two fields in
// PreviewStartTexts fails here even when each text is right.
TEST(PreviewFill, StartTextsAndARowInTheOrderTheFieldsFill) {
    const auto start = PreviewStartTexts();
    std::vector<std::string> texts;
    for (const auto& [f, t] : start) texts.push_back(t);
    EXPECT_EQ(texts, (std::vector<std::string>{"0", "No song", "?", "+0", "120", "120", "", "100", ""}));

    // Eighteen slots let grid columns 1 to 17 be used as indexes directly, with slot 0 left empty.
    // Each cell holds its own column number, so an expected "c12" says that the text was taken
    // from column 12.
    std::array<std::string, 18> cells;
    for (int c = 1; c <= 17; ++c) cells[static_cast<size_t>(c)] = "c" + std::to_string(c);
    const auto row = PreviewRowTexts(cells);
    // The vectors compare element by element, so the order of filling counts as well as the source
    // column: Tone, from column 12, comes before Tempo, from column 11, and TempoOr has a column
    // of its own, 9.
    const std::vector<std::pair<PreviewField, std::string>> expected = {
        {PreviewField::ID, "c1"},   {PreviewField::Title, "c3"},   {PreviewField::Info, "c7"},
        {PreviewField::Tone, "c12"}, {PreviewField::Tempo, "c11"}, {PreviewField::TempoOr, "c9"},
        {PreviewField::CH, "c10"},  {PreviewField::Vol, "c13"},    {PreviewField::Perc, "c6"}};
    EXPECT_EQ(row, expected);
}

// The step is chosen from the path text alone, since none of these files exists. The mixed-case
// endings, such as "x.MPG" and "k.Kar", must be recognised just like the lower-case ones.
TEST(PreviewFill, APictureIsKeptForMediaFilesClearedForNothingAndLoadedOtherwise) {
    for (const char* m : {"/a/b.mp3", "x.MPG", "c:\\v\\clip.avi", "y.flv", "z.mp4", "w.wmv", "s.wav", "t.mid", "k.Kar"})
        EXPECT_EQ(PreviewPictureStep(m), PictureStep::Keep) << m;
    EXPECT_EQ(PreviewPictureStep(""), PictureStep::Clear);
    // Load is what remains when a path is neither empty nor a media file. It is no promise that
    // the path names a picture: "x.txt" gets it too, and so does "ab", which is too short to hold
    // an extension.
    for (const char* m : {"/p/a.jpg", "C:\\pics\\a.jpg", "x.txt", "ab"})
        EXPECT_EQ(PreviewPictureStep(m), PictureStep::Load) << m;
}

// Every case runs against the same previous text, "old". A refused edit must hand that text back
// with column 0, while an accepted one carries its grid column and the text to store, which may
// differ from what was typed: " 10, 2,2" becomes "2,10".
TEST(PreviewEdits, EachFieldIsCheckedAndWrittenAsThePanelSays) {
    struct Case {
        EditableField field;
        const char* text;
        const char* type;
        const char* tempoOr;
        Kind kind;
        int column;
        const char* written;
    };
    // The numbers sit on both sides of the limits. Volume takes 1 and 100 but not 0 or 101; for a
    // tempoOr of 120, or an empty one, Tempo takes 60 and 240 but not 59 or 241. "abc" as a Tone
    // reads as 0, which is in range and so is written. The type matters as well: an MP3 row takes
    // a Tone but refuses Tempo and CH.
    const std::vector<Case> cases = {
        {EditableField::Tone, "-6", "KAR", "120", Kind::Write, 12, "-6"},
        {EditableField::Tone, "5", "MP3", "", Kind::Write, 12, "5"},
        {EditableField::Tone, "abc", "KAR", "120", Kind::Write, 12, "0"},
        {EditableField::Tone, "7", "KAR", "120", Kind::Refused, 0, "old"},
        {EditableField::Tone, "-7", "KAR", "120", Kind::Refused, 0, "old"},
        {EditableField::Vol, "1", "KAR", "120", Kind::Write, 13, "1"},
        {EditableField::Vol, "100", "KAR", "120", Kind::Write, 13, "100"},
        {EditableField::Vol, "0", "KAR", "120", Kind::Refused, 0, "old"},
        {EditableField::Vol, "101", "KAR", "120", Kind::Refused, 0, "old"},
        {EditableField::Vol, "99999999999999", "KAR", "120", Kind::Refused, 0, "old"},
        {EditableField::Tempo, "60", "KAR", "120", Kind::Write, 11, "60"},
        {EditableField::Tempo, "240", "MID", "120", Kind::Write, 11, "240"},
        {EditableField::Tempo, "59", "KAR", "120", Kind::Refused, 0, "old"},
        {EditableField::Tempo, "241", "KAR", "120", Kind::Refused, 0, "old"},
        {EditableField::Tempo, "60", "KAR", "", Kind::Write, 11, "60"},    // no own tempo: that of 120
        {EditableField::Tempo, "241", "KAR", "", Kind::Refused, 0, "old"},
        {EditableField::Tempo, "0", "KAR", "0", Kind::Refused, 0, "old"},  // never a stalling 0
        {EditableField::Tempo, "120", "MP3", "120", Kind::Refused, 0, "old"},
        {EditableField::Tempo, "120", "MGV", "120", Kind::Refused, 0, "old"},
        {EditableField::Tempo, "120", "kar", "120", Kind::Write, 11, "120"},
        {EditableField::CH, "2,10", "KAR", "", Kind::Write, 10, "2,10"},
        {EditableField::CH, " 10, 2,2", "MID", "", Kind::Write, 10, "2,10"},
        {EditableField::CH, "", "KAR", "", Kind::Write, 10, ""},
        {EditableField::CH, "0,3", "KAR", "", Kind::Refused, 0, "old"},
        {EditableField::CH, "17", "KAR", "", Kind::Refused, 0, "old"},
        {EditableField::CH, "3' x", "KAR", "", Kind::Refused, 0, "old"},
        {EditableField::CH, "2;3", "KAR", "", Kind::Refused, 0, "old"},
        {EditableField::CH, "2,10", "MP3", "", Kind::Refused, 0, "old"},
        {EditableField::Title, "Rock 'n' Roll", "MP3", "", Kind::Write, 3, "Rock 'n' Roll"},
        {EditableField::Title, "", "MP3", "", Kind::Write, 3, ""},
        {EditableField::Vol, "old", "KAR", "120", Kind::Unchanged, 0, ""},  // unchanged text writes nothing
    };
    for (const auto& c : cases) {
        // The last case types "old" over "old" in the volume field. That text holds no number and
        // would not pass as a volume, so getting Unchanged shows that the comparison with the
        // previous text comes before the range check.
        const PreviewEdit e = ValidatePreviewEdit(c.field, c.text, "old", c.type, c.tempoOr);
        EXPECT_EQ(e.kind, c.kind) << c.text << " on " << c.type;
        // For an unchanged edit the table's column and text are mere fillers, so only the kind is
        // compared.
        if (c.kind == Kind::Unchanged) continue;
        EXPECT_EQ(e.gridColumn, c.column) << c.text;
        EXPECT_EQ(e.text, c.written) << c.text;
    }
}

TEST(PreviewPlay, TheLoaderFollowsTheTypeAndShortPathsPlayNothing) {
    // Four characters are too few even with a playable type, so the length is judged before the
    // type. From there on the type decides and its case is ignored.
    EXPECT_EQ(PreviewPlayRoute("a.kr", "KAR"), PlayRoute::Nothing);
    EXPECT_EQ(PreviewPlayRoute("/a.kar", "KAR"), PlayRoute::Midi);
    EXPECT_EQ(PreviewPlayRoute("/a.mid", "mid"), PlayRoute::Midi);
    EXPECT_EQ(PreviewPlayRoute("/a.mgv", "MGV"), PlayRoute::Midi);  // a groove plays as MIDI
    // This text has no folder and no extension, yet it gets a loader: the route comes from the
    // type, not from the ending of the path.
    EXPECT_EQ(PreviewPlayRoute("abcdef", "YTB"), PlayRoute::Youtube);
    EXPECT_EQ(PreviewPlayRoute("/a.mp3", "MP3"), PlayRoute::Audio);
    EXPECT_EQ(PreviewPlayRoute("/a.cdg", "CDG"), PlayRoute::Audio);
    // The length must be counted in characters. Counted in bytes, this text would be 8 long, more
    // than the 6 of "abcdef", and would be sent to the audio loader.
    EXPECT_EQ(PreviewPlayRoute("àèìò", "MP3"), PlayRoute::Nothing);  // four characters, eight bytes
}

// The second argument is the length of one beat, and a jump is four of them: 1000 + 4 * 480 =
// 2920. Going back from 1000 would give -920, which is held at 0, and going forward from
// 2147483000 stops at the largest 32-bit value instead of wrapping to a negative position.
TEST(PreviewPlay, ForwardAndRewindJumpFourBeats) {
    EXPECT_EQ(ForwardTarget(1000, 480), 2920);
    EXPECT_EQ(RewindTarget(1000, 480), 0);
    EXPECT_EQ(RewindTarget(3000, 480), 1080);
    // Two halves are needed to pin the rounding down: 4 * 96.125 = 384.5 must go down and 4 *
    // 96.375 = 385.5 must go up. Cutting off the fraction would fail the second, and rounding
    // halves upwards would fail the first.
    EXPECT_EQ(ForwardTarget(0, 96.125), 384);  // 384.5 rounds to even
    EXPECT_EQ(ForwardTarget(0, 96.375), 386);  // 385.5 rounds to even
    EXPECT_EQ(ForwardTarget(2147483000, 480), 2147483647);
}

}  // namespace
}  // namespace zv::db::preview_test
