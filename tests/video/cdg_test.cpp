/*
 * Feeds the CD+G decoder with packet files made on the spot and compares its plane of colour
 * indices, its canvas and its clock with values worked out by hand. A typical test writes packets
 * with CdgWriter, opens the file into a CdgState, plays to a time and reads the state back. Each
 * step of 10 ms runs three packets, so Nop packets serve to push an instruction into a later step.
 * PlayCdgTo goes on from where the last call stopped, and SeekCdg returns to the first packet.
 */
#include "zv_paths.h"
#include "media/cdg/cdg.h"
#include "tests/video/cdg_writer.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <unistd.h>

namespace zv {
namespace {

using test::CdgWriter;

// One byte for each of the 12 rows of a tile, with six pixels in the low bits; 63 sets all six.
constexpr std::array<std::uint8_t, 12> kFull = {63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63};

// The plane is stored column by column, 216 rows each, so row 12 of column 6 is at 12 + 6 * 216 =
// 1308. The canvas shows the plane 16 rows lower, which is why canvas checks add 16 to the row.
std::uint8_t Plane(const CdgState& st, int row, int column) { return st.CdgPixels[row + column * 216]; }

// Canvas pixel as 0xRRGGBB.
std::uint32_t Canvas(const CdgState& st, int x, int y) { return st.picCDG.pixel(x, y) & 0xFFFFFF; }

// googletest builds a new fixture for each test, but a test that opens several files keeps the
// same st, so state that an open leaves alone, such as the colour table, carries over.
class Cdg : public ::testing::Test {
protected:
    QTemporaryDir dir;
    CdgState st;

