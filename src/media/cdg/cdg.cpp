/*
 * Plays CD+G graphics in step with a song position. PlayCdgTo turns elapsed time into a number of
 * packets, reads them from the open file and executes each one. Drawing instructions change a
 * plane of 4-bit colour indices, and CanvasWriter copies the result through the colour table into
 * the RGB canvas picCDG. All state sits in CdgState; the App overloads fill in options and logo
 * and pass on to the versions that take it. OpenCdg has to come before playing, and a jump needs
 * SeekCdg first, because packets can only be run forwards.
 */
#include "media/cdg/cdg.h"

#include "core/app.h"
#include "core/core_state.h"
#include "media/video/video_state.h"

#include <QtGui/QPainter>

#include <algorithm>
#include <cstring>
#include <system_error>

namespace zv {

namespace {

constexpr int kPlaneSize = kCdgRows * kCdgColumns;

// Instruction codes as they stand in the low six bits of a packet's instruction byte.
enum Instruction {
    kMemoryPreset = 1,
    kBorderPreset = 2,
    kTileNormal = 6,
    kScrollPreset = 20,
    kScrollCopy = 24,
    kDefineTransparent = 28,
    kLoadColoursLow = 30,
    kLoadColoursHigh = 31,
    kTileXor = 38,
};

// The plane is stored column by column: the pixel below is one entry on, the pixel to the right
// kCdgRows entries on. DrawWholePlane steps through it by the same rule.
inline int PlaneIndex(int row, int column) { return row + column * kCdgRows; }

// Red in the low byte (the stored form) to the canvas's 0xAARRGGBB.
inline QRgb ToCanvas(std::uint32_t c) {
    return qRgb(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                static_cast<int>((c >> 16) & 0xFF));
}

void EnsureCanvas(CdgState& st) {
    // The canvas is rebuilt only when size or format differ. CanvasWriter depends on RGB32, as it
    // writes each pixel as one 32-bit value.
    if (st.picCDG.width() != kCdgCanvasWidth || st.picCDG.height() != kCdgCanvasHeight ||
        st.picCDG.format() != QImage::Format_RGB32) {
        st.picCDG = QImage(kCdgCanvasWidth, kCdgCanvasHeight, QImage::Format_RGB32);
        st.picCDG.fill(qRgb(0, 0, 0));
    }
}

// Writes go straight into the canvas's pixels: a drawn point costs one store.
class CanvasWriter {
public:
    // Takes the pixel pointer and a copy of the sixteen colours once. Create a writer after the
    // colour table is final and drop it before the canvas is copied or replaced, or it writes with
    // old colours or to old memory. Each writer counts as one canvas change, however many pixels
    // it draws.
    explicit CanvasWriter(CdgState& st) : st_(st) {
        EnsureCanvas(st);
        bits_ = st.picCDG.bits();  // detaches from a copy the display tick holds
        stride_ = static_cast<int>(st.picCDG.bytesPerLine() / 4);
        for (int i = 0; i < 16; ++i) rgb_[i] = ToCanvas(st.CdgColours[i]);
        ++st.picCDGChanges;
    }
    // Plane pixel with the display offsets; points right of the canvas fall off.
    void Draw(int row, int column, std::uint8_t index) {
        // CdgScroll keeps the offsets at 0 to 5 and 0 to 11, never negative, so only the right and
        // bottom edges need a test.
        const int x = column + st_.CdgHOffset;
        const int y = row + st_.CdgVOffset + kCdgCanvasTop;
        if (x >= kCdgCanvasWidth || y >= kCdgCanvasHeight) return;
        reinterpret_cast<QRgb*>(bits_)[y * stride_ + x] = rgb_[index & 15];
    }
    // Border pixels ignore the display offsets.
    void DrawFixed(int row, int column, std::uint8_t index) {
        // No bounds test: the caller must pass a row and column inside the plane.
        reinterpret_cast<QRgb*>(bits_)[(row + kCdgCanvasTop) * stride_ + column] = rgb_[index & 15];
    }
    // Row by row, so the canvas is written in memory order.
    void DrawWholePlane() {
        // The picture moves right by h, so the last h columns fall off. Rows are not tested, so
        // the canvas must have room for kCdgCanvasTop, the whole plane and the largest vertical
        // offset.
        const int h = st_.CdgHOffset;
        const int visible = kCdgCanvasWidth - h;
        for (int r = 0; r < kCdgRows; ++r) {
            QRgb* line = reinterpret_cast<QRgb*>(bits_) + (r + st_.CdgVOffset + kCdgCanvasTop) * stride_ + h;
            const std::uint8_t* plane = st_.CdgPixels.data() + r;
            for (int c = 0; c < visible; ++c) line[c] = rgb_[plane[c * kCdgRows] & 15];
        }
    }

private:
    CdgState& st_;
    uchar* bits_ = nullptr;
    int stride_ = 0;
    QRgb rgb_[16];
};

void CdgMemoryPreset(CdgState& st) {
    const CdgPacket& p = st.packet;
    // The low four bits number the repeats; only number 0 is carried out.
    if ((p.data[1] & 15) != 0) return;  // repeats of the same preset are skipped
    const std::uint8_t colour = p.data[0] & 15;
    st.CdgPixels.fill(colour);
    CanvasWriter(st).DrawWholePlane();
}

void CdgBorderPreset(CdgState& st) {
    // With the option off the packet changes neither plane nor canvas.
    if (!st.opt.CdgBorder) return;
    const std::uint8_t colour = st.packet.data[0] & 15;
    CanvasWriter w(st);
    // Plane and canvas are written together, so a later scroll or full redraw still finds the
    // border.
    auto set = [&](int r, int c) {
        st.CdgPixels[PlaneIndex(r, c)] = colour;
        w.DrawFixed(r, c, colour);
    };
    for (int r = 0; r < kCdgRows; ++r) {
        for (int c = 0; c < 6; ++c) set(r, c);
        for (int c = 294; c < kCdgColumns; ++c) set(r, c);
    }
    // The side columns above already cover the corners, so only columns 6 to 293 remain for the
    // top and bottom strips.
    for (int c = 6; c < 294; ++c) {
        for (int r = 0; r < 12; ++r) set(r, c);
        for (int r = 204; r < kCdgRows; ++r) set(r, c);
    }
}

void CdgTileBlock(CdgState& st, bool xorMode) {
    const CdgPacket& p = st.packet;
    const std::uint8_t colour0 = p.data[0] & 15;
    const std::uint8_t colour1 = p.data[1] & 15;
    const int top = (p.data[2] & 31) * 12;
    const int left = (p.data[3] & 63) * 6;
    // The last tile that fits starts at row 17 * 12 = 204 and column 49 * 6 = 294. The fields can
    // hold larger numbers, and such a tile is dropped whole, which keeps the plane writes in
    // range.
    if (top > 204 || left > 294) return;
    CanvasWriter w(st);
    for (int i = 0; i < 12; ++i) {
        const int pattern = p.data[4 + i] & 63;
        for (int j = 0; j < 6; ++j) {
            // Bit 5 is the leftmost pixel: pattern 33 (100001) sets the first and the last of the
            // six.
            const bool set = (pattern >> (5 - j)) & 1;
            const int r = top + i, c = left + j;
            std::uint8_t& px = st.CdgPixels[PlaneIndex(r, c)];
            const std::uint8_t colour = set ? colour1 : colour0;
            // XOR works on the colour index, not on the RGB value: index 5 with colour 3 gives 6,
            // and the same tile sent again restores 5.
            px = xorMode ? static_cast<std::uint8_t>((px ^ colour) & 15) : colour;
            w.Draw(r, c, px);
        }
    }
}

void CdgScroll(CdgState& st, bool preset) {
    const CdgPacket& p = st.packet;
    const std::uint8_t colour = p.data[0] & 15;
    const int h = p.data[1] & 63;
    const int v = p.data[2] & 63;
    // Bits 4 and 5 hold the direction, the low bits the fine offset. For h = 35 the command is 2,
    // a shift of 6 columns to the left, and the offset is 3.
    const int hCommand = (h & 48) / 16, hOffset = h & 7;
    const int vCommand = (v & 48) / 16, vOffset = v & 15;
    // Limited to less than one tile, 12 rows by 6 columns.
    st.CdgVOffset = std::min(vOffset, 11);
    st.CdgHOffset = std::min(hOffset, 5);
    const int vShift = vCommand == 1 ? 12 : vCommand == 2 ? -12 : 0;
    const int hShift = hCommand == 1 ? 6 : hCommand == 2 ? -6 : 0;
    if (vShift == 0 && hShift == 0) return;  // offsets only apply to later drawing

    // The shifted picture is built in a second plane, as moving in place would overwrite pixels
    // not yet read.
    std::array<std::uint8_t, kPlaneSize> work;
    for (int c = 0; c < kCdgColumns; ++c) {
        // Adding the width first keeps the remainder from going negative: column 2 shifted by -6
        // wraps to 296.
        const int nc = (c + kCdgColumns + hShift) % kCdgColumns;
        for (int r = 0; r < kCdgRows; ++r) {
            const int nr = (r + kCdgRows + vShift) % kCdgRows;
            work[PlaneIndex(nr, nc)] = st.CdgPixels[PlaneIndex(r, c)];
        }
    }
    // The copy form keeps the pixels that wrapped round. The preset form paints the strip they
    // landed in with the given colour.
    if (preset) {
        auto fillRows = [&](int from, int to) {
            for (int c = 0; c < kCdgColumns; ++c)
                for (int r = from; r < to; ++r) work[PlaneIndex(r, c)] = colour;
        };
        auto fillColumns = [&](int from, int to) {
            for (int c = from; c < to; ++c)
                for (int r = 0; r < kCdgRows; ++r) work[PlaneIndex(r, c)] = colour;
        };
        if (vShift > 0) fillRows(0, 12);
        if (vShift < 0) fillRows(204, kCdgRows);
        if (hShift > 0) fillColumns(0, 6);
        if (hShift < 0) fillColumns(294, kCdgColumns);
    }
    st.CdgPixels = work;
    // The writer reads the offsets set above, so the redraw shows shift and fine offset together.
    CanvasWriter(st).DrawWholePlane();
}

void CdgLoadColours(CdgState& st, int half) {
    const CdgPacket& p = st.packet;
    for (int i = 0; i < 8; ++i) {
        // Half 0 fills entries 0 to 7, half 1 entries 8 to 15, from two data bytes per colour.
        const int index = 8 * half + i;
        if (i == 0 && st.opt.CdgCustomBack)
            st.CdgColours[index] = st.opt.BackgroundColor & 0xFFFFFF;
        else
            st.CdgColours[index] = CdgColourValue(p.data[2 * i], p.data[2 * i + 1], st.opt);
    }
}

// Round half to even of d / 10, exactly, in integers.
std::int64_t StepsOf(std::int64_t d) {
    // Examples: 25 gives 2, 35 gives 4, and -25 gives -2. C++ division truncates towards zero, so
    // a negative remainder is first moved into 0 to 9.
    std::int64_t q = d / 10, r = d % 10;
    if (r < 0) {  // floor division
        q -= 1;
        r += 10;
    }
    if (r > 5 || (r == 5 && (q & 1) != 0)) q += 1;
    return q;
}

bool IEquals(const std::string& a, const std::string& b) {
    // Compared as Unicode text, so letters outside ASCII match whatever their case too.
    return QString::fromStdString(a).compare(QString::fromStdString(b), Qt::CaseInsensitive) == 0;
}

}  // namespace

std::uint32_t CdgColourValue(std::uint8_t hi, std::uint8_t lo, const CdgOptions& opt) {
    // Two six-bit bytes hold four bits per channel, and green is split across both. For hi = 45
    // and lo = 38 red is 11, green 4 + 2 = 6 and blue 6.
    const int red4 = (hi & 63) / 4;
    const int green4 = ((hi & 3) * 4) | ((lo & 63) / 16);
    const int blue4 = lo & 15;
    // Level 10 gives a factor of 17, which maps 15 to exactly 255. Higher levels are cut at 255,
    // so that no channel spills into the next one's byte.
    const int red = std::min(255, red4 * (opt.CdgRedLevel + 7));
    const int green = std::min(255, green4 * (opt.CdgGreenLevel + 7));
    const int blue = std::min(255, blue4 * (opt.CdgBlueLevel + 7));
    return static_cast<std::uint32_t>(red | (green << 8) | (blue << 16));
}

std::filesystem::path FindFileIgnoringCase(const std::string& path) {
    std::string p = path;
    std::replace(p.begin(), p.end(), '\\', '/');
    // The char8_t cast makes the path be read as UTF-8.
    const std::filesystem::path want(reinterpret_cast<const char8_t*>(p.c_str()));
    std::error_code ec;
    // An exact match wins before the directory is searched.
    if (std::filesystem::exists(want, ec)) return want;
    std::filesystem::path dir = want.parent_path();
    if (dir.empty()) dir = ".";
    const std::string name = want.filename().string();
    // Only the file name is matched loosely; the directory must exist as written. With the error
    // code, a directory that cannot be read ends the search with an empty result instead of an
    // exception.
    for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        if (IEquals(it->path().filename().string(), name)) return it->path();
    }
    return {};
}

