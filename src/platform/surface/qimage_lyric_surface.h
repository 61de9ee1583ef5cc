#pragma once
// The real lyric surface: persistent, transparent text and sung layers in
// device pixels over a background colour and a stretched picture, plus the
// ball overlay. Renderers draw into the layers; the owning widget composes
// them when it paints (Compose), and is told which rectangle changed.

#include "platform/surface/lyric_surface.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRect>
#include <QRegion>
#include <QString>
#include <QTextLayout>

#include <cstddef>
#include <functional>
#include <list>
#include <map>
#include <optional>
#include <memory>
#include <string>
#include <vector>

class QPainter;

namespace zv::platform {

// A layer side is capped here; a larger surface is drawn scaled down.
inline constexpr int kMaxLayerSide = 8192;

// Stored colour (red in the low byte) to a Qt colour.
QColor ToQColor(ColorRef color);

// The Qt font for a FontSpec: the family resolved through the substitution
// table, sized in pixels (a cell height picks the pixel size whose ascent +
// descent equals it), bold, italic, underline and strikeout passed through.
QFont ToQFont(const FontSpec& want);

class QImageLyricSurface : public ILyricSurface {
public:
    explicit QImageLyricSurface(int width = 0, int height = 0);

    // Reallocates the layers (what was drawn is gone) and re-stretches the picture.
    void Resize(int width, int height);
    // Called with every rectangle whose pixels changed.
    std::function<void(const QRect&)> onChanged;

    // Paints background, text layer, sung layer and ball, in that order,
    // into target (whose size is the surface's). Before any background colour
    // or picture is set the background is left as it is (transparent).
    void Compose(QPainter& p, const QRect& exposed) const;
    QImage Render() const;

    const QImage& TextLayer() const { return text_; }

    // The rows of a rectangle text as the surface lays it out in the font in
    // use: per row its first character (code point) and character count
    // (breaks excluded), left x and width in surface pixels, and top.
    struct RectRow {
        int first = 0, count = 0;
        int x = 0, width = 0, top = 0;
    };
    std::vector<RectRow> RectTextRows(const SurfaceRect& r, const std::string& utf8, unsigned flags);
    const QImage& SungLayer() const { return sung_; }
    // Lines of text shaped so far (each text in each font once while it
    // stays among the recent ones): what the display tick's redraws cost.
    int64_t LinesShaped() const { return linesShaped_; }