    std::string PathOf(const std::string& name) { return dir.filePath(QString::fromStdString(name)).toStdString(); }
    void Open(const CdgWriter& w, const std::string& name = "song.cdg") {
        w.Save(PathOf(name));
        OpenCdg(st, PathOf(name));
    }
};

// A file whose packet k is a solid tile at its own place (row k / 50, column
// k % 50), so the packets executed can be read off the plane.
CdgWriter DistinctTiles(int count) {
    CdgWriter w;
    // The plane holds 18 rows of 50 tiles, so places repeat from packet 900 on. Packet 137 draws
    // at row 2, column 37.
    for (int k = 0; k < count; ++k) w.Solid(1, k / 50 % 18, k % 50);
    return w;
}

// Looks at the top-left pixel of each tile's place, which is enough because the tiles are solid.
// Counts above 900 would visit the same places again.
int TilesDrawn(const CdgState& st, int upTo) {
    int n = 0;
    for (int k = 0; k < upTo; ++k) n += Plane(st, (k / 50 % 18) * 12, (k % 50) * 6) == 1;
    return n;
}

// True when exactly tiles 0 .. count-1 are drawn: the decoder ran from the first packet.
bool ExactlyFirst(const CdgState& st, int count, int total) {
    // Compares drawn with expected for every place, so an extra tile fails just as a missing one
    // does.
    for (int k = 0; k < total; ++k)
        if ((Plane(st, (k / 50 % 18) * 12, (k % 50) * 6) == 1) != (k < count)) return false;
    return true;
}

// The fixture listed in data/make_cdg_goldens.py, packet for packet; the
// expected canvases were worked out there by hand.
TEST_F(Cdg, FortyPacketFixtureGivesTheGoldenCanvases) {
    // The numbers at the line ends are packet indices. At 50 ms packets 0 to 14 have run and at
    // 100 ms packets 0 to 29, so the scroll at 15 first shows in the last picture, and the one at
    // 30 must not show at all.
    CdgWriter w;
    w.LoadColours(0, {0x000, 0xF00, 0x0F0, 0x00F, 0xFF0, 0x0FF, 0xF0F, 0x888});  // 0
    w.Raw(8, 1, {3});                                                             // 1
    w.MemoryPreset(7);                                                            // 2
    // Octal 070 sets the left three pixels of a row and 007 the right three, so the halves swap
    // from row to row.
    w.Tile(1, 4, 2, 3, {070, 007, 070, 007, 070, 007, 070, 007, 070, 007, 070, 007});  // 3
    // Row 18 is one past the last tile row, so this draws nothing.
    w.Solid(5, 18, 3);                                                            // 4
    w.MemoryPreset(3, 1);                                                         // 5
    w.Solid(3, 17, 49);                                                           // 6
    for (int k = 7; k <= 9; ++k) w.Nop();
    // Lies on the tile of packet 3, whose colours are 1 and 4. The upper six rows are XORed with
    // 5, which turns 1 into 4 and 4 into 1; the lower six are XORed with 0 and stay.
    w.Tile(0, 5, 2, 3, {63, 63, 63, 63, 63, 63, 0, 0, 0, 0, 0, 0}, true);          // 10
    for (int k = 11; k <= 14; ++k) w.Nop();
    // Carries offsets without a shift: tiles from here on are drawn 2 pixels to the right and 3
    // down, and what is already on the canvas stays.
    w.Scroll(false, 0, 0, 2, 0, 3);                                               // 15
    w.Solid(2, 0, 0);                                                             // 16
    // Entry 2 turns from green to white between two tiles that use it, so packet 16 stays green
    // and packet 18 is white.
    w.LoadColours(0, {0x000, 0xF00, 0xFFF, 0x00F, 0xFF0, 0x0FF, 0xF0F, 0x888});  // 17
    w.Solid(2, 1, 1);                                                             // 18
    // With the offset of 2 this tile covers columns 296 to 301, and the last two fall off the
    // canvas.
    w.Solid(3, 5, 49);                                                            // 19
    for (int k = 20; k <= 29; ++k) w.Nop();
    w.Scroll(true, 1, 2, 0, 0, 0);                                                // 30
    for (int k = 31; k <= 39; ++k) w.Nop();
    ASSERT_EQ(w.Count(), 40);

    st.PicSmallLogo = QImage(40, 24, QImage::Format_RGB32);
    st.PicSmallLogo.fill(qRgb(128, 64, 32));
    Open(w);
    // The times must rise, because each call plays on from the one before.
    for (int t : {0, 50, 100}) {
        SCOPED_TRACE(t);
        PlayCdgTo(st, t);
        const QImage golden =
            QImage(QString(ZV_SOURCE_DIR "/tests/video/data/cdg_golden_%1ms.png").arg(t)).convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(golden.size(), QSize(300, 248));
        // Stops reporting after five pixels, so that a wrong picture does not flood the log.
        int wrong = 0;
        for (int y = 0; y < 248; ++y)
            for (int x = 0; x < 300; ++x)
                if ((st.picCDG.pixel(x, y) & 0xFFFFFF) != (golden.pixel(x, y) & 0xFFFFFF) && ++wrong <= 5)
                    ADD_FAILURE() << "at " << x << "," << y << std::hex << ": " << st.picCDG.pixel(x, y) << " want "
                                  << golden.pixel(x, y);
    }
}

TEST_F(Cdg, PacingRoundsHalfStepsToEvenAndMovesClockBothWays) {
    struct Case {
        std::int64_t startMs;  // reached first with PlayCdgTo
        std::int64_t t;
        int executed;  // by the second call
        std::int64_t clock;
    };
    // The distance from the clock is what gets rounded, not the time itself. From 30 to 65 is 3.5
    // steps, which rounds to 4 and gives 12 packets and a clock of 70; rounding 6.5 instead would
    // have ended at 60.
    const Case cases[] = {
        {0, 15, 6, 20},      // 1.5 steps -> 2
        {0, 25, 6, 20},      // 2.5 steps -> 2
        {0, 14, 3, 10},      // 1.4 -> 1
        {0, 4, 0, 0},        // 0.4 -> 0, clock stays
        {0, 5, 0, 0},        // 0.5 -> 0 (even)
        {100, 64, 0, 60},    // back by whole steps, nothing executes
        {100, 95, 0, 100},   // -0.5 -> 0
        {0, -15, 0, -20},    // negative time: -1.5 -> -2
        {30, 31, 0, 30},
        {30, 65, 12, 70},    // 3.5 -> 4
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "start " << c.startMs << " t " << c.t);
        // Opening again clears the plane and the clock, so no case depends on the one before it.
        Open(DistinctTiles(900));
        PlayCdgTo(st, c.startMs);
        // The tiles of the first call are subtracted, which leaves those the second call drew.
        const int before = TilesDrawn(st, 900);
        PlayCdgTo(st, c.t);
        EXPECT_EQ(TilesDrawn(st, 900) - before, c.executed);
        EXPECT_EQ(st.CdgClockMs, c.clock);
    }
}

TEST_F(Cdg, SeekReplaysFromTheFirstPacketKeepingThePicture) {
    Open(DistinctTiles(900));
    // 3000 ms are 300 steps of three packets, exactly the 900 in the file.
    PlayCdgTo(st, 3000);
    ASSERT_EQ(TilesDrawn(st, 900), 900);
    // A deep copy, so that later drawing cannot change the picture it is compared with.
    const QImage shown = st.picCDG.copy();
    SeekCdg(st);
    EXPECT_EQ(st.CdgClockMs, 0);
    EXPECT_EQ(st.picCDG, shown);  // the picture stays until overwritten
    st.CdgPixels.fill(0);         // so the replay can be read off the plane
    PlayCdgTo(st, 1234);
    EXPECT_EQ(st.CdgClockMs, 1230);
    // 1234 ms round to 123 steps, hence 369 packets counted from the start of the file.
    EXPECT_TRUE(ExactlyFirst(st, 3 * 123, 900));
}

TEST_F(Cdg, OpenPreparesCanvasWithLogoAndResetsPlaneClockAndOffsets) {
    st.PicSmallLogo = QImage(20, 10, QImage::Format_RGB32);
    st.PicSmallLogo.fill(qRgb(200, 10, 30));
    CdgWriter w;
    w.Scroll(false, 0, 0, 3, 0, 7);  // offsets only
    w.Solid(1, 0, 0);
    Open(w);
    PlayCdgTo(st, 10);
    ASSERT_EQ(st.CdgHOffset, 3);
    ASSERT_EQ(Plane(st, 0, 0), 1);
    const auto changes = st.picCDGChanges;

    OpenCdg(st, PathOf("song.cdg"));
    // The open redraws the canvas, and the change counter has to show it.
    EXPECT_GT(st.picCDGChanges, changes);
    EXPECT_EQ(st.CdgClockMs, 0);
    EXPECT_EQ(st.CdgHOffset, 0);
    EXPECT_EQ(st.CdgVOffset, 0);
    EXPECT_EQ(Plane(st, 0, 0), 0);
    ASSERT_EQ(st.picCDG.size(), QSize(300, 248));
    EXPECT_EQ(st.picCDG.format(), QImage::Format_RGB32);
    // The logo sits unscaled in the top-left corner and all else is black; 200, 10, 30 is
    // 0xC80A1E.
    for (int y = 0; y < 248; ++y)
        for (int x = 0; x < 300; ++x)
            ASSERT_EQ(Canvas(st, x, y), (x < 20 && y < 10) ? 0xC80A1Eu : 0u) << x << "," << y;
}

// A missing, empty or directory "file" leaves the canvas as the open made it,
// and every later call is a harmless no-op.
TEST_F(Cdg, UnusableFilesLeaveThePreparedCanvas) {
    std::filesystem::create_directory(PathOf("dir.cdg"));
    CdgWriter().Save(PathOf("empty.cdg"));
    for (const char* name : {"missing.cdg", "empty.cdg", "dir.cdg"}) {
        SCOPED_TRACE(name);
        // A fresh state for each name keeps one bad file from hiding the effect of another.
        CdgState s;
        s.PicSmallLogo = QImage(4, 4, QImage::Format_RGB32);
        s.PicSmallLogo.fill(qRgb(255, 255, 255));
        OpenCdg(s, PathOf(name));
        const QImage prepared = s.picCDG.copy();
        PlayCdgTo(s, 100000);
        SeekCdg(s);
        PlayCdgTo(s, 5000);
        CloseCdg(s);
        PlayCdgTo(s, 9000);
        EXPECT_EQ(s.picCDG, prepared);
        EXPECT_EQ(s.picCDG.size(), QSize(300, 248));
        // Leaves open how far the clock moves without a file, but it must stay on whole steps.
        EXPECT_EQ(s.CdgClockMs % 10, 0);
    }
}

// The last packet is an XOR tile; the 7 trailing bytes start another XOR tile
// packet. Re-running the stale packet buffer would undo the tile.
TEST_F(Cdg, EndOfFileStopsWithoutExecutingPartialPackets) {
    CdgWriter w;
    for (int k = 0; k < 9; ++k) w.Solid(1, 0, k);
    w.Tile(0, 5, 1, 0, kFull, true);
    ASSERT_EQ(w.Count(), 10);
    for (std::uint8_t b : {9, 38, 0, 5, 1, 0, 63}) w.bytes.push_back(b);
    Open(w);

    PlayCdgTo(st, 1000);
    // Ten packets last four steps, yet the clock goes on to the requested time.
    EXPECT_EQ(st.CdgClockMs, 1000);
    EXPECT_EQ(Plane(st, 12, 0), 5);
    for (int k = 0; k < 9; ++k) EXPECT_EQ(Plane(st, 0, k * 6), 1);
    const auto plane = st.CdgPixels;
    // Running the last tile once more would give 5 ^ 5 = 0, so an unchanged plane shows that
    // nothing ran after the end.
    PlayCdgTo(st, 2000);
    PlayCdgTo(st, 5000);
    EXPECT_EQ(st.CdgPixels, plane);
    EXPECT_EQ(st.CdgClockMs, 5000);

    // Seeking has to work even after reading has hit the end of the file.
    SeekCdg(st);
    st.CdgPixels.fill(0);
    PlayCdgTo(st, 30);  // 9 packets: the XOR tile is the tenth
    EXPECT_EQ(Plane(st, 0, 8 * 6), 1);
    EXPECT_EQ(Plane(st, 12, 0), 0);
    // The fourth step finds a single whole packet and must still run it.
    PlayCdgTo(st, 40);
    EXPECT_EQ(Plane(st, 12, 0), 5);
}

TEST_F(Cdg, MemoryPresetOnlyWithRepeatZero) {
    CdgWriter w;
    w.LoadColours(0, {0x000, 0x111, 0x222, 0x333, 0x444, 0x555, 0x666, 0x777});
    w.MemoryPreset(2);
    // Fills up the first step, so that the preset with repeat 1 runs alone in the second.
    w.Nop();
    w.MemoryPreset(5, 1);
    Open(w);
    PlayCdgTo(st, 10);
    EXPECT_EQ(Canvas(st, 150, 100), 0x222222u);
    const auto plane = st.CdgPixels;
    const QImage canvas = st.picCDG.copy();
    // The four corners show that the preset covers the border area as well.
    for (int r : {0, 215})
        for (int c : {0, 299}) EXPECT_EQ(Plane(st, r, c), 2);
    PlayCdgTo(st, 20);
    EXPECT_EQ(st.CdgPixels, plane);
    EXPECT_EQ(st.picCDG, canvas);
}

TEST_F(Cdg, BorderPresetOnlyWhenEnabledAndWithoutOffsets) {
    CdgWriter w;
    w.LoadColours(0, {0x000, 0xF00, 0x0F0, 0x00F, 0, 0, 0, 0});
    w.Scroll(false, 0, 0, 5, 0, 11);  // offsets that the border ignores
    w.BorderPreset(3);
    // The same state is used for both rounds, and each open clears the plane.
    for (bool enabled : {false, true}) {
        SCOPED_TRACE(enabled);
        st.opt.CdgBorder = enabled;
        Open(w);
        const QImage before = st.picCDG.copy();
        PlayCdgTo(st, 10);
        if (!enabled) {
            EXPECT_EQ(st.CdgPixels, decltype(st.CdgPixels){});
            EXPECT_EQ(st.picCDG, before);
            continue;
        }
        // The border is 6 columns wide at the sides and 12 rows high at top and bottom, so row 11
        // is the last one inside it and row 12 the first one outside.
        EXPECT_EQ(Plane(st, 100, 0), 3);
        EXPECT_EQ(Plane(st, 100, 299), 3);
        EXPECT_EQ(Plane(st, 11, 150), 3);
        EXPECT_EQ(Plane(st, 204, 150), 3);
        EXPECT_EQ(Plane(st, 12, 150), 0);
        EXPECT_EQ(Plane(st, 100, 6), 0);
        // With the offsets of 5 and 11 applied, the corner would have moved to (5, 27) and this
        // pixel would have stayed black.
        EXPECT_EQ(Canvas(st, 0, 16), 0x0000FFu);
        EXPECT_EQ(Canvas(st, 299, 231), 0x0000FFu);
        EXPECT_EQ(Canvas(st, 150, 16 + 12), 0u);  // inside the border
    }
}

TEST_F(Cdg, TileOutsideThePlaneIsIgnored) {
    // Row 18 and column 50 are the first values past the plane. By plain index arithmetic, row 18
    // would start at 216, which is the top of the next pixel column, and column 50 at 64800, just
    // past the last pixel. The third pair is the largest that 5 and 6 bits can hold.
    for (auto [row, column] : {std::pair{18, 0}, {0, 50}, {31, 63}}) {
        SCOPED_TRACE(testing::Message() << row << "," << column);
        CdgWriter w;
        w.LoadColours(0, {0x000, 0xFFF, 0, 0, 0, 0, 0, 0});
        w.Tile(1, 1, row, column, kFull);
        Open(w);
        const QImage before = st.picCDG.copy();
        PlayCdgTo(st, 10);
        EXPECT_EQ(st.CdgPixels, decltype(st.CdgPixels){});
        EXPECT_EQ(st.picCDG, before);
    }
}

TEST_F(Cdg, TileBitsMapLeftmostPixelToBitFiveAndXorTwiceRestores) {
    CdgWriter w;
    w.LoadColours(0, {0x000, 0x100, 0x200, 0x300, 0x400, 0x500, 0x600, 0x700});
    w.LoadColours(1, {0x800, 0x900, 0xA00, 0xB00, 0xC00, 0xD00, 0xE00, 0xF00});
    std::array<std::uint8_t, 12> pattern{};
    pattern[0] = 0b100000;  // only the leftmost pixel of row 0
    w.Tile(3, 12, 17, 49, pattern);  // the bottom-right tile: rows 204-215, columns 294-299
    // The two Nops give each XOR tile a step of its own, so the plane can be checked between them.
    for (int twice = 0; twice < 2; ++twice) {
        w.Tile(6, 9, 17, 49, {0b101010, 0b010101, 63, 0, 1, 2, 4, 8, 16, 32, 7, 56}, true);
        w.Nop();
        w.Nop();
    }
    Open(w);
    PlayCdgTo(st, 10);  // colours and the normal tile
    // A set bit takes the second colour, 12, and a clear bit the first, 3.
    EXPECT_EQ(Plane(st, 204, 294), 12);
    EXPECT_EQ(Plane(st, 204, 295), 3);
    EXPECT_EQ(Plane(st, 215, 299), 3);
    EXPECT_EQ(Canvas(st, 294, 204 + 16), 0xCC0000u);
    const auto plane = st.CdgPixels;
    const QImage canvas = st.picCDG.copy();
    PlayCdgTo(st, 20);  // the first XOR tile
    // The first row now has 0b101010, so pixel 294 is XORed with 9 and pixel 295 with 6.
    EXPECT_EQ(Plane(st, 204, 294), 12 ^ 9);
    EXPECT_EQ(Plane(st, 204, 295), 3 ^ 6);
    EXPECT_NE(st.picCDG, canvas);
    PlayCdgTo(st, 30);
    EXPECT_EQ(st.CdgPixels, plane);
    EXPECT_EQ(st.picCDG, canvas);
}

// Columns 0-5 of a marked plane, then a left shift: copy wraps them to 294-299,
// preset fills those with its colour instead.
TEST_F(Cdg, HorizontalScrollLeftWrapsOrFills) {
    for (bool preset : {false, true}) {
        SCOPED_TRACE(preset);
        CdgWriter w;
        w.LoadColours(0, {0x000, 0xF00, 0x0F0, 0x00F, 0, 0, 0, 0});
        w.MemoryPreset(0);
        // Colours 1 and 2 alternate by tile row, so that a slip in the vertical direction would
        // show too.
        for (int row = 0; row < 18; ++row) w.Solid(1 + row % 2, row, 0);
        w.Solid(3, 5, 1);  // columns 6-11 of rows 60-71
        w.Scroll(preset, 3, 2, 0, 0, 0);
        Open(w);
        // The file has 22 packets, and eight steps are enough for 24.
        PlayCdgTo(st, 80);
        for (int r = 0; r < 216; ++r) {
            const int marked = 1 + (r / 12) % 2;
            for (int c = 294; c < 300; ++c) ASSERT_EQ(Plane(st, r, c), preset ? 3 : marked) << r << "," << c;
            // Column 0 now holds what was in column 6, which is colour 3 in the rows of the extra
            // tile and 0 elsewhere.
            ASSERT_EQ(Plane(st, r, 0), (r >= 60 && r < 72) ? 3 : 0) << r;
        }
        EXPECT_EQ(Canvas(st, 0, 60 + 16), 0x0000FFu);
        EXPECT_EQ(Canvas(st, 299, 16), preset ? 0x0000FFu : 0xFF0000u);
    }
}

TEST_F(Cdg, VerticalScrollPresetFillsTheRowsThatMovedIn) {
    struct Case {
        int vCommand;
        int filledFrom;  // rows filledFrom .. +11 get the colour
        int tileLandsAt; // the tile drawn at rows 12-23 moves here
    };
    // Command 1 moves the plane down by 12 rows and command 2 moves it up, so the filled band is
    // at the top or at the bottom.
    for (const Case& c : {Case{1, 0, 24}, Case{2, 204, 0}}) {
        SCOPED_TRACE(c.vCommand);
        CdgWriter w;
        w.Solid(1, 1, 10);
        w.Scroll(true, 4, 0, 0, c.vCommand, 0);
        Open(w);
        PlayCdgTo(st, 10);
        for (int r = c.filledFrom; r < c.filledFrom + 12; ++r) EXPECT_EQ(Plane(st, r, 150), 4);
        // This and the next check take opposite corners of the moved tile, rows 0 and 11 and
        // columns 0 and 5.
        EXPECT_EQ(Plane(st, c.tileLandsAt, 60), 1);
        EXPECT_EQ(Plane(st, c.tileLandsAt + 11, 65), 1);
    }
}

// Both shift commands set: the plane wraps in both directions at once.
TEST_F(Cdg, DiagonalScrollCopyWrapsBothWays) {
    CdgWriter w;
    w.LoadColours(0, {0x000, 0xF00, 0x0F0, 0x00F, 0, 0, 0, 0});
    w.Solid(1, 0, 49);   // rows 0-11, columns 294-299
    w.Solid(2, 17, 0);   // rows 204-215, columns 0-5
    w.Scroll(false, 0, 1, 0, 2, 0);  // right 6, up 12
    Open(w);
    PlayCdgTo(st, 20);
    for (int r = 0; r < 216; ++r)
        for (int c = 0; c < 300; ++c) {
            // Hand-computed: (r, c) came from ((r + 12) mod 216, (c + 294) mod 300).
            const int fromR = (r + 12) % 216, fromC = (c + 294) % 300;
            int want = 0;
            if (fromR < 12 && fromC >= 294) want = 1;
            if (fromR >= 204 && fromC < 6) want = 2;
            ASSERT_EQ(Plane(st, r, c), want) << r << "," << c;
        }
    // Spot checks in the canvas: tile 1 now at rows 204-215, columns 0-5.
    EXPECT_EQ(Canvas(st, 0, 204 + 16), 0xFF0000u);
    // Tile 2 moved from row 204, column 0 to row 192, column 6.
    EXPECT_EQ(Canvas(st, 6, 192 + 16), 0x00FF00u);
    EXPECT_EQ(Canvas(st, 100, 100), 0u);
}

TEST_F(Cdg, ScrollWithoutShiftOnlyMovesLaterDrawing) {
    CdgWriter w;
    w.LoadColours(0, {0x000, 0xFFF, 0, 0, 0, 0, 0, 0});
    w.Solid(1, 0, 0);
    w.Scroll(true, 1, 3, 5, 0, 9);  // commands 0 and 3: no shift; offsets 5 and 9
    w.Solid(1, 2, 2);
    Open(w);
    // The first step ends with the scroll; the second tile is left for the next one.
    PlayCdgTo(st, 10);
    const QImage afterScroll = st.picCDG.copy();
    EXPECT_EQ(st.CdgHOffset, 5);
    EXPECT_EQ(st.CdgVOffset, 9);
    EXPECT_EQ(Canvas(st, 0, 16), 0xFFFFFFu);
    EXPECT_EQ(Canvas(st, 10, 25), 0u);  // the plane was not redrawn at the new offsets
    PlayCdgTo(st, 20);
    // Tile (2, 2) starts at column 12, row 24 of the plane, so the offsets put its corner at (17,
    // 49) on the canvas. The next three checks pin its left edge and its last row.
    EXPECT_EQ(Canvas(st, 12 + 5, 24 + 9 + 16), 0xFFFFFFu);
    EXPECT_EQ(Canvas(st, 12 + 4, 24 + 9 + 16), 0u);
    EXPECT_EQ(Canvas(st, 17 + 5, 35 + 9 + 16), 0xFFFFFFu);
    EXPECT_EQ(Canvas(st, 17 + 5, 36 + 9 + 16), 0u);
    EXPECT_NE(st.picCDG, afterScroll);
}

TEST_F(Cdg, OffsetsAreClampedAndPointsRightOfTheCanvasFallOff) {
    CdgWriter w;
    w.LoadColours(0, {0x000, 0xFFF, 0, 0, 0, 0, 0, 0});
    w.Scroll(false, 0, 0, 7, 0, 15);  // 7 -> 5, 15 -> 11
    w.Solid(1, 17, 49);
    Open(w);
    PlayCdgTo(st, 10);
    EXPECT_EQ(st.CdgHOffset, 5);
    EXPECT_EQ(st.CdgVOffset, 11);
    // The tile would cover columns 299 to 304, so a single column of it remains. Downwards there
    // is room: row 215 lands at 242 of 248.
    EXPECT_EQ(Canvas(st, 299, 204 + 11 + 16), 0xFFFFFFu);  // column 294 shifted by 5
    EXPECT_EQ(Canvas(st, 299, 215 + 11 + 16), 0xFFFFFFu);
    EXPECT_EQ(Canvas(st, 298, 215 + 11 + 16), 0u);
}

TEST(CdgColours, ComponentsAreScaledByLevelPlusSevenAndCapped) {
    struct Case {
        std::uint16_t rgb;
        int red, green, blue;  // levels
        std::uint32_t want;    // red in the low byte
    };
    // Each 4-bit component is multiplied by its level plus 7, so level 10 gives 17 a step and
    // level 0 still gives 7. Red ends up in the low byte: 0x123 becomes 0x11 red, 0x22 green and
    // 0x33 blue, written 0x332211.
    const Case cases[] = {
        {0xFFF, 10, 10, 10, 0xFFFFFF},
        {0x123, 10, 10, 10, 0x332211},
        {0xF00, 20, 10, 10, 0x0000FF},   // 15 * 27 = 405 -> 255
        {0x0F0, 10, 0, 10, 0x006900},    // 15 * 7 = 105
        {0x001, 10, 10, 255, 0xFF0000},  // 1 * 262 -> 255
        {0x8C4, 10, 10, 10, 0x44CC88},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rgb);
        CdgOptions opt;
        opt.CdgRedLevel = std::uint8_t(c.red);
        opt.CdgGreenLevel = std::uint8_t(c.green);
        opt.CdgBlueLevel = std::uint8_t(c.blue);
        const int r = c.rgb >> 8 & 15, g = c.rgb >> 4 & 15, b = c.rgb & 15;
        // Packs the colour into two 6-bit bytes as a packet holds it, with green split between
        // them. 0x8C4 has red 8, green 12 and blue 4, which gives 35 and 4.
        EXPECT_EQ(CdgColourValue(std::uint8_t(r << 2 | g >> 2), std::uint8_t((g & 3) << 4 | b), opt), c.want);
    }
}