CdgOptions ReadCdgOptions(const Settings& opt) {
    // Clamped before the narrowing, so 300 becomes 255 and does not wrap to 44.
    auto level = [](int v) { return static_cast<std::uint8_t>(std::clamp(v, 0, 255)); };
    CdgOptions o;
    o.CdgBorder = opt.CdgBorder;
    o.CdgCustomBack = opt.CdgCustomBack;
    o.BackgroundColor = static_cast<std::uint32_t>(opt.BackgroundColor) & 0xFFFFFF;
    o.CdgRedLevel = level(opt.CdgRedLevel);
    o.CdgGreenLevel = level(opt.CdgGreenLevel);
    o.CdgBlueLevel = level(opt.CdgBlueLevel);
    return o;
}

void OpenCdg(App& app, const std::string& path) {
    CdgState& st = app.video.cdg;
    st.opt = ReadCdgOptions(app.core.opt);
    const Picture& logo = app.core.pictures.PicSmallLogo;
    // Set before the open below, which paints the logo. Without a logo the picture is emptied, so
    // an earlier one does not stay.
    if (logo) st.PicSmallLogo = *logo;
    else st.PicSmallLogo = QImage();
    OpenCdg(st, path);
}

void PlayCdgTo(App& app, std::int64_t ms) {
    // Options may change between ticks (the options dialog applies at once).
    app.video.cdg.opt = ReadCdgOptions(app.core.opt);
    PlayCdgTo(app.video.cdg, ms);
}

