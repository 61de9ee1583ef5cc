/*
 * Checks how the program's options survive a trip through their text file and what takes over when
 * that file is damaged, missing or cannot be written. A table ties each line number to a label, a
 * type, a range and one field of Settings; formatting and parsing both follow it, and the tests
 * walk it as well. Loading sits on top of parsing: it forces certain values, resets derived state,
 * repairs the file and runs hooks, while saving must leave the old file intact on failure. Most
 * tests put known values in memory or in the file, make one call, then compare the whole formatted
 * text, so a change in a single option shows up. The last tests cover the grid sizes computed from
 * those options.
 */
#include "core/app.h"
#include "core/core_state.h"
#include "core/line_record.h"
#include "core/lock_files.h"
#include "core/options.h"
#include "platform/atomic_file.h"
#include "platform/text_codec.h"
#include "tests/platform/temp_dir.h"
#include "tests/support/fake_services.h"

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <sys/resource.h>

namespace zv {
namespace {

using test::ReadFile;
using test::ScriptedMessageBox;
using test::TempDir;
using test::WriteFile;

// An App whose program folder is a fresh temporary folder, with a recording
// message box.
struct OptionsFixture : ::testing::Test {
    // Must stay the first member: file is built from it, and members are destroyed in reverse
    // order, so the folder outlives the app that writes into it.
    TempDir dir;
    App app;
    std::shared_ptr<ScriptedMessageBox> boxes = std::make_shared<ScriptedMessageBox>();
    std::filesystem::path file = dir / kOptionsFileName;

