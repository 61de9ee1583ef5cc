// Compares the decoder with an independent one: FFmpeg's CD+G decoder (the
// library, in this process), on a generated file that uses every instruction.
// The two differ by design where our decoder keeps its own reading of the
// format (offsets, scrolls without a shift, diagonal wrap, colour loads that
// do not recolour); the fixture avoids those and each has its own
// hand-computed test.

#include "media/cdg/cdg.h"
#include "tests/video/cdg_writer.h"
#include "tests/video/ffmpeg_reference.h"

#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <gtest/gtest.h>

#include <random>

namespace zv {
namespace {

using test::CdgWriter;

// Every instruction, spread over about 1,200 packets (4 s of song time).
CdgWriter ReferenceFixture(int* markerPacket) {
    CdgWriter w;
    std::mt19937 rng(20261217);
    auto rnd = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    auto pattern = [&] {
        std::array<std::uint8_t, 12> p;
        for (auto& b : p) b = static_cast<std::uint8_t>(rnd(256));  // high bits must be ignored
        return p;
    };
    auto tiles = [&](int count) {
        for (int i = 0; i < count; ++i) {
            const int row = rnd(10) == 0 ? 18 + rnd(14) : rnd(18);      // some off the plane
            const int column = rnd(10) == 0 ? 50 + rnd(14) : rnd(50);
            w.Tile(rnd(16), rnd(16), row, column, pattern(), rnd(3) == 0);
            if (rnd(4) == 0) w.Nop();
        }
    };
    auto otherPackets = [&] {
        w.Raw(8, 6, {1, 2, 3, 4});                  // another command
        w.Raw(9, 7, {1, 2, 3, 4});                  // unknown instruction
        w.Raw(0, 1, {5});                           // a preset under command 0
        w.Transparent(rnd(16));
        w.Raw(0xC9, 0xC6, {1, 14, 3, 7, 63, 0, 63, 0, 63, 0, 63, 0, 63, 0, 63, 0});  // high bits set: a tile
        w.Raw(0x49, 0x86, {2, 13, 5, 9, 1, 2, 4, 8, 16, 32, 1, 2, 4, 8, 16, 32});
    };

    w.LoadColours(0, {0x000, 0xF00, 0x0F0, 0x00F, 0xFF0, 0x0FF, 0xF0F, 0x888});
    w.LoadColours(1, {0x123, 0x456, 0x789, 0xABC, 0xDEF, 0xFED, 0xCBA, 0x987});
    for (int i = 0; i < 10; ++i) w.Nop();
    w.MemoryPreset(1);
    w.MemoryPreset(7, 1);  // ignored by both
    w.BorderPreset(2);
    w.Raw(9, 2, {4, 0x30});  // border preset with high bits in its repeat byte
    tiles(150);
    otherPackets();
    // The marker: a whole screen of entry 15, which no frame before shows.
    *markerPacket = w.Count();
    w.MemoryPreset(15);
    for (int i = 0; i < 5; ++i) w.Nop();
    const int shifts[4][2] = {{1, 0}, {2, 0}, {0, 1}, {0, 2}};  // horizontal, vertical command
    for (bool preset : {true, false}) {
        for (const auto& s : shifts) {
            w.Scroll(preset, rnd(16), s[0], 0, s[1], 0);
            tiles(40);
            otherPackets();
        }
    }
    // A colour load after a full redraw: times after it are not compared until
    // the next full redraw.
    w.LoadColours(0, {0x000, 0x00F, 0x0F0, 0xF00, 0x0FF, 0xFF0, 0xF0F, 0x444});
    tiles(30);
    w.MemoryPreset(3);
    tiles(120);
    w.Scroll(false, 0, 2, 0, 0, 0);
    tiles(60);
    w.LoadColours(1, {0xFFF, 0xEEE, 0xDDD, 0xCCC, 0xBBB, 0xAAA, 0x999, 0x888});
    w.Scroll(true, 9, 0, 0, 1, 0);
    tiles(100);
    w.MemoryPreset(12, 0);
    tiles(80);
    return w;
}

TEST(CdgReference, MatchesFfmpegPixelForPixel) {
    QTemporaryDir dir;
    int marker = 0;
    const CdgWriter w = ReferenceFixture(&marker);
    ASSERT_GE(w.Count(), 900);
    const QString file = dir.filePath("fixture.cdg");
    w.Save(file.toStdString());
    videotest::CdgReference frames(file.toStdString());
    ASSERT_TRUE(frames.Ok()) << "FFmpeg's CD+G decoder is needed for this test";

    // The mapping of frames to packets: the marker appears in the frame of its
    // own packet and not before.
    {
        const QImage before = frames.FrameBefore(marker);
        const QImage at = frames.FrameBefore(marker + 1);
        ASSERT_FALSE(at.isNull());
        ASSERT_EQ(at.size(), QSize(300, 216));
        QImage all15(300, 216, QImage::Format_RGB32);
        all15.fill(qRgb(0x99, 0x88, 0x77));  // entry 15 = 0x987 at 17 per step
        EXPECT_EQ(at, all15);
        EXPECT_NE(before, all15);
    }

    // Comparable packet counts: after the first full redraw, with no colour
    // load since the last full redraw.
    std::vector<bool> comparable(static_cast<std::size_t>(w.Count()) + 1, false);
    bool redrawn = false, loadedSince = false;
    for (int k = 0; k < w.Count(); ++k) {
        const auto kind = w.kinds[static_cast<std::size_t>(k)];
        if (kind == CdgWriter::Kind::MemoryPreset || kind == CdgWriter::Kind::FullRedraw) {
            redrawn = true;
            loadedSince = false;
        } else if (kind == CdgWriter::Kind::ColourLoad) {
            loadedSince = true;
        }
        comparable[static_cast<std::size_t>(k) + 1] = redrawn && !loadedSince;
    }

    CdgState st;
    st.opt.CdgBorder = true;
    OpenCdg(st, file.toStdString());
    int compared = 0;
    for (int t = 0; t <= w.Count() * 10 / 3; t += 30) {
        PlayCdgTo(st, t);
        const int limit = static_cast<int>(3 * st.CdgClockMs / 10);
        if (limit > w.Count() || !comparable[static_cast<std::size_t>(limit)]) continue;
        const QImage ref = frames.FrameBefore(limit);
        ASSERT_FALSE(ref.isNull()) << t;
        ++compared;
        int mismatches = 0;
        for (int y = 0; y < 216 && mismatches < 5; ++y)
            for (int x = 0; x < 300 && mismatches < 5; ++x) {
                const QRgb ours = st.picCDG.pixel(x, y + 16) & 0xFFFFFF;
                const QRgb theirs = ref.pixel(x, y) & 0xFFFFFF;
                if (ours != theirs) {
                    ++mismatches;
                    ADD_FAILURE() << "t " << t << " packets " << limit << " at " << x << "," << y << ": ours "
                                  << std::hex << ours << " ffmpeg " << theirs;
                }
            }
    }
    EXPECT_GE(compared, 50);
}

}  // namespace
}  // namespace zv
