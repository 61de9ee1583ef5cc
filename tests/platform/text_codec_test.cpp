#include "platform/atomic_file.h"
#include "platform/text_codec.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace zv::platform;

TEST(TextCodec, EveryByteSurvivesARoundTrip) {
    std::string all;
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    const std::string utf8 = Cp1252ToUtf8(all);
    EXPECT_TRUE(IsValidUtf8(utf8));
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
}

TEST(AtomicFile, ReplacesWholeAndKeepsOldOnFailure) {
    const auto dir = std::filesystem::temp_directory_path() / "zv_atomic_test";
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
