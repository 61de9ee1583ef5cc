// A .kar whose one lyric event is a megabyte long plays, and the window goes
// on answering while the line is drawn and sung on every display tick.

#include "tests/e2e/harness.h"

#include "core/core_state.h"
#include "core/options.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>

#include <fstream>
#include <string>

namespace zv::e2e {
namespace wkar_long_lyric {

std::string Vlq(uint32_t v) {
    std::string out(1, static_cast<char>(v & 0x7F));
    while (v >>= 7) out.insert(out.begin(), static_cast<char>(0x80 | (v & 0x7F)));
    return out;
}
std::string Be32(uint32_t v) {
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
}

// Format 0 at 480 ticks a quarter, 120 bpm: the karaoke marker, then one
// line of a syllable on each of fifteen quarter notes and, at its end, one
// text event of `lyricBytes`.
void WriteKar(const std::string& path, size_t lyricBytes) {
    std::string lyric;
    while (lyric.size() < lyricBytes) lyric += "la la lalala ";
    auto text = [](const std::string& s) { return Vlq(0) + "\xFF\x01" + Vlq(static_cast<uint32_t>(s.size())) + s; };
    std::string t;
    t += Vlq(0) + "\xFF\x51\x03\x07\xA1\x20";
    t += text("@KMIDI KARAOKE FILE");
    for (int i = 0; i < 16; ++i) {
        t += text(i == 0 ? "\\Sing " : i < 15 ? "sing " : lyric);
        t += Vlq(0) + std::string("\x90\x3C\x64", 3);
        t += Vlq(480) + std::string("\x80\x3C\x00", 3);
    }
    t += Vlq(0) + std::string("\xFF\x2F\x00", 3);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << "MThd" << Be32(6) << std::string("\x00\x00\x00\x01\x01\xE0", 6) << "MTrk" << Be32(static_cast<uint32_t>(t.size())) << t;
}

TEST(LongLyricLine, AKarWithAMegabyteLyricEventPlaysAndTheWindowKeepsAnswering) {
    QTemporaryDir songs;
    const std::string song = songs.path().toStdString() + "/long.kar";
    WriteKar(song, 1u << 20);
    HarnessOptions o;
    o.args = {song};
    Harness h(o);
    const QRgb sung = FromOptionColour(h.app().core.opt.KarSungColor[0]);
    const QRgb unsung = FromOptionColour(h.app().core.opt.KarTextColor[0]);
    ASSERT_TRUE(h.RunUntil([&] { return CountColour(h.Grab(), unsung) > 0; }, 20000)) << "the line was not drawn";
    // The sung part grows syllable after syllable: the display ticks that
    // redraw the line each get their turn.
    int last = 0;
    for (int step = 0; step < 3; ++step) {
        SCOPED_TRACE(step);
        ASSERT_TRUE(h.RunUntil([&] { return CountColour(h.Grab(), sung) > last; }, 3000)) << "the window stopped answering";
        last = CountColour(h.Grab(), sung);
    }
    EXPECT_GT(h.NotesOn().size(), 0u);
}

}  // namespace wkar_long_lyric
}  // namespace zv::e2e