TEST_F(Cdg, CustomBackgroundReplacesEntriesZeroAndEight) {
    st.opt.CdgCustomBack = true;
    st.opt.BackgroundColor = 0xAB123456;  // only the low 24 bits are a colour
    CdgWriter w;
    // Both loads ask for white in their first entry, which the background must override; the
    // second entries show that the others load as usual.
    w.LoadColours(0, {0xFFF, 0xF00, 0, 0, 0, 0, 0, 0});
    w.LoadColours(1, {0xFFF, 0x0F0, 0, 0, 0, 0, 0, 0});
    w.MemoryPreset(8);
    Open(w);
    PlayCdgTo(st, 10);
    EXPECT_EQ(st.CdgColours[0], 0x123456u);
    EXPECT_EQ(st.CdgColours[8], 0x123456u);
    EXPECT_EQ(st.CdgColours[1], 0x0000FFu);
    EXPECT_EQ(st.CdgColours[9], 0x00FF00u);
    // The table keeps red in the low byte, so 0x123456 appears on the canvas with its outer bytes
    // swapped.
    EXPECT_EQ(Canvas(st, 100, 100), 0x563412u);
}

TEST_F(Cdg, ColourLoadsKeepDrawnPixelsAndCarryOverToTheNextFile) {
    CdgWriter first;
    first.LoadColours(0, {0x000, 0xF00, 0, 0, 0, 0, 0, 0});
    first.MemoryPreset(1);
    // Turns entry 1 from red to blue in the same step as the preset that has just filled the
    // screen with it.
    first.LoadColours(0, {0x000, 0x00F, 0, 0, 0, 0, 0, 0});
    first.Solid(1, 0, 0);
    first.Nop();
    first.Nop();
    first.MemoryPreset(1);
    Open(first, "first.cdg");
    PlayCdgTo(st, 10);
    EXPECT_EQ(Canvas(st, 100, 100), 0xFF0000u);
    EXPECT_EQ(Canvas(st, 0, 16), 0xFF0000u);  // the load did not recolour
    PlayCdgTo(st, 20);
    EXPECT_EQ(Canvas(st, 0, 16), 0x0000FFu);   // a tile drawn after it uses the new table
    EXPECT_EQ(Canvas(st, 100, 100), 0xFF0000u);
    PlayCdgTo(st, 30);
    EXPECT_EQ(Canvas(st, 100, 100), 0x0000FFu);  // the next preset redraws with it

    CdgWriter second;
    second.MemoryPreset(1);
    // The Nops hold the colour load back to the second step, so the first preset has to use the
    // table left by the first file.
    second.Nop();
    second.Nop();
    second.LoadColours(0, {0x000, 0x0F0, 0, 0, 0, 0, 0, 0});
    second.MemoryPreset(1);
    Open(second, "second.cdg");
    PlayCdgTo(st, 10);
    EXPECT_EQ(Canvas(st, 100, 100), 0x0000FFu);  // still the first file's colours
    PlayCdgTo(st, 20);
    EXPECT_EQ(Canvas(st, 100, 100), 0x00FF00u);
}