void SeekCdg(App& app) { SeekCdg(app.video.cdg); }
void CloseCdg(App& app) { CloseCdg(app.video.cdg); }

// Clears the plane, clock and offsets but leaves the canvas alone, so the logo OpenCdg has just
// painted stays visible.
void ResetCdg(CdgState& st) {
    st.CdgPixels.fill(0);
    st.CdgResetting = true;
    st.CdgClockMs = 0;
    // The clock is already 0, so this makes zero steps and reads no packet.
    PlayCdgTo(st, 0);
    st.CdgHOffset = 0;
    st.CdgVOffset = 0;
    st.CdgResetting = false;
}

void OpenCdg(CdgState& st, const std::string& path) {
    EnsureCanvas(st);
    st.picCDG.fill(qRgb(0, 0, 0));
    // The block ends the painter before anything else uses the canvas.
    if (!st.PicSmallLogo.isNull()) {
        QPainter painter(&st.picCDG);
        painter.drawImage(0, 0, st.PicSmallLogo);
    }
    ++st.picCDGChanges;
    ResetCdg(st);
    st.file.reset();
    st.atEnd = false;
    const std::filesystem::path found = FindFileIgnoringCase(path);
    // When no file is found or it cannot be opened, st.file stays null and the first packet read
    // ends playback.
    if (!found.empty()) st.file.reset(std::fopen(found.c_str(), "rb"));
    PlayCdgTo(st, 0);
}