    // ILyricSurface
    int Width() const override { return width_; }
    int Height() const override { return height_; }
    void SetFont(const FontSpec& font) override;
    const FontSpec& Font() const override { return fit_ ? *fit_ : font_; }
    const FontSpec& BaseFont() const override { return font_; }
    void PushFit(const FontSpec& fitted) override;
    void PopFit() override;
    bool FitLive() const override { return fit_.has_value(); }
    int TextAdvance(const std::string& utf8, int chars = -1) const override;
    int CellHeight() const override;
    int Ascent() const override;
    void DrawText(int x, int y, const std::string& utf8, ColorRef color) override;
    int DrawSung(int slot, int x, int y, const std::string& shownUtf8, int sungChars, ColorRef color) override;
    int DrawTextRect(const SurfaceRect& r, const std::string& utf8, unsigned flags, ColorRef color) override;
    int DrawSungRect(int slot, const SurfaceRect& r, const std::string& utf8, unsigned flags, int sungChars,
                     ColorRef color) override;
    void Erase(const SurfaceRect& r) override;
    void EraseAll() override;
    void SetBall(int x, int y, int diameter, ColorRef color, bool visible) override;
    void SetBackgroundColor(ColorRef color) override;
    bool SetBackgroundPicture(const std::string& path) override;

private:
    struct Realised {
        QFont font;
        double ascent = 0;
        double cell = 0;
        double scaleX = 1;
    };
    const Realised& Current() const;
    // Start and end x (unscaled) of the first n code points, n rounded up to
    // a grapheme boundary; the whole width too.
    struct Span {
        double from = 0, to = 0, whole = 0;
    };
    // A line of text as shaped in one font: everything a redraw of it needs
    // (its advance, ink, code points, the laid-out line for prefixes and for
    // texts too large for a stamp), made once while the line and the font
    // stay the same. A lyric line may be megabytes long; shaping it again on
    // every display tick froze the window.
    struct LineShape {
        std::string utf8;
        QString fontKey;
        QString text;
        int codePoints = 0;
        double advance = 0;    // unscaled
        QRectF ink;            // from the baseline origin, unscaled
        std::unique_ptr<QTextLayout> layout;   // made on first need
    };
    const LineShape& ShapeLine(const std::string& utf8) const;
    const LineShape& ShapeLine(const QString& text) const;
    QTextLine LaidOut(const LineShape& shape) const;
    Span PrefixSpan(const LineShape& shape, int codePoints) const;
    void Changed(const QRect& r) const;
    QRect TextRect(int x, int y, double width) const;
    void StretchPicture();
    // The laid-out rectangle text, kept for the next call with the same
    // text, font, format and width (a sung overpaint lays out what the
    // text layer just drew).
    struct RectLayout {
        QString source;   // as given, UTF-16
        QString fontKey;
        double scaleX = 1;
        unsigned flags = 0;
        double width = 0;   // layout width: the rectangle's width / scaleX
        std::unique_ptr<QTextLayout> layout;
        std::vector<int> utf16OfCodePoint;   // code point -> UTF-16 index, plus the end
        double height = 0;
        double cell = 0;   // row pitch
    };
    const RectLayout& LayoutRect(const SurfaceRect& r, const QString& text, unsigned flags);
    // Paints part of a laid-out text into a layer, the rectangle's clip
    // intersected with `clip` when given.
    void PaintRect(QImage& layer, const SurfaceRect& r, const RectLayout& l, const QColor& color,
                   const QRegion* clip);
    // Paints a text into a layer with its cell's top-left at (x, y), clipped
    // to `clip` when given.
    void PaintText(QImage& layer, int x, int y, const LineShape& shape, const QColor& color, const QRegion* clip);
    // The text in the current font and a colour, rendered once onto a
    // transparent image whose origin lies `pad` pixels up and left of the
    // cell's top-left; nullptr when it would be too large to keep (such a
    // text is drawn directly). Texts in a new colour are coloured from the
    // kept white rendering rather than rendered again.
    struct Stamp {
        QString fontKey;
        double scaleX = 1;
        QRgb color = 0;
        QString text;
        int pad = 0;
        QImage image;
    };
    const Stamp* StampFor(const LineShape& shape, const QColor& color);
    const Stamp* FindStamp(const QString& fontKey, double scaleX, const QString& text, QRgb color);
    const Stamp* KeepStamp(Stamp&& stamp);

    int width_ = 0;
    int height_ = 0;
    double layerScale_ = 1;   // < 1 when a side exceeds kMaxLayerSide
    QImage text_;
    QImage sung_;
    QColor background_ = Qt::black;
    bool backgroundSet_ = false;   // until a colour is set, what lies below shows
    QImage picture_;          // as loaded
    QImage stretched_;        // at the surface size
    FontSpec font_;
    std::optional<FontSpec> fit_;
    mutable std::optional<Realised> realised_;
    // Per slot: its origin and the widest sung interval [left, right)
    // painted since the last erase that covered the origin.
    struct SungSpan {
        int x = 0, y = 0, left = 0, right = 0;
    };
    std::map<int, SungSpan> spans_;
    // Per slot of rectangle text: its rectangle's corner and the region
    // painted on the sung layer since the last erase that covered it.
    struct SungArea {
        int left = 0, top = 0;
        QRegion painted;
    };
    std::map<int, SungArea> areas_;
    std::unique_ptr<RectLayout> rectLayout_;
    // Recently drawn texts, most recent first. An outlined line is the same
    // text drawn nine times a few pixels apart, and a sung overpaint redraws
    // the same line on every tick: at lyric sizes glyphs are filled as
    // outlines each time, so they are rendered once and then copied.
    std::list<Stamp> stamps_;
    size_t stampBytes_ = 0;
    // Recently shaped lines, most recent first (a page shows a few).
    mutable std::list<LineShape> shapes_;
    mutable int64_t linesShaped_ = 0;
    struct Ball {
        int x = -40, y = -40, diameter = 20;
        ColorRef color = 0;
        bool visible = false;
    } ball_;
};

}  // namespace zv::platform
