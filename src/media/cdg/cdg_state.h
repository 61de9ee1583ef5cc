#pragma once
// State of the CD+G graphics decoder: one decoder for the whole program, driven
// by the display tick on the user-interface thread.

#include <QtGui/QImage>

#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>

namespace zv {

// One 24-byte record of a CD+G file. Parity bytes are kept only so the record
// has the file's layout; they are never checked.
struct CdgPacket {
    std::uint8_t command = 0;      // low 6 bits; only 9 (graphics) is executed
    std::uint8_t instruction = 0;  // low 6 bits
    std::array<std::uint8_t, 2> parityQ{};
    std::array<std::uint8_t, 16> data{};  // d0 .. d15
    std::array<std::uint8_t, 4> parityP{};
};

// The option values the decoder reads, already validated (levels are bytes;
// BackgroundColor is a colour with red in the low byte, low 24 bits used).
struct CdgOptions {
    bool CdgBorder = false;
    bool CdgCustomBack = false;
    std::uint32_t BackgroundColor = 0;
    std::uint8_t CdgRedLevel = 10;
    std::uint8_t CdgGreenLevel = 10;
    std::uint8_t CdgBlueLevel = 10;
};

inline constexpr int kCdgRows = 216;
inline constexpr int kCdgColumns = 300;
inline constexpr int kCdgCanvasWidth = 300;
inline constexpr int kCdgCanvasHeight = 248;
inline constexpr int kCdgCanvasTop = 16;  // plane row 0 lies this far below the canvas top
inline constexpr int kCdgPacketSize = 24;

struct CdgFileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

struct CdgState {
    // Song time in ms up to which packets have been consumed; always a multiple
    // of 10. 64-bit so that any 32-bit song time, negative included, is safe.
    std::int64_t CdgClockMs = 0;
    bool CdgResetting = false;

    // The plane: colour indexes 0..15, stored column by column (row + column * 216).
    std::array<std::uint8_t, kCdgRows * kCdgColumns> CdgPixels{};
    // Colours with red in the low byte. Black at program start and deliberately
    // not reset between files: a file that loads no colours uses the last ones.
    std::array<std::uint32_t, 16> CdgColours{};
    int CdgHOffset = 0;  // 0..5
    int CdgVOffset = 0;  // 0..11
    int CdgTransparent = 0;  // recorded, unused: the canvas has no transparency

    // The canvas the display tick copies: 300 x 248, resolved colours. Never an
    // indexed image, so a colour load cannot recolour what is already drawn.
    QImage picCDG;
    // Bumped whenever the canvas may have changed; the display tick copies only then.
    std::uint64_t picCDGChanges = 0;
    // The small logo drawn at the canvas's top-left corner by OpenCdg (start-up
    // loads it from the program's resources; a null image draws nothing).
    QImage PicSmallLogo;

    CdgOptions opt;

    CdgPacket packet;  // the last packet read
    std::unique_ptr<std::FILE, CdgFileCloser> file;
    bool atEnd = false;  // the file ran out: nothing more executes until a seek or open
};

}  // namespace zv