void PlayCdgTo(CdgState& st, std::int64_t ms) {
    // Three packets for each 10 ms make the 300 a second of CD+G. From clock 0, a call with 25
    // runs 2 steps (6 packets) and sets the clock to 20; a call with 50 then runs 3 steps. The
    // rounding rest stays in the difference, so errors do not add up.
    const std::int64_t n = StepsOf(ms - st.CdgClockMs);
    st.CdgClockMs += 10 * n;
    // An earlier time only moves the clock back; packets already executed are not undone.
    if (n <= 0) return;
    // A file that ended stays ended: nothing runs from a partial or missing packet.
    for (std::int64_t i = 0; i < 3 * n && !st.atEnd; ++i) {
        if (!ReadCdgPacket(st)) {
            st.atEnd = true;
            break;
        }
        ExecuteCdgPacket(st);
        if (st.CdgResetting) return;
    }
}

bool ReadCdgPacket(CdgState& st) {
    if (!st.file) return false;
    std::uint8_t buf[kCdgPacketSize];
    // A short read leaves st.packet as it was. The parity bytes are copied but not checked here.
    if (std::fread(buf, 1, sizeof buf, st.file.get()) != sizeof buf) return false;
    CdgPacket& p = st.packet;
    p.command = buf[0];
    p.instruction = buf[1];
    std::memcpy(p.parityQ.data(), buf + 2, 2);
    std::memcpy(p.data.data(), buf + 4, 16);
    std::memcpy(p.parityP.data(), buf + 20, 4);
    return true;
}

