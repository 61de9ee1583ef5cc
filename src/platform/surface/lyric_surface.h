#pragma once
// The drawing surface every lyric renderer paints on: the main window's lyric
// stage, the karaoke monitor, the lyrics over video. Renderers are engine code
// and see only this interface; the real back end keeps persistent layers
// (text, sung, ball) over a background and a widget composes them when it
// paints. What was drawn stays until an erase covers it.
//
// Coordinates are device pixels of the surface. A text position is the
// top-left corner of the text cell (not the baseline). Colours are stored
// colour values: 0x00BBGGRR, red in the low byte.

#include <cstdint>
#include <string>

namespace zv::platform {

using ColorRef = uint32_t;

struct SurfaceRect {
    int left = 0;
    int top = 0;
    int right = 0;    // exclusive
    int bottom = 0;   // exclusive
};

// A font as the options and layouts name it. Sizes are points at 96 dpi
// (px = round(pt * 4 / 3)); pixelSize, when set (> 0), wins over pointSize.
// scaleX squeezes the glyphs horizontally (1 = unscaled).
struct FontSpec {
    std::string family = "Tahoma";
    double pointSize = 36.0;
    int pixelSize = 0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeout = false;
    double scaleX = 1.0;
    // When > 0 it wins over both sizes: the pixel size is the one whose
    // ascent + descent equals this cell height.
    int cellHeight = 0;
};

// Formats of rectangle text. 0 is left-aligned from the top; texts are drawn
// literally ("&" is a character) unless kTextMnemonic asks otherwise.
inline constexpr unsigned kTextLeft = 0;
inline constexpr unsigned kTextCenter = 1;       // each row centred in the rectangle
inline constexpr unsigned kTextWordBreak = 16;   // rows wrap between words, never inside one
// A single "&" is hidden and underlines the next character, "&&" shows one
// "&", a final lone "&" is dropped (see ApplyMnemonicPrefix).
inline constexpr unsigned kTextMnemonic = 0x10000;

// Font pixel sizes are kept inside this range whatever a setting asks.
inline constexpr int kMinFontPixels = 1;
inline constexpr int kMaxFontPixels = 2048;

class ILyricSurface {
public:
    virtual ~ILyricSurface() = default;

    virtual int Width() const = 0;
    virtual int Height() const = 0;

    // The font in use. A fit (PushFit) replaces it until the matching PopFit;
    // at most one fit is live at a time.
    virtual void SetFont(const FontSpec& font) = 0;
    virtual const FontSpec& Font() const = 0;
    // The font set by SetFont, whether or not a fit replaces it now.
    virtual const FontSpec& BaseFont() const = 0;
    virtual void PushFit(const FontSpec& fitted) = 0;
    virtual void PopFit() = 0;
    virtual bool FitLive() const = 0;

    // Metrics of the font in use (after any fit), in pixels.
    // Advance of the first `chars` characters of a UTF-8 text (all when
    // negative), rounded up to a grapheme boundary; includes scaleX.
    virtual int TextAdvance(const std::string& utf8, int chars = -1) const = 0;
    virtual int CellHeight() const = 0;
    virtual int Ascent() const = 0;

    // Draws a text with its cell's top-left corner at (x, y) on the text layer.
    virtual void DrawText(int x, int y, const std::string& utf8, ColorRef color) = 0;

    // Overpaints the sung part of a slot: the whole shown text in the sung
    // colour, clipped horizontally to [x, x + advance of the first sungChars
    // characters). The span painted for a slot only ever widens until an
    // erase covers the slot's origin. Returns that boundary width b.
    virtual int DrawSung(int slot, int x, int y, const std::string& shownUtf8, int sungChars,
                         ColorRef color) = 0;

    // Draws a text into a rectangle on the text layer, clipped to it. Rows
    // break at CR, LF or CR LF and, with kTextWordBreak, between words that
    // would pass the right edge. The text is laid out in the font in use; a
    // horizontal scale lays it out at width / scaleX and squeezes the result.
    // Returns the height of the laid-out rows (0 for an empty text).
    virtual int DrawTextRect(const SurfaceRect& r, const std::string& utf8, unsigned flags, ColorRef color) = 0;

    // The sung part of a rectangle text: the first sungChars characters
    // (code points; a row break counts as the characters it is made of) of
    // the same layout, across its rows, painted on the sung layer. Like
    // DrawSung, what a slot has painted only grows until an erase covers the
    // rectangle's top-left corner. Returns the number of characters coloured.
    virtual int DrawSungRect(int slot, const SurfaceRect& r, const std::string& utf8, unsigned flags,
                             int sungChars, ColorRef color) = 0;

    // Clears text and sung layers inside the rectangle (or everywhere), so
    // the background shows again, and schedules a repaint of that area.
    virtual void Erase(const SurfaceRect& r) = 0;
    virtual void EraseAll() = 0;

    // The ball marker overlay: a filled circle of the given diameter whose
    // top-left corner is (x, y); hidden when visible is false.
    virtual void SetBall(int x, int y, int diameter, ColorRef color, bool visible) = 0;

    // Background: a colour, and a picture file stretched over the surface
    // (empty path: none). A new picture clears both layers. Returns false
    // (keeping the previous picture) when the file cannot be decoded.
    virtual void SetBackgroundColor(ColorRef color) = 0;
    virtual bool SetBackgroundPicture(const std::string& path) = 0;
};

}  // namespace zv::platform