    // The fixture and the app share one message box object, so a test can read through boxes what
    // the app has shown.
    OptionsFixture() {
        app.core.paths.ProgramFolder = dir.path();
        app.core.services.messages = boxes;
    }
};

const OptionRow& RowAt(int line) { return OptionTable()[static_cast<size_t>(line - 1)]; }

// Picks the accessor that matches the row's type and returns the field's address inside the given
// Settings. Two results can be compared only if they come from the same Settings object.
const void* FieldAddress(const OptionRow& row, Settings& s) {
    switch (row.type) {
    case OptionType::Bool: return &row.b.ref(s);
    case OptionType::Int: return &row.i.ref(s);
    case OptionType::Double: return &row.d.ref(s);
    case OptionType::Text: return &row.s.ref(s);
    }
    return nullptr;
}

// Replaces one line of an options file's text.
std::string WithLine(const std::string& text, int line, const std::string& replacement) {
    auto lines = SplitLines(text);
    std::string out;
    for (size_t i = 0; i < lines.size(); ++i) {
        // The line number counts from 1 while i counts from 0. A number that matches no line, such
        // as 0, leaves the text's lines as they were.
        out += static_cast<int>(i + 1) == line ? replacement : std::string(lines[i]);
        // Every line gets its ending back, the last one too, so the number of lines stays the same
        // and a parse of the result reports none missing.
        out += "\r\n";
    }
    return out;
}

// The defaults as a load leaves them (the forced values agree with them).
std::string DefaultFileText(const std::filesystem::path& programFolder) {
    Settings s;
    SetDefaultOptions(s);
    // The plain defaults do not know the program folder; a load with no usable file fills both
    // list paths with it, so the expected text needs them as well.
    s.FolderListPath1 = s.FolderListPath2 = programFolder.string();
    return FormatOptionsFile(s);
}

// --- the table -----------------------------------------------------------------

TEST(OptionTable, HasOneRowPerLineEachWithItsOwnVariable) {
    const auto rows = OptionTable();
    ASSERT_EQ(rows.size(), static_cast<size_t>(kOptionLineCount));
    Settings s;
    std::set<const void*> fields;
    for (size_t i = 0; i < rows.size(); ++i) {
        const OptionRow& row = rows[i];
        EXPECT_EQ(row.line, static_cast<int>(i + 1));
        EXPECT_FALSE(row.label.empty()) << row.line;
        // A line has the form value,"label", so a quote or a line break inside a label would end
        // it early.
        EXPECT_EQ(row.label.find_first_of("\"\r\n"), std::string_view::npos) << row.line;
        // insert reports false for an address already in the set. Two rows sharing a field would
        // make the later line overwrite the earlier one on load.
        EXPECT_TRUE(fields.insert(FieldAddress(row, s)).second) << "line " << row.line << " shares its variable";
        if (row.type == OptionType::Int || row.type == OptionType::Double) {
            EXPECT_LE(row.min, row.max) << row.line;
            // Rows marked Keep accept values outside min and max, so their default is not held to
            // the range either.
            if (row.action != OutOfRange::Keep) {
                const double def = row.type == OptionType::Int ? static_cast<double>(row.defInt) : row.defDouble;
                EXPECT_TRUE(def >= row.min && def <= row.max) << "default outside range on line " << row.line;
            }
        }
    }
}

TEST(OptionTable, KeepsTheDocumentedPositions) {
    Settings s;
    struct Fixed {
        int line;
        const char* label;  // nullptr: the label is ours to choose
        const void* field;
    };
    const Fixed fixed[] = {
        {1, nullptr, &s.ClockResolution},
        {2, nullptr, &s.ClockPeriod},
        {6, nullptr, &s.StartDelayMs},
        {25, nullptr, &s.NoteOffMode},
        {30, nullptr, &s.BallBnc},
        {35, "AudioSil", &s.AudioSilenceSkip},
        {84, nullptr, &s.SendSYSEX},
        {99, nullptr, &s.SysExlist},
        {100, nullptr, &s.SysexDtail},
        {113, nullptr, &s.SysexMode},
        {125, nullptr, &s.ResetMode},
        {144, nullptr, &s.MidiStartWaitMs},
        {241, "shtrack", &s.EditScoreTrack[0]},
        {242, "shtrackm", &s.ScoreSheetTracks[0]},
        {243, "shtrackk", &s.ScoreSheetTracks[1]},
        {257, "Metricsinbars", &s.MetricsInBars},
        {275, "sheetcfsz", &s.SheetChordFontSize1},
        {276, "sheetkfsz", &s.SheetLyricFontSize1},
        {277, "sheetfact", &s.SheetScale1},
        {278, "sheetmes", &s.SheetMeasures1},
        {279, "sheetcfsz", &s.SheetChordFontSize2},
        {280, "sheetkfsz", &s.SheetLyricFontSize2},
        {281, "sheetfact", &s.SheetScale2},
        {282, "sheetmes", &s.SheetMeasures2},
    };
    for (const auto& f : fixed) {
        const OptionRow& row = RowAt(f.line);
        // The expected addresses were taken from this same s; with another Settings object no pair
        // would match.
        EXPECT_EQ(FieldAddress(row, s), f.field) << "line " << f.line;
        if (f.label) {
            EXPECT_EQ(row.label, f.label) << "line " << f.line;
        }
    }
}

TEST(OptionTable, DefaultsAgreeWithTheSettingsModel) {
    // A fresh Settings carries the same defaults as the table, so code that
    // never loaded the options sees what a first start would.
    Settings fresh;
    Settings reset;
    // Values of several types are spoiled first, array elements among them, so the comparison
    // below proves that SetDefaultOptions really resets them and not just that two fresh objects
    // agree.
    reset.RowsSlist = 17;
    reset.KarFontName = "x";
    reset.MixCurveIn[3] = 99;
    reset.KarNextLineScale = 0.1;
    reset.PianoViewChannels[9] = true;
    SetDefaultOptions(reset);
    // Comparing the formatted text covers every option in the table at once, and a new row is
    // included without any change here.
    EXPECT_EQ(FormatOptionsFile(fresh), FormatOptionsFile(reset));

    // A few that other subsystems rely on by value.
    EXPECT_EQ(fresh.GridLayout, 1);
    EXPECT_EQ(fresh.ClockKind, 1);
    EXPECT_EQ(fresh.ClockPeriod, 10);
    EXPECT_EQ(fresh.AudioBufferMs, 40);
    EXPECT_TRUE(fresh.NoDistTempoMp3);
    EXPECT_FALSE(fresh.UseZseSynth);
    EXPECT_EQ(fresh.BaseMidiVol, 75);
    EXPECT_EQ(fresh.VideoSongColor, Rgb(0, 160, 0));
    EXPECT_EQ(fresh.KarShadowColor, Rgb(0, 64, 128));
    EXPECT_EQ(fresh.KarNextLineScale, 0.6);
    EXPECT_EQ(fresh.MixCurveIn, (std::array<int, 5>{100, 75, 50, 25, 0}));
    EXPECT_FALSE(fresh.PianoViewChannels[9]);
    EXPECT_TRUE(fresh.PianoViewChannels[0]);
    EXPECT_EQ(fresh.TxtFontName, "arial");
    EXPECT_EQ(RowAt(1).label.empty(), false);
}

// --- file format and round trips --------------------------------------------------

TEST_F(OptionsFixture, DefaultsRoundTripByteForByte) {
    SetDefaultOptions(app);
    ASSERT_TRUE(SaveOptions(app));
    const std::string first = ReadFile(file);
    ASSERT_TRUE(LoadOptions(app, 999));
    ASSERT_TRUE(SaveOptions(app));
    EXPECT_EQ(ReadFile(file), first);

    // Exactly kOptionLineCount lines, each `value,"label"` and ended by CR LF, in UTF-8.
    EXPECT_TRUE(platform::IsValidUtf8(first));
    const auto lines = SplitLines(first);
    ASSERT_EQ(lines.size(), static_cast<size_t>(kOptionLineCount));
    EXPECT_EQ(first.substr(first.size() - 2), "\r\n");
    size_t crlf = 0;
    // The search resumes two characters on, just past the pair it found, so each line ending is
    // counted once.
    for (size_t p = first.find("\r\n"); p != std::string::npos; p = first.find("\r\n", p + 2)) ++crlf;
    EXPECT_EQ(crlf, static_cast<size_t>(kOptionLineCount));
    // A value is a number, #TRUE#, #FALSE# or a quoted text in which an inner quote may appear
    // only doubled. The label must be quoted and not empty.
    const std::regex shape(R"re((-?[0-9.]+|#TRUE#|#FALSE#|"([^"]|"")*"),"[^"]+")re");
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_TRUE(std::regex_match(std::string(lines[i]), shape)) << "line " << i + 1 << ": " << lines[i];
    }
    EXPECT_EQ(std::string(lines[34]), "#TRUE#,\"AudioSil\"");
}

// Every option at a valid value other than its default (the forced options
// at their forced values).
void SetNonDefaults(Settings& s, const std::string& existingPicture) {
    for (const OptionRow& row : OptionTable()) {
        switch (row.type) {
        case OptionType::Bool: row.b.ref(s) = !row.defBool; break;
        case OptionType::Int: {
            // Goes one above the default, or one below when that would pass the maximum: a default
            // of 75 with a maximum of 100 gives 76, a default equal to its maximum gives one less.
            // Rows marked Keep have no limit to respect, so they always go up.
            std::int64_t v = row.defInt + 1;
            if (row.action != OutOfRange::Keep && v > row.max) v = row.defInt - 1;
            row.i.ref(s) = static_cast<int>(v);
            break;
        }
        case OptionType::Double: {
            double v = row.defDouble + 0.25;
            if (row.action != OutOfRange::Keep && v > row.max) v = row.defDouble - 0.25;
            row.d.ref(s) = v;
            break;
        }
        case OptionType::Text:
            // The comma, the quotes and the characters outside ASCII are what a parser could
            // mistake for the end of a field or garble, and the line number makes each text
            // unique, so swapped lines are noticed.
            row.s.ref(s) = "Text of line " + std::to_string(row.line) + ", \"quoted\" àéü €";
            // The list order takes only its order texts.
            if (row.label == "ListOrder") row.s.ref(s) = "TYPE,TITLE";
            break;
        }
    }
    s.SubtitleText = "Stasera: \"Rock, Pop\" & più — Ça va, Señor?";
    s.AudioCThold = -24.5;
    s.ZseCThold = -30.0;
    s.KarNextLineScale = 0.75;
    s.MetronomeShift = -250;
    s.VideoDelayMs = -500;
    s.SysExlist = "F0 41 10 42 12 40 00 7F 00 41 F7|F0 7E 7F 09 01 F7";
    s.ImageKar = existingPicture;
    // A load imposes these four together: clock kind 2 goes with a resolution of 5, and both flags
    // are switched off. Any other combination would come back changed and spoil the byte
    // comparison in the round trip.
    s.ClockKind = 2;
    s.ClockResolution = 5;
    s.UseZseSynth = false;
    s.UseVstHost = false;
}

TEST_F(OptionsFixture, NonDefaultValuesRoundTripByteForByte) {
    // The picture has to exist on disk, because a load empties ImageKar when its file is missing,
    // and the text read back would then differ.
    const auto picture = dir / "back.jpg";
    WriteFile(picture, "jpg");
    SetNonDefaults(app.core.opt, picture.string());
    const std::string expected = FormatOptionsFile(app.core.opt);
    ASSERT_TRUE(SaveOptions(app));
    const std::string first = ReadFile(file);
    EXPECT_EQ(first, expected);
    // Guards the test itself: had the values stayed at their defaults, a load that ignored the
    // file could pass unnoticed.
    EXPECT_NE(first, DefaultFileText(dir.path()));

    // A second App starts from defaults, so the values compared below can only have come from the
    // file.
    App other;
    other.core.paths.ProgramFolder = dir.path();
    ASSERT_TRUE(LoadOptions(other, 999));
    EXPECT_EQ(FormatOptionsFile(other.core.opt), expected) << "every value read back as written";
    EXPECT_EQ(other.core.opt.SubtitleText, app.core.opt.SubtitleText);
    EXPECT_EQ(other.core.opt.AudioCThold, -24.5);
    EXPECT_EQ(other.core.opt.KarNextLineScale, 0.75);
    ASSERT_TRUE(SaveOptions(other));
    EXPECT_EQ(ReadFile(file), first);
}

// The second argument of LoadOptions must not influence the values read: the same file loaded with
// 999 and with 700 has to give identical text. The picture path is left empty so that no file is
// needed.
TEST_F(OptionsFixture, ReadsTheLevelsOfBothLayoutsAlike) {
    SetNonDefaults(app.core.opt, "");
    ASSERT_TRUE(SaveOptions(app));
    App a, b;
    a.core.paths.ProgramFolder = b.core.paths.ProgramFolder = dir.path();
    LoadOptions(a, 999);
    LoadOptions(b, 700);
    EXPECT_EQ(FormatOptionsFile(a.core.opt), FormatOptionsFile(b.core.opt));
}

// --- values forced by every load ---------------------------------------------------

TEST_F(OptionsFixture, ForcesItsValuesAfterEveryLoad) {
    const auto picture = dir / "kar.png";
    WriteFile(picture, "png");
    struct Case {
        const char* name;
        int clockKind;
        std::string imageKar;
        int resolution;
        bool imageKept;
    };
    // Each file stores a resolution of 50, which no case expects back: clock kind 2 must turn it
    // into 5, and kinds 0, 1 and 4 into 100. A picture path survives only if the file exists, so
    // missing.png comes back empty.
    const Case cases[] = {
        {"clock kind 2", 2, picture.string(), 5, true},
        {"clock kind 1", 1, picture.string(), 100, true},
        {"clock kind 0", 0, (dir / "missing.png").string(), 100, false},
        {"clock kind 4", 4, "", 100, false},
    };
    for (const auto& c : cases) {
        Settings s;
        SetDefaultOptions(s);
        s.UseZseSynth = true;
        s.UseVstHost = true;
        s.ClockKind = c.clockKind;
        s.ClockResolution = 50;
        s.ImageKar = c.imageKar;
        WriteFile(file, FormatOptionsFile(s));
        // The same app serves all cases, so the derived values are spoiled before each load.
        // Without this, later cases would pass on what the first load left behind.
        app.core.derived.ImageCropMargins = {1, 2, 3, 4};
        app.core.derived.LyricSizeStep = 9;
        app.core.derived.WriteSyltTag = false;
        app.core.derived.MenuLabelColors[0] = 7;
        app.core.derived.ChannelLabelHighlight = 7;
        app.core.derived.CtrlSSavesParameters = false;

        ASSERT_TRUE(LoadOptions(app)) << c.name;
        const Settings& o = app.core.opt;
        EXPECT_FALSE(o.UseZseSynth) << c.name;
        EXPECT_FALSE(o.UseVstHost) << c.name;
        EXPECT_EQ(o.ClockResolution, c.resolution) << c.name;
        // For the case with an empty path both sides are empty; it shows that having no picture is
        // accepted without a message.
        EXPECT_EQ(o.ImageKar, c.imageKept ? c.imageKar : "") << c.name;
        const DerivedState& d = app.core.derived;
        EXPECT_EQ(d.ImageCropMargins, (std::array<int, 4>{0, 53, 65, 75})) << c.name;
        EXPECT_EQ(d.LyricSizeStep, 1);
        EXPECT_TRUE(d.WriteSyltTag);
        EXPECT_EQ(d.MenuLabelColors[0], Rgb(0, 23, 40));
        EXPECT_EQ(d.ChannelLabelHighlight, Rgb(66, 100, 113));
        EXPECT_TRUE(d.CtrlSSavesParameters);
    }
    EXPECT_TRUE(boxes->shown.empty());
}

// --- damaged files ---------------------------------------------------------------

// The line of the option with this label.
int LineOf(const char* label) {
    for (const OptionRow& r : OptionTable())
        if (r.label == label) return r.line;
    // An unknown label fails the test at once. The 0 returned matches no line in WithLine, so the
    // text then stays unaltered.
    ADD_FAILURE() << label;
    return 0;
}

TEST_F(OptionsFixture, ValidatesEveryLineOnItsOwn) {
    // Start from a file with non-default values so a line that falls back to
    // its default is told apart from one that loaded.
    Settings stored;
    // The picture path is empty because the parser alone is under test here, and no file has to
    // exist for it.
    SetNonDefaults(stored, "");
    const std::string good = FormatOptionsFile(stored);
    struct Case {
        const char* name;
        int bad;  // 1: the line is unusable and takes its default
        int line;
        std::string text;
        std::function<void(const Settings&)> check;
    };
    // Taking the default and being a bad line are separate things. A 9 for ClockKind can be read
    // but is out of range, so it gives 1 with no bad line, while "soon" for FadeOutTime cannot be
    // read and counts as one. Size matters by kind of row too: 99999999999 is clamped to 100 for
    // BaseMidiVol, but Pos Slist has no range to clamp to and falls back to 1.
    const Case cases[] = {
        {"ClockKind 9 is out of range: default", 0, LineOf("ClockKind"), "9,\"ClockKind\"",
         [](const Settings& s) { EXPECT_EQ(s.ClockKind, 1); }},
        {"RowsSlist above the range is clamped", 0, LineOf("RowsSlist"), "50,\"RowsSlist\"",
         [](const Settings& s) { EXPECT_EQ(s.RowsSlist, 30); }},
        {"RowsSlist below the range is clamped", 0, LineOf("RowsSlist"), "-3,\"RowsSlist\"",
         [](const Settings& s) { EXPECT_EQ(s.RowsSlist, 2); }},
        {"GridLayout keeps any value", 0, LineOf("Pos Slist"), "7,\"Pos Slist\"",
         [](const Settings& s) { EXPECT_EQ(s.GridLayout, 7); }},
        {"a clamped option beyond 32 bits clamps", 0, LineOf("BaseMidiVol"), "99999999999,\"BaseMidiVol\"",
         [](const Settings& s) { EXPECT_EQ(s.BaseMidiVol, 100); }},
        {"a kept option beyond 32 bits takes its default", 0, LineOf("Pos Slist"), "99999999999,\"Pos Slist\"",
         [](const Settings& s) { EXPECT_EQ(s.GridLayout, 1); }},
        {"a fraction rounds half to even", 0, LineOf("Pos Slist"), "2.5,\"Pos Slist\"",
         [](const Settings& s) { EXPECT_EQ(s.GridLayout, 2); }},
        {"text where a number belongs: default", 1, LineOf("FadeOutTime"), "\"soon\",\"FadeOutTime\"",
         [](const Settings& s) { EXPECT_EQ(s.MixTimeMs, 3000); }},
        {"another line's label: default", 1, LineOf("FadeOutTime"), "1234,\"RowsSlist\"",
         [](const Settings& s) { EXPECT_EQ(s.MixTimeMs, 3000); }},
        {"unterminated text: default", 1, LineOf("scro str"), "\"Hello,\"scro str\"",
         [](const Settings& s) { EXPECT_EQ(s.SubtitleText, Settings{}.SubtitleText); }},
        {"a number for a text option: default", 1, LineOf("Karaoke Font"), "12,\"Karaoke Font\"",
         [](const Settings& s) { EXPECT_EQ(s.KarFontName, "Tahoma"); }},
        {"a Boolean written as a number", 0, LineOf("DBEsc"), "-1,\"DBEsc\"",
         [](const Settings& s) { EXPECT_TRUE(s.DoubleEscape); }},
        {"a missing label: default", 1, LineOf("DBEsc"), "#TRUE#",
         [](const Settings& s) { EXPECT_FALSE(s.DoubleEscape); }},
        {"invalid UTF-8 in a text: default", 1, LineOf("Karaoke Font"), "\"Ar\xFFial\",\"Karaoke Font\"",
         [](const Settings& s) { EXPECT_EQ(s.KarFontName, "Tahoma"); }},
        {"a device list without selection keeps -1", 0, LineOf("DefaultPort"), "-1,\"DefaultPort\"",
         [](const Settings& s) { EXPECT_EQ(s.DefaultPort, -1); }},
        {"zero bars per staff page would divide by zero: default", 0, LineOf("sheetmes"), "0,\"sheetmes\"",
         [](const Settings& s) { EXPECT_EQ(s.SheetMeasures1, 4); }},
        {"a double out of range falls back", 0, LineOf("ScLine"), "5,\"ScLine\"",
         [](const Settings& s) { EXPECT_EQ(s.KarNextLineScale, 0.6); }},
    };
    for (const auto& c : cases) {
        Settings s;
        const auto result = ParseOptionsFile(WithLine(good, c.line, c.text), s);
        c.check(s);
        // Every other line still loaded.
        Settings expected = stored;
        // The fields the cases aim at are taken over from the result, since c.check has already
        // judged them; whatever remains must equal the stored values. A case for a further field
        // needs its own line here, or the comparison fails.
        expected.ClockKind = s.ClockKind;
        expected.RowsSlist = s.RowsSlist;
        expected.GridLayout = s.GridLayout;
        expected.BaseMidiVol = s.BaseMidiVol;
        expected.MixTimeMs = s.MixTimeMs;
        expected.SubtitleText = s.SubtitleText;
        expected.KarFontName = s.KarFontName;
        expected.DoubleEscape = s.DoubleEscape;
        expected.KarNextLineScale = s.KarNextLineScale;
        expected.DefaultPort = s.DefaultPort;
        expected.SheetMeasures1 = s.SheetMeasures1;
        EXPECT_EQ(FormatOptionsFile(s), FormatOptionsFile(expected)) << c.name;
        EXPECT_EQ(result.badLines, c.bad) << c.name;
        // The damaged line is still present, so it may count as bad but never as missing.
        EXPECT_EQ(result.missingLines, 0) << c.name;
    }
}

// The key, view and lyric options the keys and menus switch on: a value
// beyond what they know takes the default; the lyric font size is clamped.
TEST_F(OptionsFixture, KeyViewAndLyricOptionsBeyondTheirChoicesTakeTheirDefaults) {
    const std::string good = DefaultFileText(dir.path());
    // The member pointer lets one loop check a different int field per case. Out of range has two
    // meanings here: KarMonStyle 0 and 6 both become the default 2, whereas FontSizeMain goes to
    // the nearest limit, 0 to 1 and 300 to 255, and a valid 5 stays 5.
    struct Case {
        const char* label;
        const char* value;
        int Settings::*field;
        int expected;
    } cases[] = {
        {"SpaceFN", "3", &Settings::SpaceFN, 0},
        {"Key 1..0", "2", &Settings::DigitKeysMode, 0},
        {"WindowMode", "3", &Settings::WindowMode, 0},
        {"Modalita Karaoke", "7", &Settings::LyricDisplayStyle, 1},
        {"KarMonStyle", "0", &Settings::KarMonStyle, 2},
        {"KarMonStyle", "6", &Settings::KarMonStyle, 2},
        {"Fps", "4", &Settings::Fps, 1},
        {"FontSizeMain", "0", &Settings::FontSizeMain, 1},
        {"FontSizeMain", "300", &Settings::FontSizeMain, 255},
        {"FontSizeMain", "5", &Settings::FontSizeMain, 5},
    };
    for (const auto& c : cases) {
        Settings s;
        const int line = LineOf(c.label);
        ParseOptionsFile(WithLine(good, line, std::string(c.value) + ",\"" + c.label + "\""), s);
        EXPECT_EQ(s.*c.field, c.expected) << c.label << " " << c.value;
    }
}

TEST_F(OptionsFixture, TruncatedFileLoadsWhatItHasIsKeptAsBadAndDefaultsTheRest) {
    Settings stored;
    SetNonDefaults(stored, "");
    const std::string full = FormatOptionsFile(stored);
    size_t cut = 0;
    for (int i = 0; i < 100; ++i) cut = full.find("\r\n", cut) + 2;
    // Cut in the middle of line 101 as well: a torn last line.
    WriteFile(file, full.substr(0, cut + 3));

    EXPECT_TRUE(LoadOptions(app));
    // LoadOptions returns only a bool, so the same bytes are parsed again into a separate Settings
    // to get at the line counts. This also keeps the values forced by a load out of the comparison
    // below.
    Settings s;
    const auto result = ParseOptionsFile(full.substr(0, cut + 3), s);
    EXPECT_EQ(result.linesRead, 100);
    EXPECT_EQ(result.badLines, 1);
    EXPECT_EQ(result.missingLines, kOptionLineCount - 101);
    Settings defaults;
    for (const OptionRow& row : OptionTable()) {
        const Settings& source = row.line <= 100 ? stored : defaults;
        switch (row.type) {
        case OptionType::Bool: EXPECT_EQ(row.b.cref(s), row.b.cref(source)) << row.line; break;
        case OptionType::Int: EXPECT_EQ(row.i.cref(s), row.i.cref(source)) << row.line; break;
        case OptionType::Double: EXPECT_EQ(row.d.cref(s), row.d.cref(source)) << row.line; break;
        case OptionType::Text: EXPECT_EQ(row.s.cref(s), row.s.cref(source)) << row.line; break;
        }
    }
    EXPECT_TRUE(app.core.derived.CtrlSSavesParameters);
    EXPECT_TRUE(boxes->shown.empty());
    // What the file held is kept for the performer, the debug list names it
    // once, and the file is written back whole with the values in use.
    EXPECT_EQ(ReadFile(dir / "zvopt.ini.bad"), full.substr(0, cut + 3));
    // Counts over the whole debug list, which is not cleared between loads, so the expected
    // numbers below are running totals.
    auto said = [&] {
        int n = 0;
        for (const auto& e : app.core.debug.Entries())
            n += e.message.find("zvopt.ini") != std::string::npos && e.message.find("zvopt.ini.bad") != std::string::npos;
        return n;
    };
    EXPECT_EQ(said(), 1);
    Settings rewritten;
    // Reads what the load wrote back: all lines are there again, although the file had been cut
    // off after about a hundred.
    const auto again = ParseOptionsFile(ReadFile(file), rewritten);
    EXPECT_EQ(again.linesRead, kOptionLineCount);
    EXPECT_TRUE(LoadOptions(app));
    EXPECT_EQ(said(), 1) << "a file read whole says nothing";

    // Lines present but unreadable count as damage too.
    std::filesystem::remove(dir / "zvopt.ini.bad");
    std::string garbled = full;
    garbled.replace(garbled.find("\r\n") + 2, 3, "@@@");
    WriteFile(file, garbled);
    EXPECT_TRUE(LoadOptions(app));
    EXPECT_EQ(ReadFile(dir / "zvopt.ini.bad"), garbled);
    // One entry from the truncated file and one from this garbled one; the complete file loaded in
    // between added none.
    EXPECT_EQ(said(), 2);
}

TEST_F(OptionsFixture, GarbageFileIsKeptAsBadAndDefaultsAreWritten) {
    std::string garbage;
    // A fixed formula gives the same bytes on every run, starting 13, 252. As 7919 is odd, each
    // stretch of 256 steps yields every byte value once, zero bytes and line ends included.
    for (int i = 0; i < 4096; ++i) garbage += static_cast<char>((i * 7919 + 13) % 256);
    // An empty file counts as garbage, unlike an absent one: it is kept as the bad copy and the
    // user is told. The third case is readable text with no option line in it.
    const std::string cases[] = {garbage, "", "just some words\r\nand more\r\n"};
    for (const auto& bytes : cases) {
        // The recorded messages and the bad copy would carry over from the previous case, and
        // exactly one message is expected for each.
        boxes->shown.clear();
        std::filesystem::remove(dir / "zvopt.ini.bad");
        WriteFile(file, bytes);
        // A value that is neither stored nor the default, so the 5 checked below shows that the
        // load replaced what was in memory.
        app.core.opt.RowsSlist = 17;

        // False means that nothing could be used from the file. The truncated file above returned
        // true, because some of its lines loaded.
        EXPECT_FALSE(LoadOptions(app, 999));
        EXPECT_EQ(ReadFile(dir / "zvopt.ini.bad"), bytes);
        EXPECT_EQ(ReadFile(file), DefaultFileText(dir.path()));
        EXPECT_EQ(app.core.opt.RowsSlist, 5);
        ASSERT_EQ(boxes->shown.size(), 1u);
        EXPECT_EQ(boxes->shown[0].icon, MsgIcon::Information);
        EXPECT_EQ(boxes->shown[0].title, "Info");
        EXPECT_NE(boxes->shown[0].text.find("zvopt.ini.bad"), std::string::npos);
        EXPECT_TRUE(app.core.derived.CtrlSSavesParameters);
    }
}

TEST_F(OptionsFixture, MissingFileGivesDefaultsWrittenAtOnce) {
    // Spoils a value in memory, to show that a missing file resets the options and does not just
    // leave them alone.
    app.core.opt.KarFontName = "changed";
    EXPECT_FALSE(LoadOptions(app));
    EXPECT_EQ(app.core.opt.KarFontName, "Tahoma");
    EXPECT_EQ(app.core.opt.FolderListPath1, dir.path().string()) << "the folder lists start at the program folder";
    EXPECT_EQ(ReadFile(file), DefaultFileText(dir.path()));
    EXPECT_TRUE(boxes->shown.empty()) << "a first start is not an error";
    EXPECT_TRUE(app.core.derived.CtrlSSavesParameters);
}

// --- saving --------------------------------------------------------------------

TEST_F(OptionsFixture, SaveFailureShowsAnErrorAndKeepsTheOldFile) {
    SetDefaultOptions(app);
    ASSERT_TRUE(SaveOptions(app));
    const std::string old = ReadFile(file);
    // The new value must not reach the disk: the failed save has to leave the file with the text
    // read into old.
    app.core.opt.RowsSlist = 9;

    // Running as root, folder permissions do not stop a write; a file-size
    // limit does, for anyone. The temporary copy is refused and removed.
    struct rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Writing past the size limit raises SIGXFSZ, which by default ends the process. With the
    // signal ignored the write simply fails, and SaveOptions gets to handle the error.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit tiny = saved;
    // 64 bytes is far less than the options need, so the write must fail partway. Only the soft
    // limit is lowered, which allows raising it again without special rights.
    tiny.rlim_cur = 64;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tiny), 0);
    const bool saved_ok = SaveOptions(app);
    // Limit and signal handler apply to the whole process, so both are restored before the first
    // check; a failing ASSERT would leave the function and skip a later restore.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(saved_ok);
    EXPECT_EQ(ReadFile(file), old);
    ASSERT_EQ(boxes->shown.size(), 1u);
    EXPECT_EQ(boxes->shown[0].icon, MsgIcon::Critical);
    EXPECT_EQ(boxes->shown[0].title, "Error!");
    EXPECT_NE(boxes->shown[0].text.find(file.string()), std::string::npos);
    size_t leftovers = 0;
    // Adds one for every entry in the folder other than the options file, whatever name a
    // temporary copy might have.
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) leftovers += e.path() != file;
    EXPECT_EQ(leftovers, 0u) << "no temporary file left behind";
}