void ExecuteCdgPacket(CdgState& st) {
    // Command 9 marks a CD+G packet; others still use up their share of time. The top two bits of
    // both bytes are not part of the code and are masked off.
    if ((st.packet.command & 63) != 9) return;
    switch (st.packet.instruction & 63) {
        case kMemoryPreset: CdgMemoryPreset(st); break;
        case kBorderPreset: CdgBorderPreset(st); break;
        case kTileNormal: CdgTileBlock(st, false); break;
        case kScrollPreset: CdgScroll(st, true); break;
        case kScrollCopy: CdgScroll(st, false); break;
        case kDefineTransparent: st.CdgTransparent = st.packet.data[0] & 15; break;
        case kLoadColoursLow: CdgLoadColours(st, 0); break;
        case kLoadColoursHigh: CdgLoadColours(st, 1); break;
        case kTileXor: CdgTileBlock(st, true); break;
        default: break;
    }
}

void SeekCdg(CdgState& st) {
    if (st.file) {
        // Clears the end-of-file and error marks before the file is read again from the start.
        std::clearerr(st.file.get());
        std::fseek(st.file.get(), 0, SEEK_SET);
    }
    st.atEnd = false;
    // Brings the clock back to about 0: from 5000 it makes -500 steps and runs nothing. The next
    // PlayCdgTo then replays every packet up to its time, which rebuilds the picture.
    PlayCdgTo(st, 0);
}

// Plane and canvas keep the last picture; only the file is released.
void CloseCdg(CdgState& st) {
    st.file.reset();
    st.atEnd = false;
}

}  // namespace zv
