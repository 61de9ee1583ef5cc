/*
 * Checks a line format of comma-separated items from both sides: RecordWriter builds lines from
 * quoted texts, numbers and #TRUE# or #FALSE#, ParseRecord turns one line back into RecordItems,
 * and RecordReader hands out such items one after another across lines. An item keeps its kind and
 * converts on request, giving no value when the conversion makes no sense. The last tests take
 * whole texts through a file and check which encoding is chosen on disk.
 */
#include "core/line_record.h"

#include "platform/atomic_file.h"
#include "tests/platform/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace zv {
namespace {

using Kind = RecordItem::Kind;

TEST(RecordWriter, WritesEachKindInTheFileStyle) {
    struct Case {
        const char* name;
        std::string written;
        std::string expected;
    };
    // A line break inside a text would end the record early, so it becomes a blank, and CR LF
    // counts as one break and gives one blank. Negative zero is written as plain 0.
    const Case cases[] = {
        {"text", RecordWriter().Text("Hello").Str(), "\"Hello\""},
        {"empty text", RecordWriter().Text("").Str(), "\"\""},
        {"quote doubled", RecordWriter().Text("Say \"hi\"").Str(), "\"Say \"\"hi\"\"\""},
        {"comma kept inside quotes", RecordWriter().Text("a, b").Str(), "\"a, b\""},
        {"line breaks become blanks", RecordWriter().Text("a\r\nb\nc\rd").Str(), "\"a b c d\""},
        {"negative whole number", RecordWriter().Int(-250).Str(), "-250"},
        {"decimal", RecordWriter().Double(0.6).Str(), "0.6"},
        {"whole double without fraction", RecordWriter().Double(-30.0).Str(), "-30"},
        {"negative zero", RecordWriter().Double(-0.0).Str(), "0"},
        {"true", RecordWriter().Bool(true).Str(), "#TRUE#"},
        {"false", RecordWriter().Bool(false).Str(), "#FALSE#"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.written, c.expected) << c.name;
}

TEST(RecordWriter, SeparatesItemsAndEndsRecordsWithCrLf) {
    RecordWriter w;
    // Commas go between items only, and EndRecord resets this, so 3000 starts its line without
    // one. Backslashes are written as they are; only quotes are doubled.
    w.Int(12).Text("").Bool(true).Text("My Song").Text("C:\\x\\My Song.kar").Text("KAR").EndRecord();
    w.Int(3000).Text("FadeOutTime").EndRecord();
    EXPECT_EQ(w.Str(),
              "12,\"\",#TRUE#,\"My Song\",\"C:\\x\\My Song.kar\",\"KAR\"\r\n"
              "3000,\"FadeOutTime\"\r\n");
}

TEST(ParseRecord, ReadsWellFormedLines) {
    // Blanks around an item are dropped, and those inside quotes are kept. In the second item the
    // three quotes at the end are one doubled quote, which belongs to the text, and the closing
    // one.
    const auto items = ParseRecord(" 12 , \"a, \"\"b\"\"\" ,#FALSE#, -0.6 ,\"  blanks kept  \"");
    ASSERT_TRUE(items);
    ASSERT_EQ(items->size(), 5u);
    EXPECT_EQ((*items)[0].kind, Kind::Number);
    EXPECT_EQ((*items)[0].AsInt(), 12);
    EXPECT_EQ((*items)[1].kind, Kind::Text);
    EXPECT_EQ((*items)[1].text, "a, \"b\"");
    EXPECT_EQ((*items)[2].kind, Kind::Bool);
    // Compared with false instead of using EXPECT_FALSE, which would also pass if the item gave no
    // value at all.
    EXPECT_EQ((*items)[2].AsBool(), false);
    EXPECT_EQ((*items)[3].AsDouble(), -0.6);
    EXPECT_EQ((*items)[4].text, "  blanks kept  ");

    // A blank line is a valid record with no items, which is not the same as a refused line.
    const auto empty = ParseRecord("   ");
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->empty());
}

TEST(ParseRecord, RefusesMalformedLines) {
    // An item may not be missing between or after commas; an empty text has to be written as two
    // quotes. The C library's strtod would accept 0x10, inf and nan, so the number check has to be
    // stricter than that.
    const char* bad[] = {
        "\"unterminated",
        "\"text\"junk",
        "1,",
        "1,,2",
        ",1",
        "hello",
        "#TRUE",
        "0x10",
        "inf",
        "nan",
        "1.2.3",
        "--1",
        "\"a\" \"b\"",
    };
    for (const char* line : bad) EXPECT_FALSE(ParseRecord(line)) << line;
}

TEST(ParseRecord, GivesBackWhatTheWriterWrote) {
    // The last two texts look like a Boolean and a number. The quotes alone decide the kind, so
    // both must come back as text.
    const std::string texts[] = {
        "plain",
        "comma, and \"quotes\"",
        "\"",
        "\"\"",
        "ends with quote\"",
        "àèéìòù ÄÖÜß ñ € 日本語",
        "|F0 41 10 42 12 40 00 7F 00 41 F7|",
        "#TRUE#",
        "123",
    };
    for (const auto& t : texts) {
        RecordWriter w;
        w.Text(t).Int(-7).Double(93.25).Bool(true);
        const auto items = ParseRecord(w.Str());
        ASSERT_TRUE(items) << t;
        ASSERT_EQ(items->size(), 4u) << t;
        EXPECT_EQ((*items)[0].kind, Kind::Text) << t;
        EXPECT_EQ((*items)[0].text, t);
        EXPECT_EQ((*items)[1].AsInt(), -7);
        EXPECT_EQ((*items)[2].AsDouble(), 93.25);
        EXPECT_EQ((*items)[3].AsBool(), true);
    }
}

TEST(RecordItem, ConvertsBetweenKindsTheWayTheReadersNeed) {
    auto number = [](const char* s) {
        RecordItem i;
        i.kind = Kind::Number;
        i.text = s;
        return i;
    };
    // The kind is left at its default, which has to behave as a text: even "12" gives no number.
    RecordItem t;
    t.text = "12";
    RecordItem yes;
    yes.kind = Kind::Bool;
    yes.flag = true;

    // Fractions round half to even, as every "rounded" value in the program.
    EXPECT_EQ(number("2.5").AsInt(), 2);
    EXPECT_EQ(number("3.5").AsInt(), 4);
    EXPECT_EQ(number("-2.5").AsInt(), -2);
    EXPECT_EQ(number("+5").AsInt(), 5);
    // A double has 53 bits of precision and would round this value up to 2^63, which is out of
    // range, so whole numbers must be converted without passing through a double.
    EXPECT_EQ(number("9223372036854775807").AsInt(), INT64_MAX);
    // Out of range gives no value, neither a clamped nor a wrapped number.
    EXPECT_FALSE(number("1e300").AsInt());
    EXPECT_EQ(number("0").AsBool(), false);
    EXPECT_EQ(number("-1").AsBool(), true);
    // True counts as -1 and, as the check above shows, -1 counts as true, so a flag survives being
    // stored as a number.
    EXPECT_EQ(yes.AsInt(), -1);
    EXPECT_EQ(yes.AsText(), "#TRUE#");
    EXPECT_FALSE(t.AsInt()) << "a quoted text is not a number";
    EXPECT_FALSE(t.AsBool());
    EXPECT_EQ(number("-30").AsText(), "-30");
}

TEST(SplitLines, CutsAtEveryKindOfLineEnd) {
    struct Case {
        std::string text;
        std::vector<std::string> lines;
    };
    // A line end closes a line and does not open a new one: "a" with CR LF is one line, CR LF
    // alone is one empty line, and an empty text has no lines. CR LF is one cut, not two.
    const Case cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\r\n", {"a"}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\nb\rc\r\nd", {"a", "b", "c", "d"}},
        {"a\r\n\r\nb", {"a", "", "b"}},
        {"\r\n", {""}},
    };
    for (const auto& c : cases) {
        const auto got = SplitLines(c.text);
        EXPECT_EQ(std::vector<std::string>(got.begin(), got.end()), c.lines) << c.text;
    }
}