TEST_F(OptionsFixture, SaveIntoAFolderThatCannotExistShowsAnError) {
    WriteFile(dir / "plainfile", "x");
    // A plain file stands where the folder should be, so nothing can be created beneath it, not
    // even by root.
    app.core.paths.ProgramFolder = dir / "plainfile";
    EXPECT_FALSE(SaveOptions(app));
    ASSERT_EQ(boxes->shown.size(), 1u);
    EXPECT_EQ(boxes->shown[0].icon, MsgIcon::Critical);
}

TEST_F(OptionsFixture, MessagesUseTheLanguageTable) {
    // The table has to be long enough for the indexes set below; the other entries stay empty.
    app.core.lang.UiText.assign(800, "");
    app.core.lang.UiText[123] = "Errore!";
    app.core.lang.UiText[kUiTextOptionsSaveFailed] = "Impossibile salvare le opzioni.";
    // Neither level of this path exists, and the save is expected to fail rather than create them.
    app.core.paths.ProgramFolder = dir / "missing" / "deeper";
    EXPECT_FALSE(SaveOptions(app));
    ASSERT_EQ(boxes->shown.size(), 1u);
    EXPECT_EQ(boxes->shown[0].title, "Errore!");
    // rfind with position 0 looks only at the very start, so this asks whether the message begins
    // with the translated sentence and a line break. What follows is left open.
    EXPECT_EQ(boxes->shown[0].text.rfind("Impossibile salvare le opzioni.\r\n", 0), 0u);
}