TEST_F(Cdg, OnlyGraphicsCommandsAndKnownInstructionsRun) {
    CdgWriter w;
    w.Raw(8, 1, {1});                  // another command
    w.Raw(9, 7, {1});                  // unknown instruction
    w.Raw(0xC9, 0xC1, {2});            // high bits ignored: a Memory Preset of 2
    Open(w);
    PlayCdgTo(st, 10);
    EXPECT_EQ(Plane(st, 100, 100), 2);
    // Starts an empty packet list; the open that follows clears the 2 from the plane.
    w = CdgWriter();
    w.Raw(8, 1, {1});
    w.Raw(9, 7, {1});
    w.Transparent(5);
    Open(w);
    PlayCdgTo(st, 10);
    // Neither the skipped packets nor the transparent colour draw anything; the latter just stores
    // its index.
    EXPECT_EQ(Plane(st, 100, 100), 0);
    EXPECT_EQ(st.CdgTransparent, 5);
}

TEST_F(Cdg, CompanionIsFoundIgnoringCaseAndWithBackslashes) {
    CdgWriter w;
    w.Solid(1, 0, 0);
    w.Save(PathOf("Song.CDG"));
    // The file on disk is Song.CDG, so where case matters neither spelling matches it exactly.
    for (std::string path : {PathOf("Song.cdg"), PathOf("song.cdg")}) {
        SCOPED_TRACE(path);
        CdgState s;
        OpenCdg(s, path);
        PlayCdgTo(s, 10);
        EXPECT_EQ(Plane(s, 0, 0), 1);
    }
    std::string back = PathOf("Song.cdg");
    std::replace(back.begin(), back.end(), '/', '\\');
    EXPECT_EQ(FindFileIgnoringCase(back), std::filesystem::path(PathOf("Song.CDG")));
    EXPECT_TRUE(FindFileIgnoringCase(PathOf("other.cdg")).empty());
}