TEST(RecordReader, ReadsItemsAcrossLinesLikeTheFileReaders) {
    // A quick-list file: six items a record.
    RecordReader r("12,\"Info\",#TRUE#,\"Title\",\"C:\\a.kar\",\"KAR\"\r\n"
                   "0,\"\",#FALSE#,\"Other\",\"/b.mp3\",\"MP3\"\r\n");
    // The caller asks for the kinds in file order, and the reader moves to the next line by itself
    // once a line is used up.
    EXPECT_EQ(r.NextInt(), 12);
    EXPECT_EQ(r.NextText(), "Info");
    EXPECT_EQ(r.NextBool(), true);
    EXPECT_EQ(r.NextText(), "Title");
    EXPECT_EQ(r.NextText(), "C:\\a.kar");
    EXPECT_EQ(r.ItemsLeftOnLine(), 1u);
    EXPECT_EQ(r.NextText(), "KAR");
    EXPECT_FALSE(r.AtEnd());
    // Next takes an item of whatever kind, here the six of the second record.
    for (int i = 0; i < 6; ++i) EXPECT_TRUE(r.Next());
    EXPECT_TRUE(r.AtEnd());
    // Running out of items is the normal end, so it gives nothing but does not count as a failure.
    EXPECT_FALSE(r.Next());
    EXPECT_FALSE(r.Failed());
}