TEST(OptionsWithoutProgramFolder, NeverTouchTheWorkingFolder) {
    TempDir cwd;
    const auto before = std::filesystem::current_path();
    // The working folder belongs to the whole process. It is changed to an empty folder so that
    // any file written by a relative path would be seen there.
    std::filesystem::current_path(cwd.path());
    App app;  // no program folder set
    auto boxes = std::make_shared<ScriptedMessageBox>();
    app.core.services.messages = boxes;
    EXPECT_FALSE(LoadOptions(app));
    EXPECT_FALSE(SaveOptions(app));
    EXPECT_FALSE(SaveLockStates(app));
    EXPECT_FALSE(SaveChannelDevices(app));
    // The folder is inspected first, but the result is checked only after the old working folder
    // is back, so the process is no longer inside the temporary folder when that is cleaned up.
    const bool empty = std::filesystem::is_empty(cwd.path());
    std::filesystem::current_path(before);
    EXPECT_TRUE(empty);
    EXPECT_EQ(boxes->shown.size(), 2u) << "each failed save says so";
    EXPECT_EQ(app.core.opt.RowsSlist, 5) << "the defaults are in use";
}

// --- hooks and the apply sequence --------------------------------------------------

TEST_F(OptionsFixture, ApplyReadsTheStoredOptionsFirstThenRunsItsSteps) {
    SetDefaultOptions(app);
    app.core.opt.RowsSlist = 12;
    ASSERT_TRUE(SaveOptions(app));
    // The file holds 12 and memory 3. The first step logging 12 proves that the options were read
    // again before any step ran.
    app.core.opt.RowsSlist = 3;  // changed at run time, not saved
    // Switched on so that "second synth=off" in the log shows the forced values of the load
    // already in place when the steps run.
    app.core.opt.UseZseSynth = true;
    app.core.derived.SettingsChanged = {true, true};

    std::vector<std::string> log;
    app.core.hooks.displayOptionSteps.push_back(
        {"first", [&](App& a) { log.push_back("first rows=" + std::to_string(a.core.opt.RowsSlist)); }});
    // The exception must stay inside its own step: the steps after it, and the closing hooks,
    // still have to run.
    app.core.hooks.displayOptionSteps.push_back({"failing", [&](App&) {
                                                     log.push_back("failing");
                                                     throw std::runtime_error("device gone");
                                                 }});
    app.core.hooks.displayOptionSteps.push_back({"second", [&](App& a) {
                                                     log.push_back(std::string("second synth=") +
                                                                   (a.core.opt.UseZseSynth ? "on" : "off"));
                                                 }});
    app.core.hooks.afterOptionsApplied.push_back({"after", [&](App&) { log.push_back("after"); }});

    ApplyDisplayOptions(app);
    // "after" appears twice because the load inside ApplyDisplayOptions runs those hooks once, and
    // they run again when the steps are done.
    const std::vector<std::string> expected = {"after", "first rows=12", "failing", "second synth=off", "after"};
    EXPECT_EQ(log, expected);
    EXPECT_EQ(app.core.derived.SettingsChanged, (std::array<bool, 2>{true, true})) << "left for the caller";
}