// Linux lists the open files of a process as symbolic links in /proc/self/fd. Paths are compared
// as spelled, so the argument must be the absolute path with links resolved. Errors are swallowed:
// an unreadable link does not count, and without the directory the result is 0.
int OpenDescriptorsTo(const std::filesystem::path& file) {
    int n = 0;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd", ec)) {
        std::error_code ec2;
        if (std::filesystem::read_symlink(e.path(), ec2) == file) ++n;
    }
    return n;
}

TEST_F(Cdg, OpeningAgainReleasesTheOldFile) {
    CdgWriter a, b;
    a.Solid(1, 0, 0);
    // Drawn one column further than the tile of the other file, so the plane tells which file was
    // played.
    b.Solid(1, 0, 1);
    a.Save(PathOf("a.cdg"));
    b.Save(PathOf("b.cdg"));
    OpenCdg(st, PathOf("a.cdg"));
    EXPECT_EQ(OpenDescriptorsTo(PathOf("a.cdg")), 1);
    // No CloseCdg comes first: opening must release the old descriptor by itself.
    OpenCdg(st, PathOf("b.cdg"));
    EXPECT_EQ(OpenDescriptorsTo(PathOf("a.cdg")), 0);
    PlayCdgTo(st, 10);
    EXPECT_EQ(Plane(st, 0, 0), 0);
    EXPECT_EQ(Plane(st, 0, 6), 1);
    CloseCdg(st);
    EXPECT_EQ(OpenDescriptorsTo(PathOf("b.cdg")), 0);
}

