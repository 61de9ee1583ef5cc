// Fuzzes rectangle text on the real lyric surface: the input picks a
// rectangle, a format, a size and a condensed scale, then gives the text.
// The layout, the rows and the sung part across rows must never read out of
// bounds, and the sung count never exceeds the characters shown.
//
// Layout: byte 0 format bits (centre, word break, mnemonic), bytes 1-4 the
// rectangle (left, top, width, height in units of 8 px, signed for the
// corner), byte 5 the pixel size, byte 6 the scale (0: none), byte 7 the sung
// count, the rest the text (any bytes).

#include "platform/surface/qimage_lyric_surface.h"
#include "tests/fuzz/fuzz_support.h"

#include <QGuiApplication>
#include <QString>

#include <cstdint>
#include <string>

namespace {

void EnsureGui() {
    if (QGuiApplication::instance()) return;
    static int argc = 1;
    static char name[] = "fuzz_rect_text";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(argc, argv);
}

// Counted as the surface decodes the text: every invalid byte is one U+FFFD.
int CodePoints(const std::string& s) {
    return static_cast<int>(QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())).toUcs4().size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 8) return 0;
    EnsureGui();
    using namespace zv::platform;
    static QImageLyricSurface surface(320, 200);
    unsigned flags = 0;
    if (data[0] & 1) flags |= kTextCenter;
    if (data[0] & 2) flags |= kTextWordBreak;
    if (data[0] & 4) flags |= kTextMnemonic;
    const SurfaceRect r{static_cast<int8_t>(data[1]) * 8, static_cast<int8_t>(data[2]) * 8,
                        static_cast<int8_t>(data[1]) * 8 + data[3] * 8, static_cast<int8_t>(data[2]) * 8 + data[4] * 8};
    FontSpec font;
    font.family = "DejaVu Sans";
    font.pixelSize = 1 + data[5];
    surface.SetFont(font);
    const bool fitted = data[6] != 0;
    if (fitted) {
        FontSpec f = font;
        f.scaleX = data[6] / 128.0;
        surface.PushFit(f);
    }
    const std::string text(reinterpret_cast<const char*>(data + 8), size - 8);
    if (surface.DrawTextRect(r, text, flags, 0xFFFFFF) < 0) zv::fuzz::Fail("fuzz_rect_text", "negative height");
    const int n = surface.DrawSungRect(data[0] >> 3, r, text, flags, data[7], 0x0000FF);
    if (n < 0 || n > CodePoints(text) + 1 || n > data[7]) zv::fuzz::Fail("fuzz_rect_text", "sung count out of range");
    for (const auto& row : surface.RectTextRows(r, text, flags))
        if (row.first < 0 || row.count < 0 || row.width < 0) zv::fuzz::Fail("fuzz_rect_text", "bad row");
    if (fitted) surface.PopFit();
    if (surface.FitLive()) zv::fuzz::Fail("fuzz_rect_text", "fit left live");
    if ((data[0] & 0xF8) == 0xF8) surface.EraseAll();
    return 0;
}