// Goes through three outcomes of a load in turn: no file, a good file and an unreadable one. The
// order matters, since the second load reads the file that the first one wrote.
TEST_F(OptionsFixture, EveryLoadRunsTheAfterOptionsHooksOnce) {
    int runs = 0;
    app.core.hooks.afterOptionsApplied.push_back({"count", [&](App&) { ++runs; }});
    LoadOptions(app);  // missing file: defaults
    EXPECT_EQ(runs, 1);
    LoadOptions(app);  // the file written just now
    EXPECT_EQ(runs, 2);
    WriteFile(file, "\x01\x02");
    LoadOptions(app);  // unreadable
    EXPECT_EQ(runs, 3);
}

// --- the song grid's arithmetic ---------------------------------------------------

TEST(ComputeGridLayout, SizesTheGridForEachLayout) {
    struct Case {
        const char* name;
        int layout, rows, columns, cellSizeY, infoMode, width, height;
        GridLayoutResult expected;
    };
    // With layout 1 the column bound is rounded but the row height is cut off: for 7 rows 17144.86
    // becomes 17145, while (6000 - (17 + 7) * 15) / 7 = 805.7 becomes 805. The other layouts tried
    // put 120000 rows in one column and keep the width of 4000. Word wrap follows the info mode in
    // either layout: on for 2 and 3, off for 0 and 1.
    const Case cases[] = {
        // 120000 / 5 + 2; 10000 / 5 columns; (3001 - (17 + 5) * 15) / 5 = 534.2
        {"several columns", 1, 5, 5, 10, 0, 10000, 3001, {5, 24002, 534, 2000, true, false}},
        // 120000 / 7 + 2 = 17144.86 rounds to 17145; 10000 / 3 = 3333.3
        {"rounded column bound", 1, 7, 3, 10, 2, 10000, 6000, {7, 17145, 805, 3333, true, true}},
        // 120000 / 9 + 2 = 13335.33 rounds down
        {"rounded down", 1, 9, 12, 10, 0, 12000, 4000, {9, 13335, 401, 1000, true, false}},
        {"one column on the left", 0, 5, 5, 10, 0, 10000, 3000, {120000, 1, 350, 4000, false, false}},
        {"one column with info lines", 2, 5, 5, 12, 3, 10000, 3000, {120000, 1, 660, 4000, false, true}},
        {"other layout values are one column", 7, 5, 5, 10, 1, 10000, 3000, {120000, 1, 350, 4000, false, false}},
    };
    for (const auto& c : cases) {
        Settings s;
        s.GridLayout = c.layout;
        s.RowsSlist = c.rows;
        s.MainGridColumns = c.columns;
        s.CellSizeY = c.cellSizeY;
        s.GridInfoMode = c.infoMode;
        s.SlistWidth = 4000;
        // In the expected heights the 17 is added to the row count and the sum multiplied by 15,
        // so with 5 rows 330 is taken off the height before dividing.
        const auto r = ComputeGridLayout(s, {c.width, c.height, 17, 15});
        EXPECT_EQ(r.rowsPerColumn, c.expected.rowsPerColumn) << c.name;
        EXPECT_EQ(r.columnCount, c.expected.columnCount) << c.name;
        EXPECT_EQ(r.rowHeight, c.expected.rowHeight) << c.name;
        EXPECT_EQ(r.slistWidth, c.expected.slistWidth) << c.name;
        EXPECT_EQ(r.multiColumn, c.expected.multiColumn) << c.name;
        EXPECT_EQ(r.wordWrap, c.expected.wordWrap) << c.name;
    }
}