// Counts the events a receiver gets, to show a decode delivers none.
class EventCounter : public QObject {
public:
    int events = 0;
    // Returns false so that the event still reaches its receiver; a queued call arrives as a
    // MetaCall event.
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Timer || e->type() == QEvent::MetaCall) ++events;
        return false;
    }
};

TEST_F(Cdg, DecodingNeverDeliversEvents) {
    // Static because QCoreApplication keeps references to these arguments as long as it lives,
    // which is longer than this test.
    static int argc = 1;
    static char name[] = "zv_tests";
    static char* argv[] = {name, nullptr};
    // Qt allows one application object per process, so an existing one is used.
    if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);

    CdgWriter w;  // three minutes: 54,000 packets
    for (int k = 0; k < 54000; ++k) {
        // A preset opens every 3000 packets, and tiles fill the rest, half of them XOR.
        if (k % 3000 == 0) w.MemoryPreset(k / 3000 % 16);
        else w.Tile(k % 16, (k + 5) % 16, k % 18, k % 50, kFull, k % 2 == 0);
    }
    Open(w);

    QObject target;
    EventCounter counter;
    target.installEventFilter(&counter);
    bool queuedRan = false, timerRan = false;
    // Both callbacks have target as their context, so one still pending at the end of the test is
    // dropped with it instead of running on locals that are gone.
    QMetaObject::invokeMethod(&target, [&] { queuedRan = true; }, Qt::QueuedConnection);
    QTimer::singleShot(0, &target, [&] { timerRan = true; });

    // Decodes the whole file in one call, 18,000 steps, which would give a hidden event loop ample
    // time to run the callbacks.
    PlayCdgTo(st, 180000);
    EXPECT_EQ(st.CdgClockMs, 180000);
    EXPECT_FALSE(queuedRan);
    EXPECT_FALSE(timerRan);
    EXPECT_EQ(counter.events, 0);

    QCoreApplication::sendPostedEvents();  // both were pending all along
    EXPECT_TRUE(queuedRan);
}

}  // namespace
}  // namespace zv
