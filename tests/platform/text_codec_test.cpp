/*
 * Checks the conversion between Windows-1252 and UTF-8, the choice between the two for line files,
 * and the atomic replacement of a file. Encoding a line file prefers Windows-1252 and turns to
 * UTF-8 when a character does not fit or when the bytes would read back as UTF-8. Decoding relies
 * on that choice, since the bytes carry no mark of their encoding.
 */
#include "platform/atomic_file.h"
#include "platform/text_codec.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace zv::platform;

TEST(TextCodec, EveryByteSurvivesARoundTrip) {
    std::string all;
    // The counter is an int because an 8-bit one could never reach 256 and end the loop.
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    const std::string utf8 = Cp1252ToUtf8(all);
    EXPECT_TRUE(IsValidUtf8(utf8));
    // Starts at the opposite of the expected value, so a call that leaves the flag untouched fails
    // the test.
    bool lossless = false;
    EXPECT_EQ(Utf8ToCp1252(utf8, &lossless), all);
    EXPECT_TRUE(lossless);
}

TEST(TextCodec, KnownCharacters) {
    EXPECT_EQ(Cp1252ToUtf8("\x80"), "\u20AC");
    EXPECT_EQ(Cp1252ToUtf8("caff\xE8"), "caff\u00E8");
    bool lossless = true;
    EXPECT_EQ(Utf8ToCp1252("\u65E5x", &lossless), "?x");
    EXPECT_FALSE(lossless);
}

TEST(TextCodec, LineFilesPickTheirEncoding) {
    EXPECT_EQ(DecodeLineFileText("caff\xE8"), "caff\u00E8");       // Windows-1252
    EXPECT_EQ(DecodeLineFileText("caff\u00E8"), "caff\u00E8");     // UTF-8
    EXPECT_EQ(EncodeLineFileText("caff\u00E8"), "caff\xE8");       // fits: Windows-1252
    EXPECT_EQ(EncodeLineFileText("/m/\u65E5.kar"), "/m/\u65E5.kar");  // does not: UTF-8
    // Fits, but its Windows-1252 bytes are the UTF-8 of "é": UTF-8.
    EXPECT_EQ(EncodeLineFileText("Perch\u00C3\u00A9"), "Perch\u00C3\u00A9");
}

TEST(TextCodec, ALineFileReadsBackTheTextItWasWrittenFrom) {
    const char* const texts[] = {
        "plain ASCII",
        "caff\u00E8",
        "/m/\u65E5.kar",
        "Perch\u00C3\u00A9",            // 1252 bytes C3 A9: the UTF-8 of "é"
        "\u00E2\u20AC\u2122 quoted",     // 1252 bytes E2 80 99: the UTF-8 of "’"
        "\u00C3\u00A9 and \u00E8",       // 1252 bytes C3 A9 ... E8: not UTF-8, stays 1252
    };
    for (const char* t : texts) EXPECT_EQ(DecodeLineFileText(EncodeLineFileText(t)), t) << t;
    // The final E8 opens a sequence that never continues, so these bytes cannot be taken for
    // UTF-8.
    EXPECT_EQ(EncodeLineFileText("\u00C3\u00A9 and \u00E8"), "\xC3\xA9 and \xE8");
}

TEST(AtomicFile, ReplacesWholeAndKeepsOldOnFailure) {
    const auto dir = std::filesystem::temp_directory_path() / "zv_atomic_test";
    // The folder name is fixed, so leftovers of an interrupted run must go first.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const auto f = dir / "a.ini";
    ASSERT_TRUE(WriteFileAtomic(f, "old"));
    ASSERT_TRUE(WriteFileAtomic(f, "new contents"));
    EXPECT_EQ(ReadFileBytes(f).value(), "new contents");
    std::string err;
    EXPECT_FALSE(WriteFileAtomic(dir / "missing" / "b.ini", "x", &err));
    EXPECT_FALSE(err.empty());
    EXPECT_FALSE(ReadFileBytes(dir / "nothing").has_value());
    std::filesystem::remove_all(dir);
}