TEST(RecordReader, StopsAtAMalformedLineAndAtAWrongKind) {
    RecordReader r("1\r\n\"two\"\r\nnot a record\r\n4\r\n");
    EXPECT_EQ(r.NextInt(), 1);
    EXPECT_FALSE(r.NextInt()) << "a text where a number is expected";
    EXPECT_FALSE(r.NextInt());
    EXPECT_TRUE(r.Failed());
    // AtEnd becomes true after damage as well, so a loop over it stops, but only Failed tells a
    // broken file from a finished one. The 4 is not handed out.
    EXPECT_TRUE(r.AtEnd()) << "nothing after the bad line is read";
}

TEST(RecordReader, SkipsEmptyLines) {
    // Empty lines may stand before and between records, and the last record needs no line end.
    RecordReader r("\r\n1\r\n\r\n\r\n2");
    EXPECT_EQ(r.NextInt(), 1);
    EXPECT_EQ(r.NextInt(), 2);
    EXPECT_TRUE(r.AtEnd());
    EXPECT_FALSE(r.Failed());
}

struct LineFileTest : ::testing::Test {
    test::TempDir dir;
    // Initialised from dir, so it must stay declared after it.
    std::filesystem::path dir_ = dir.path();
};

TEST_F(LineFileTest, WritesWindows1252UnlessAValueDoesNotFit) {
    const auto path = dir_ / "list.f10list";
    const std::string latin = RecordWriter().Text("Café").EndRecord().Str();
    ASSERT_TRUE(WriteLineFile(path, latin, LineFileEncoding::Cp1252UnlessItDoesNotFit));
    // In memory the é is two bytes of UTF-8, and on disk it is the single byte E9. ReadLineFile
    // converts it back, so callers deal with UTF-8 only.
    EXPECT_EQ(platform::ReadFileBytes(path), std::string("\"Caf\xE9\"\r\n"));
    EXPECT_EQ(ReadLineFile(path), latin);

    // One character that does not fit switches the whole file to UTF-8, including the é that would
    // fit. The reader is not told the encoding and has to recognise it from the bytes.
    const std::string wide = RecordWriter().Text("Café 日本").EndRecord().Str();
    ASSERT_TRUE(WriteLineFile(path, wide, LineFileEncoding::Cp1252UnlessItDoesNotFit));
    EXPECT_EQ(platform::ReadFileBytes(path), wide) << "kept as UTF-8";
    EXPECT_EQ(ReadLineFile(path), wide);

    // The same text fits Windows-1252, but the Utf8 mode must not convert it.
    ASSERT_TRUE(WriteLineFile(path, latin, LineFileEncoding::Utf8));
    EXPECT_EQ(platform::ReadFileBytes(path), latin);
}

TEST_F(LineFileTest, ReportsFilesItCannotReadOrWrite) {
    EXPECT_FALSE(ReadLineFile(dir_ / "missing.ini"));
    std::string error;
    // The missing folder is not created: the write fails and says why in the error text.
    EXPECT_FALSE(WriteLineFile(dir_ / "missing" / "x.ini", "1\r\n", LineFileEncoding::Utf8, &error));
    EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace zv
