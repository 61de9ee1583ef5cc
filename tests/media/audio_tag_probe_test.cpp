// The header probe of an MP3 whose ID3v2 tag is huge (a cover picture of a
// hundred megabytes): it reads a bounded part of the file, still names the
// title, artist and composer, and the song loads at its true length.

#include "platform/audio/audio_decoder.h"
#include "platform/audio/mp3_encoder.h"
#include "tests/media/audio_test_util.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>

namespace zv::test {
namespace tag_probe_test {

using namespace zv::platform;
using audio_util::TempDir;

constexpr int kRate = 48000;

// Bytes this process has read from files so far.
int64_t BytesRead() {
    std::ifstream io("/proc/self/io");
    std::string key;
    int64_t value = 0;
    while (io >> key >> value)
        if (key == "rchar:") return value;
    return -1;
}

std::string Be32(uint32_t v) {
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
}
std::string Synchsafe(uint32_t v) {
    return {static_cast<char>((v >> 21) & 0x7F), static_cast<char>((v >> 14) & 0x7F), static_cast<char>((v >> 7) & 0x7F),
            static_cast<char>(v & 0x7F)};
}
std::string Frame(const std::string& id, const std::string& body) { return id + Be32(body.size()) + std::string(2, '\0') + body; }

// An ID3v2.3 tag with the three names (ISO-8859-1, UTF-16 with a byte-order
// mark, UTF-8 is 2.4 only) and a cover picture of `pictureBytes`, the
// picture's data left as a hole in the file; then `audio`.
void WriteTagged(const std::string& path, uint32_t pictureBytes, const std::string& audio) {
    std::string frames = Frame("TIT2", std::string("\0Vola colomba \xE9", 16));
    frames += Frame("TPE1", std::string("\x01\xFF\xFE" "A\0r\0t\0\xE9\0", 11));
    frames += Frame("TCOM", std::string("\0Compositore", 12));
    const std::string pictureHead = std::string("\0image/jpeg\0\x03\0", 14);
    frames += "APIC" + Be32(static_cast<uint32_t>(pictureHead.size()) + pictureBytes) + std::string(2, '\0') + pictureHead;
    const uint32_t tagSize = static_cast<uint32_t>(frames.size()) + pictureBytes;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << "ID3" << '\x03' << '\0' << '\0' << Synchsafe(tagSize) << frames;
    out.seekp(static_cast<std::streamoff>(10 + tagSize));
    out << audio;
}

TEST(AudioTagProbe, AHugeTagIsPassedOverWithinABoundAndItsNamesStillRead) {
    TempDir dir;
    const std::string plain = (dir / "plain.mp3").string();
    const auto pcm = MakePcm(kRate, 2, 3.0, [](int64_t i, int) { return 0.3 * std::sin(2 * M_PI * 440 * double(i) / kRate); });
    ASSERT_EQ(EncodeMp3(pcm.data(), static_cast<int64_t>(pcm.size() / 2), 2, kRate, {128, false}, plain), kMp3Ok);
    std::ifstream in(plain, std::ios::binary);
    const std::string audio((std::istreambuf_iterator<char>(in)), {});

    struct Case {
        const char* name;
        uint32_t pictureBytes;
    } cases[] = {{"small-cover.mp3", 2000}, {"huge-cover.mp3", 120u << 20}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = (dir / c.name).string();
        WriteTagged(path, c.pictureBytes, audio);
        const int64_t before = BytesRead();
        int code = -1;
        MediaTags tags;
        const int64_t ms = ProbeMediaLength(path, &code, &tags);
        const int64_t read = BytesRead() - before;
        EXPECT_EQ(code, kLoadOk);
        EXPECT_NEAR(ms, 3000, 60);
        EXPECT_LT(read, 16 << 20) << "bytes read by the probe";
        EXPECT_EQ(tags.title, "Vola colomba \xC3\xA9");
        EXPECT_EQ(tags.artist, "Art\xC3\xA9");
        EXPECT_EQ(tags.composer, "Compositore");

        DecodeOptions opt;
        std::shared_ptr<Sound> s;
        ASSERT_EQ(OpenSound(path, opt, s), kLoadOk);
        s->StartDecoding({}, {});
        s->WaitComplete();
        EXPECT_NEAR(s->LengthMs(), 3000, 30);
    }
}

}  // namespace tag_probe_test
}  // namespace zv::test
