// An MP3 whose ID3 tag holds a cover picture of 120 MiB, dropped on the
// window, loads and sounds like any other.

#include "tests/e2e/harness.h"

#include "platform/audio/mp3_encoder.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace zv::e2e {
namespace wmedia_big_tag {

// Writes the most significant byte first, since each cast keeps only the low eight bits: 6 becomes
// 00 00 00 06. The frame sizes of an ID3v2.3 tag take this plain form.
std::string Be32(uint32_t v) {
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
}
// Spreads the value over four bytes of seven bits each, top bit clear, as the tag header wants:
// 200 becomes 0, 0, 1, 72. It holds 28 bits, and the 120 MiB tag stays below that.
std::string Synchsafe(uint32_t v) {
    return {static_cast<char>((v >> 21) & 0x7F), static_cast<char>((v >> 14) & 0x7F), static_cast<char>((v >> 7) & 0x7F),
            static_cast<char>(v & 0x7F)};
}

TEST(BigTagMp3, AnMp3WithA120MiBCoverLoadsAndSounds) {
    QTemporaryDir songs;
    const std::string plain = songs.path().toStdString() + "/plain.mp3";
    constexpr int kRate = 48000;
    std::vector<int16_t> pcm(static_cast<size_t>(kRate) * 8 * 2);
    for (size_t i = 0; i < pcm.size() / 2; ++i)
        pcm[2 * i] = pcm[2 * i + 1] = static_cast<int16_t>(9000 * std::sin(2 * M_PI * 440 * double(i) / kRate));
    ASSERT_EQ(platform::EncodeMp3(pcm.data(), static_cast<int64_t>(pcm.size() / 2), 2, kRate, {128, false}, plain),
              platform::kMp3Ok);
    std::ifstream in(plain, std::ios::binary);
    const std::string audio((std::istreambuf_iterator<char>(in)), {});

    // The picture's data is a hole in the file: 120 MiB of zeros to read.
    const std::string song = songs.path().toStdString() + "/cover.mp3";
    constexpr uint32_t kPicture = 120u << 20;
    // The explicit length keeps the zero bytes inside the literal: encoding, MIME type, picture
    // type 3 and an empty description make 14 bytes.
    const std::string pictureHead("\0image/jpeg\0\x03\0", 14);
    std::string frames = "TIT2" + Be32(6) + std::string(2, '\0') + std::string("\0Cover", 6);
    frames += "APIC" + Be32(static_cast<uint32_t>(pictureHead.size()) + kPicture) + std::string(2, '\0') + pictureHead;
    // The tag size leaves out its own 10-byte header. The frames here take 16 + 24 = 40 bytes, so
    // it is 125829160.
    const uint32_t tag = static_cast<uint32_t>(frames.size()) + kPicture;
    {
        std::ofstream out(song, std::ios::binary | std::ios::trunc);
        out << "ID3" << '\x03' << '\0' << '\0' << Synchsafe(tag) << frames;
        // Seeks to the first byte after the tag; writing there leaves the gap to read as zeros.
        out.seekp(static_cast<std::streamoff>(10 + tag));
        out << audio;
    }
    Harness h;
    h.Drop({song});
    EXPECT_TRUE(h.RunUntil([&] { return RecentRms(h, 200) > 0.05f; }, 20000)) << "the song did not sound; status '" << h.StatusText() << "'";
}

}  // namespace wmedia_big_tag
}  // namespace zv::e2e