// With layout 1 both counts act as divisors, so zero needs handling before the division. The test
// asks only for positive results, not for particular ones.
TEST(ComputeGridLayout, SurvivesZeroCounts) {
    Settings s;
    s.GridLayout = 1;
    s.RowsSlist = 0;
    s.MainGridColumns = 0;
    const auto r = ComputeGridLayout(s, {1000, 1000, 17, 15});
    EXPECT_GT(r.rowsPerColumn, 0);
    EXPECT_GT(r.columnCount, 0);
}

// Unlike ComputeGridLayout, which returns its result, this writes into the app, the options
// included: 8000 / 4 replaces the stored SlistWidth with 2000. The other figures follow as above,
// 120000 / 5 + 2 = 24002 and (3001 - 330) / 5 cut to 534.
TEST(ApplyMainLayout, StoresTheDerivedValuesAndTheColumnWidth) {
    App app;
    app.core.opt.GridLayout = 1;
    app.core.opt.RowsSlist = 5;
    app.core.opt.MainGridColumns = 4;
    ApplyMainLayout(app, {8000, 3001, 17, 15});
    EXPECT_EQ(app.core.derived.GridRowsPerColumn, 5);
    EXPECT_EQ(app.core.derived.GridColumnCount, 24002);
    EXPECT_EQ(app.core.derived.GridRowHeight, 534);
    EXPECT_EQ(app.core.opt.SlistWidth, 2000);

    // Switches the same app to one column. The width is set anew because the first call had
    // overwritten it, and this time it must be left alone.
    app.core.opt.GridLayout = 0;
    app.core.opt.SlistWidth = 6000;
    ApplyMainLayout(app, {8000, 3001, 17, 15});
    EXPECT_EQ(app.core.opt.SlistWidth, 6000) << "the one-column width is the performer's";
    EXPECT_EQ(app.core.derived.GridColumnCount, 1);
}

}  // namespace
}  // namespace zv
