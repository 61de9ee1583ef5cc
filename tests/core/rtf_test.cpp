// The RTF reader on small hand-written sheets.

#include "core/rtf_reader.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

namespace zv {
namespace {

// A failed parse records a test failure and hands back an empty document, so the caller's checks
// still run and an empty optional is never dereferenced.
RtfDocument Read(std::string_view rtf) {
    auto doc = ReadRtf(rtf);
    EXPECT_TRUE(doc.has_value()) << rtf;
    return doc ? *doc : RtfDocument{};
}

// The runs of a document flattened to (text, attributes) for comparison.
std::vector<RtfRun> Runs(const RtfDocument& d) {
    std::vector<RtfRun> out;
    for (const auto& p : d.paragraphs)
        for (const auto& r : p.runs) out.push_back(r);
    return out;
}

TEST(RtfReader, SheetWithColoursStylesEscapesAndSkippedDestinations) {
    const std::string rtf =
        "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}{\\f1 Courier New;}}"
        "{\\colortbl;\\red0\\green0\\blue0;\\red255\\green0\\blue0;}"
        "{\\*\\generator Some Writer 1.0;}"
        "\\pard\\qc\\cf2\\b\\fs48 Red{\\i nested}\\par"
        "\\pard\\plain caf\\'e9 \\u8364? {\\ul under\\ulnone  off}"
        "{\\pict\\pngblip 89504e470d0a1a0a}\\par"
        "}";
    const RtfDocument d = Read(rtf);
    ASSERT_EQ(d.paragraphs.size(), 2u);
    EXPECT_EQ(d.paragraphs[0].align, RtfAlign::Center);
    EXPECT_EQ(d.paragraphs[1].align, RtfAlign::Left);
    EXPECT_THAT(d.fonts, ::testing::ElementsAre("Arial", "Courier New"));

    const auto& first = d.paragraphs[0].runs;
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[0].text, "Red");
    // The colour table opens with a bare semicolon, which is entry 0, so black is entry 1 and \cf2
    // picks red. The nested group below inherits that colour and adds italic.
    EXPECT_EQ(first[0].color, 0xFF0000);
    EXPECT_TRUE(first[0].bold);
    EXPECT_EQ(first[0].fontHalfPoints, 48);
    EXPECT_EQ(first[1].text, "nested");
    EXPECT_TRUE(first[1].italic);
    EXPECT_EQ(first[1].color, 0xFF0000);

    EXPECT_EQ(d.PlainText(), "Rednested\ncaf\xC3\xA9 \xE2\x82\xAC under off");
    for (const RtfRun& r : Runs(d)) {
        EXPECT_EQ(r.text.find("89504e"), std::string::npos);
        EXPECT_EQ(r.text.find("Writer"), std::string::npos);
    }
    const auto& second = d.paragraphs[1].runs;
    // \plain has reset the character attributes of the first paragraph: bold is off and the colour
    // is -1, which stands for no explicit colour.
    EXPECT_FALSE(second.front().bold);
    EXPECT_EQ(second.front().color, -1);
    EXPECT_TRUE(std::any_of(second.begin(), second.end(), [](const RtfRun& r) { return r.underline && r.text == "under"; }));
}

TEST(RtfReader, EscapesAndSpecialCharacters) {
    // Each body is wrapped in a minimal RTF group below. In the first row -4064 + 65536 gives
    // 61472, or U+F020, written as EF 80 A0. In the surrogate row 55357 and 56832 are D83D and
    // DE00, which join to U+1F600 even though a fallback character stands between them.
    const struct {
        const char* body;
        const char* text;
    } cases[] = {
        {"\\u-4064?", "\xEF\x80\xA0"},                         // negative N + 65536
        {"\\uc2\\u233ab", "\xC3\xA9"},                          // two fallback characters skipped
        {"\\uc1\\u55357?\\u56832?", "\xF0\x9F\x98\x80"},       // surrogate pair joined
        {"a\\tab b\\line c", "a\tb\nc"},
        {"\\emdash\\endash\\bullet", "\xE2\x80\x94\xE2\x80\x93\xE2\x80\xA2"},
        {"\\lquote x\\rquote\\ldblquote y\\rdblquote", "\xE2\x80\x98x\xE2\x80\x99\xE2\x80\x9Cy\xE2\x80\x9D"},
        {"\\{\\}\\\\", "{}\\"},
        {"a\\~b", "a\xC2\xA0" "b"},
        {"{\\field{\\*\\fldinst HYPERLINK x}{\\fldrslt shown}}", "shown"},
        {"{\\info{\\title t}}{\\stylesheet{\\s0 Normal;}}kept", "kept"},
    };
    for (const auto& c : cases) {
        const RtfDocument d = Read(std::string("{\\rtf1 ") + c.body + "}");
        EXPECT_EQ(d.PlainText(), c.text) << c.body;
    }
}

TEST(RtfReader, NotRtfIsAFailure) {
    // The last sample fails because a space separates the opening brace from \rtf1. White space or
    // a byte order mark before the brace is accepted, as the next check shows.
    for (const char* s : {"", "hello", "{\\rt", "<html>", "{ \\rtf1 x}"}) EXPECT_FALSE(ReadRtf(s).has_value()) << s;
    EXPECT_TRUE(ReadRtf("\xEF\xBB\xBF  \n{\\rtf1 x}").has_value());
}

TEST(RtfReader, DamagedInputIsReadAsFarAsItGoes) {
    // Text read before the damage must survive. An escape cut off by the end of input adds
    // nothing, surplus closing braces do not end the reading, and an oversized number or control
    // word is consumed without leaking into the text. The row with 1000 nested groups also checks
    // that the text after them is still reached.
    const struct {
        std::string rtf;
        std::string text;
    } cases[] = {
        {"{\\rtf1 open {\\b bold", "open bold"},
        {"{\\rtf1 a}}}}b", "ab"},
        {"{\\rtf1 x\\", "x"},
        {"{\\rtf1 x\\'4", "x"},
        {"{\\rtf1 \\fs99999999999999999999 big}", "big"},
        {"{\\rtf1 \\" + std::string(100, 'a') + " y}", "y"},
        {"{\\rtf1 " + std::string(1000, '{') + "deep" + std::string(1000, '}') + " after}", "deep after"},
    };
    for (const auto& c : cases) EXPECT_EQ(Read(c.rtf).PlainText(), c.text) << c.rtf.substr(0, 40);
}

TEST(RtfReader, ColourZeroAndBackgrounds) {
    const RtfDocument d = Read("{\\rtf1{\\colortbl;\\red0\\green0\\blue255;}\\cf1 a\\cf0 b\\highlight1 c}");
    const auto runs = Runs(d);
    // Each attribute change starts a new run, so three letters give three runs. \highlight1 looks
    // up the same table as \cf1, and blue 255 is stored as 0x0000FF, with red in the high byte.
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0].color, 0x0000FF);
    EXPECT_EQ(runs[1].color, -1);
    EXPECT_EQ(runs[2].background, 0x0000FF);
}

}  // namespace
}  // namespace zv
