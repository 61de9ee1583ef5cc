/*
 * Draws lyrics into two transparent layers, text and sung, that persist until erased, and composes
 * them over the background and under the ball when asked to paint. Single lines go through
 * ShapeLine, which caches their measurements, and PaintText, which copies a cached rendering or
 * draws the laid-out line; rectangle texts go through LayoutRect and PaintRect. All of them
 * measure with Current(), the realised form of the font or the live fit, which is rebuilt lazily
 * after a font change. Per-slot records of painted sung areas keep pixels from being painted
 * twice, and Changed reports what needs repainting.
 */
#include "platform/surface/qimage_lyric_surface.h"

#include "platform/fonts.h"
#include "platform/surface/mnemonic.h"
#include "platform/surface/picture_loader.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QRegion>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>
#include <cmath>

namespace zv::platform {

namespace {

QString FromUtf8(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

// Compares all fields exactly, so a new field in FontSpec must be added here or SetFont would
// ignore a change to it.
bool SameSpec(const FontSpec& a, const FontSpec& b) {
    return a.family == b.family && a.pointSize == b.pointSize && a.pixelSize == b.pixelSize && a.bold == b.bold &&
           a.italic == b.italic && a.underline == b.underline && a.strikeout == b.strikeout &&
           a.scaleX == b.scaleX && a.cellHeight == b.cellHeight;
}

// UTF-16 index of the first `codePoints` code points of a text.
int Utf16Index(const QString& text, int codePoints) {
    int i = 0;
    // A surrogate pair counts as one code point but two units: in a text of a letter, a pair and a
    // letter, 2 code points give index 3. A count past the end stops at the text's size.
    for (int n = 0; n < codePoints && i < text.size(); ++n) i += text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
    return i;
}

// Counts the units that are not low surrogates, so a pair counts once.
int CodePointCount(const QString& text) {
    int n = 0;
    for (int i = 0; i < text.size(); ++i)
        if (!text.at(i).isLowSurrogate()) ++n;
    return n;
}

constexpr int kMaxPixelSize = kMaxFontPixels;

// A row break inside a rectangle text: CR, LF or CR LF. Each becomes one
// line separator, the LF of a pair a zero-width space at the start of the
// next row, so character indexes stay those of the text as given.
QString WithRowBreaks(QString text) {
    // The replacement is unit for unit: "a\r\nb" becomes a, separator, zero-width space, b, still
    // four units, so indexes computed before this call stay valid after it.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'\r') {
            text[i] = QChar::LineSeparator;
            if (i + 1 < text.size() && text.at(i + 1) == u'\n') text[++i] = QChar(0x200B);
        } else if (c == u'\n') {
            text[i] = QChar::LineSeparator;
        }
    }
    return text;
}

bool IsRowBreak(QChar c) { return c == QChar::LineSeparator || c.unicode() == 0x200B; }

// Bounds of the rendered-text cache: an entry larger than this is drawn
// directly instead, and the cache as a whole stays under the total.
constexpr qsizetype kMaxStampBytes = 16 << 20;
// Twice the limit for one entry, so the two stamps that KeepStamp never evicts fit under it.
constexpr size_t kMaxStampCacheBytes = 32u << 20;
constexpr size_t kMaxStamps = 12;

}  // namespace

// The low byte is red: 0x00FF0000 gives red 0, green 0, blue 255. The top byte is ignored and the
// colour is opaque.
QColor ToQColor(ColorRef c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

// Cell height wins over pixel size, and pixel size over point size. The horizontal scale is not
// part of the QFont; measuring and painting code applies it separately.
QFont ToQFont(const FontSpec& want) {
    QFont f(QString::fromStdString(ResolveFontFamily(want.family)));
    f.setBold(want.bold);
    f.setItalic(want.italic);
    f.setUnderline(want.underline);
    f.setStrikeOut(want.strikeout);
    int px = want.pixelSize > 0 ? want.pixelSize : PointsToPixels(want.pointSize);
    if (want.cellHeight > 0) {
        // The largest pixel size whose ascent + descent fits the cell.
        px = std::clamp(want.cellHeight, 1, kMaxPixelSize);
        for (;;) {
            f.setPixelSize(px);
            QFontMetricsF m(f);
            if (px <= 1 || m.ascent() + m.descent() <= want.cellHeight + 0.5) break;
            const double ratio = want.cellHeight / (m.ascent() + m.descent());
            // Scales the size by the overshoot, but drops at least one pixel a round so the loop
            // must end. With a wanted cell of 40 and a measured 48 at 40 pixels, the next try is
            // floor(33.3 + 0.5) = 33.
            px = std::max(1, std::min(px - 1, static_cast<int>(std::floor(px * ratio + 0.5))));
        }
    }
    f.setPixelSize(std::clamp(px, 1, kMaxPixelSize));
    return f;
}

QImageLyricSurface::QImageLyricSurface(int width, int height) { Resize(width, height); }

// Makes new empty layers, so everything drawn is lost and the slot records go with it; the caller
// has to draw again. The ball, the colour and the source picture stay. A negative size counts as 0
// and leaves null layers, which the drawing methods check for.
void QImageLyricSurface::Resize(int width, int height) {
    width_ = std::max(0, width);
    height_ = std::max(0, height);
    layerScale_ = 1;
    const int side = std::max(width_, height_);
    // Both sides shrink by the same factor: a surface twice as long as kMaxLayerSide gets layers
    // at scale 0.5. Callers keep using surface pixels, and the painters apply the scale.
    if (side > kMaxLayerSide) layerScale_ = static_cast<double>(kMaxLayerSide) / side;
    const int lw = static_cast<int>(std::ceil(width_ * layerScale_));
    const int lh = static_cast<int>(std::ceil(height_ * layerScale_));
    if (lw > 0 && lh > 0) {
        text_ = QImage(lw, lh, QImage::Format_ARGB32_Premultiplied);
        text_.fill(Qt::transparent);
        sung_ = text_;
        // The assignment shares the pixels; this gives the sung layer a buffer of its own.
        sung_.detach();
    } else {
        text_ = QImage();
        sung_ = QImage();
    }
    spans_.clear();
    areas_.clear();
    StretchPicture();
    Changed(QRect(0, 0, width_, height_));
}

// Always scales from the untouched picture_, so repeated resizes do not add up their losses. The
// result has the size of the layers, not of the surface; Compose stretches it the rest of the way.
void QImageLyricSurface::StretchPicture() {
    stretched_ = QImage();
    if (picture_.isNull() || text_.isNull()) return;
    // The qualifier is needed because this method's name hides the free function.
    if (auto s = platform::StretchPicture(picture_, text_.width(), text_.height())) stretched_ = *s;
}

void QImageLyricSurface::Changed(const QRect& r) const {
    if (onChanged) onChanged(r.intersected(QRect(0, 0, width_, height_)));
}

void QImageLyricSurface::SetFont(const FontSpec& font) {
    if (SameSpec(font, font_)) return;
    font_ = font;
    // While a fit is live, realised_ describes the fit and stays valid; the new base font is
    // realised after PopFit has dropped it.
    if (!fit_) realised_.reset();
}

// The base font is left alone. Fits do not stack: a second push would replace the first, and one
// PopFit ends it.
void QImageLyricSurface::PushFit(const FontSpec& fitted) {
    fit_ = fitted;
    realised_.reset();
}

void QImageLyricSurface::PopFit() {
    if (!fit_) return;
    fit_.reset();
    realised_.reset();
}

// Realises the font in use on first need and keeps it until SetFont, PushFit or PopFit resets it,
// so the returned reference must not be held across those calls.
const QImageLyricSurface::Realised& QImageLyricSurface::Current() const {
    if (!realised_) {
        Realised r;
        const FontSpec& want = Font();
        r.font = ToQFont(want);
        QFontMetricsF m(r.font);
        r.ascent = m.ascent();
        r.cell = m.ascent() + m.descent();
        // A zero, negative or non-finite scale becomes 1, which lets LayoutRect divide by it.
        r.scaleX = want.scaleX > 0 && std::isfinite(want.scaleX) ? want.scaleX : 1.0;
        realised_ = r;
    }
    return *realised_;
}

// Looks the line up by its UTF-8 bytes first, which spares the conversion on a hit. A hit moves to
// the front, so the list stays ordered by last use. The horizontal scale is not in the key because
// shapes hold unscaled widths that callers multiply.
const QImageLyricSurface::LineShape& QImageLyricSurface::ShapeLine(const std::string& utf8) const {
    const QString key = Current().font.key();
    for (auto it = shapes_.begin(); it != shapes_.end(); ++it) {
        if (it->utf8 == utf8 && it->fontKey == key) {
            if (it != shapes_.begin()) shapes_.splice(shapes_.begin(), shapes_, it);
            return shapes_.front();
        }
    }
    return ShapeLine(FromUtf8(utf8));
}

// Searches again by converted text: input with invalid bytes never equals the stored UTF-8, which
// is made from the QString, but it can match here. The returned reference lasts until later calls
// push the entry out of the cache.
const QImageLyricSurface::LineShape& QImageLyricSurface::ShapeLine(const QString& text) const {
    const Realised& r = Current();
    const QString key = r.font.key();
    for (auto it = shapes_.begin(); it != shapes_.end(); ++it) {
        if (it->text == text && it->fontKey == key) {
            if (it != shapes_.begin()) shapes_.splice(shapes_.begin(), shapes_, it);
            return shapes_.front();
        }
    }
    // A page's lines in the fonts a fit tries, and never more than a few
    // of the longest.
    constexpr size_t kMaxShapes = 16, kKeptShapes = 4;
    constexpr size_t kMaxShapeBytes = 64u << 20;
    auto bytes = [](const LineShape& l) { return l.utf8.size() + static_cast<size_t>(l.text.size()) * 2; };
    size_t held = 0;
    for (const LineShape& l : shapes_) held += bytes(l);
    // Evicts the least recently used lines before the new one goes in. At 16 entries one must go;
    // above 64 MB of text the list shrinks further, but four entries stay whatever their size.
    while (!shapes_.empty() && (shapes_.size() >= kMaxShapes ||
                                (shapes_.size() > kKeptShapes && held > kMaxShapeBytes))) {
        held -= bytes(shapes_.back());
        shapes_.pop_back();
    }
    LineShape shape;
    shape.utf8 = text.toStdString();
    shape.fontKey = key;
    shape.text = text;
    shape.codePoints = CodePointCount(text);
    const QFontMetricsF m(r.font);
    shape.advance = m.horizontalAdvance(text);
    shape.ink = m.boundingRect(text);
    ++linesShaped_;
    shapes_.push_front(std::move(shape));
    return shapes_.front();
}

// Creates the layout on first need and stores it in the cached shape, hence the const_cast. It
// uses the font in use now, so the shape must have come from ShapeLine under that same font. The
// returned line refers to the layout the shape owns.
QTextLine QImageLyricSurface::LaidOut(const LineShape& shape) const {
    auto& held = const_cast<LineShape&>(shape).layout;
    if (!held) {
        held = std::make_unique<QTextLayout>(shape.text, Current().font);
        held->setCacheEnabled(true);
        QTextOption option;
        option.setWrapMode(QTextOption::NoWrap);
        held->setTextOption(option);
        held->beginLayout();
        held->createLine();
        held->endLayout();
    }
    return held->lineCount() > 0 ? held->lineAt(0) : QTextLine();
}

// Gives the horizontal extent of the first code points, in unscaled pixels from the line's start.
// It needs the layout rather than a measured substring, since joined or kerned glyphs can differ
// in width when cut off from the rest.
QImageLyricSurface::Span QImageLyricSurface::PrefixSpan(const LineShape& shape, int codePoints) const {
    Span s;
    const QString& text = shape.text;
    if (text.isEmpty()) return s;
    const QTextLine line = LaidOut(shape);
    if (!line.isValid()) return s;
    const QTextLayout& layout = *shape.layout;
    s.whole = line.naturalTextWidth();
    int idx = Utf16Index(text, std::max(codePoints, 0));
    // An index inside a grapheme, such as between a letter and its combining mark, moves on to the
    // grapheme's end.
    if (idx > 0 && idx < text.size() && !layout.isValidCursorPosition(idx)) idx = layout.nextCursorPosition(idx);
    const double x0 = line.cursorToX(0);
    const double xn = idx >= text.size() ? line.cursorToX(text.size()) : line.cursorToX(idx);
    // In a right-to-left line the cursor moves left as the index grows: if it goes from 200 to
    // 140, the span is 140 to 200.
    s.from = std::min(x0, xn);
    s.to = std::max(x0, xn);
    return s;
}

int QImageLyricSurface::TextAdvance(const std::string& utf8, int chars) const {
    if (utf8.empty()) return 0;
    const Realised& r = Current();
    const LineShape& shape = ShapeLine(utf8);
    double w;
    // The whole text needs only the measured advance; a layout is made just for a true prefix.
    if (chars < 0 || chars >= shape.codePoints) {
        w = shape.advance;
    } else {
        const Span s = PrefixSpan(shape, chars);
        w = s.to - s.from;
    }
    // Rounds once, after scaling: 101 pixels at a scale of 0.5 give 50.5 and so 51.
    return static_cast<int>(std::lround(w * r.scaleX));
}

int QImageLyricSurface::CellHeight() const { return static_cast<int>(std::lround(Current().cell)); }
int QImageLyricSurface::Ascent() const { return static_cast<int>(std::lround(Current().ascent)); }

// The area to repaint for a line, padded because glyphs can reach outside their cell. A cell of 40
// gives a pad of 22 and a height of 84.
QRect QImageLyricSurface::TextRect(int x, int y, double width) const {
    const int cell = CellHeight();
    const int pad = cell / 2 + 2;
    return QRect(x - pad, y - pad, static_cast<int>(std::ceil(width)) + 2 * pad, cell + 2 * pad);
}

// Looks up a rendering by colour, scale, text and font and moves a hit to the front, so KeepStamp
// evicts the least recently used from the back.
const QImageLyricSurface::Stamp* QImageLyricSurface::FindStamp(const QString& fontKey, double scaleX,
                                                                const QString& text, QRgb color) {
    for (auto it = stamps_.begin(); it != stamps_.end(); ++it) {
        if (it->color == color && it->scaleX == scaleX && it->text == text && it->fontKey == fontKey) {
            if (it != stamps_.begin()) stamps_.splice(stamps_.begin(), stamps_, it);
            return &stamps_.front();
        }
    }
    return nullptr;
}

const QImageLyricSurface::Stamp* QImageLyricSurface::KeepStamp(Stamp&& stamp) {
    stampBytes_ += static_cast<size_t>(stamp.image.sizeInBytes());
    stamps_.push_front(std::move(stamp));
    // The two newest stamps always stay: StampFor may have just added a white mask and the
    // coloured stamp made from it. The returned pointer is valid until later additions evict the
    // entry.
    while (stamps_.size() > 2 && (stamps_.size() > kMaxStamps || stampBytes_ > kMaxStampCacheBytes)) {
        stampBytes_ -= static_cast<size_t>(stamps_.back().image.sizeInBytes());
        stamps_.pop_back();
    }
    return &stamps_.front();
}

// Renders a line in two steps, a white mask and a tinted copy, so the same line in another colour
// needs no new glyph drawing. Returns null when the image would be too large or cannot be
// allocated, and PaintText then draws directly.
const QImageLyricSurface::Stamp* QImageLyricSurface::StampFor(const LineShape& shape, const QColor& color) {
    const Realised& r = Current();
    const QString& text = shape.text;
    const QString key = r.font.key();
    const QRgb rgb = color.rgba();
    if (const Stamp* hit = FindStamp(key, r.scaleX, text, rgb)) return hit;

    // The coverage of the glyphs, as the text drawn in opaque white: every
    // pixel is (c, c, c, c) for its coverage c.
    const QRgb white = qRgba(255, 255, 255, 255);
    const Stamp* mask = FindStamp(key, r.scaleX, text, white);
    if (!mask) {
        // Room on every side for overhangs, italics, stacked marks and
        // antialiasing: a cell, or more when the ink reaches further.
        const double advance = shape.advance * r.scaleX;
        const QRectF& ink = shape.ink;   // from the baseline origin
        // How far the ink passes the cell on its worst side. With an ascent of 30 and ink starting
        // 38 above the baseline, the top alone gives 8.
        const double over = std::max({0.0, -ink.left() * r.scaleX, ink.right() * r.scaleX - advance,
                                      -ink.top() - r.ascent, ink.bottom() - (r.cell - r.ascent)});
        const int cell = CellHeight();
        // The cap at 1e6 keeps the conversion to int in range; an image with such a pad fails the
        // size check below anyway.
        const int pad = std::max(cell, static_cast<int>(std::min(std::ceil(over), 1e6)) + 2);
        const double w = std::ceil(advance) + 2.0 * pad, h = cell + 2.0 * pad;
        // Computed in doubles so that a very long line cannot overflow, and written as a negation
        // so that NaN is refused too. With a cell and pad of 40 the image is 120 high and may be
        // up to 34952 wide.
        if (!(w * h * 4 <= kMaxStampBytes)) return nullptr;
        Stamp st{key, r.scaleX, white, text, pad,
                 QImage(static_cast<int>(w), static_cast<int>(h), QImage::Format_ARGB32_Premultiplied)};
        if (st.image.isNull()) return nullptr;
        st.image.fill(Qt::transparent);
        {
            // The same transform as a direct draw, moved by whole pixels
            // only, so every glyph lands on the same sub-pixel phase.
            QPainter p(&st.image);
            p.setRenderHint(QPainter::TextAntialiasing);
            p.translate(pad, 0);
            p.scale(r.scaleX, 1);
            p.setFont(r.font);
            p.setPen(Qt::white);
            p.drawText(QPointF(0, pad + r.ascent), text);
        }
        mask = KeepStamp(std::move(st));
        // The mask already is the stamp for opaque white.
        if (rgb == white) return mask;
    }
    // A solid pen lays colour × coverage on a transparent pixel; destination-in
    // of the colour with the coverage computes the same product.
    Stamp st{key, r.scaleX, rgb, text, mask->pad, QImage(mask->image.size(), QImage::Format_ARGB32_Premultiplied)};
    if (st.image.isNull()) return nullptr;
    st.image.fill(color);
    {
        QPainter p(&st.image);
        p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        p.drawImage(0, 0, mask->image);
    }
    return KeepStamp(std::move(st));
}

// Takes surface coordinates for both the position and the clip; the painter's scale maps them to
// the layer. The shape must belong to the font in use.
void QImageLyricSurface::PaintText(QImage& layer, int x, int y, const LineShape& shape, const QColor& color,
                                   const QRegion* clip) {
    // A scaled-down layer moves texts by fractions of a pixel: draw directly.
    const Stamp* stamp = layerScale_ == 1 ? StampFor(shape, color) : nullptr;
    QPainter p(&layer);
    p.scale(layerScale_, layerScale_);
    // Set before the translation and the horizontal squeeze, which would otherwise move and narrow
    // the region.
    if (clip) p.setClipRegion(*clip);
    if (stamp) {
        // Source-over of the premultiplied rendering gives the pixels that
        // drawing the glyphs here would give.
        p.drawImage(QPoint(x - stamp->pad, y - stamp->pad), stamp->image);
        return;
    }
    const Realised& r = Current();
    p.setRenderHint(QPainter::TextAntialiasing);
    // Translating before scaling keeps x itself from being squeezed.
    p.translate(x, 0);
    p.scale(r.scaleX, 1);
    p.setFont(r.font);
    p.setPen(color);
    // Too large to keep as a stamp: drawn from the shaped line, never
    // shaped again.
    const QTextLine line = LaidOut(shape);
    if (!line.isValid()) return;
    // draw() takes the line's top, and the line's ascent can differ from the font's when another
    // font supplies glyphs. The difference puts the baseline at y plus the font's ascent, as in a
    // stamp.
    line.draw(&p, QPointF(0, y + r.ascent - line.ascent()));
}

void QImageLyricSurface::DrawText(int x, int y, const std::string& utf8, ColorRef color) {
    if (text_.isNull() || utf8.empty()) return;
    const Realised& r = Current();
    const LineShape& shape = ShapeLine(utf8);
    PaintText(text_, x, y, shape, ToQColor(color), nullptr);
    Changed(TextRect(x, y, shape.advance * r.scaleX));
}

// Paints the whole line in the sung colour but clips it to the part not yet sung, so the glyphs
// match those of the text layer. The returned width follows sungChars even when it shrinks, while
// the painted span does not.
int QImageLyricSurface::DrawSung(int slot, int x, int y, const std::string& shownUtf8, int sungChars,
                                 ColorRef color) {
    const LineShape& shape = ShapeLine(shownUtf8);
    const int n = std::clamp(sungChars, 0, shape.codePoints);
    const Realised& r = Current();
    const Span s = n > 0 ? PrefixSpan(shape, n) : Span{};
    // In a right-to-left line the sung part starts away from x: 60 sung pixels of a 200 pixel line
    // begin at x + 140.
    const int from = x + static_cast<int>(std::lround(s.from * r.scaleX));
    const int b = static_cast<int>(std::lround((s.to - s.from) * r.scaleX));
    if (b <= 0 || sung_.isNull()) return std::max(b, 0);

    // The span painted for this slot only widens until an erase covers its
    // origin: paint only what it did not cover yet, so no pixel is painted
    // twice and antialiased edges never thicken.
    const int cell = CellHeight();
    // One cell above and one below, so only the sides of the clip cut into the glyphs.
    const int top = y - cell, height = 3 * cell;
    SungSpan& kept = spans_[slot];
    // A slot used at a new origin starts a fresh record; what it painted at the old place stays
    // until erased.
    if (kept.x != x || kept.y != y) kept = {x, y, 0, 0};
    QRegion fresh(QRect(from, top, b, height));
    // If 100 to 150 is painted and the span now reaches 180, only 150 to 180 is left to paint.
    if (kept.right > kept.left) fresh -= QRegion(QRect(kept.left, top, kept.right - kept.left, height));
    if (!fresh.isEmpty()) {
        PaintText(sung_, x, y, shape, ToQColor(color), &fresh);
        Changed(fresh.boundingRect());
    }
    if (kept.right <= kept.left) {
        kept.left = from;
        kept.right = from + b;
    } else {
        kept.left = std::min(kept.left, from);
        kept.right = std::max(kept.right, from + b);
    }
    return b;
}

// Keeps only the latest layout, which is enough for drawing a text and then its sung part again
// and again. The rectangle's position and height are not in the key because rows are laid out from
// the origin. The reference dies with the next call that needs a different layout.
const QImageLyricSurface::RectLayout& QImageLyricSurface::LayoutRect(const SurfaceRect& r, const QString& text,
                                                                      unsigned flags) {
    const Realised& real = Current();
    const QString key = real.font.key();
    // Lays out in unscaled pixels: a 300 pixel rectangle at a scale of 0.5 wraps at 600, and
    // PaintRect squeezes the rows back to 300.
    const double width = std::max(0, r.right - r.left) / real.scaleX;
    RectLayout* l = rectLayout_.get();
    if (l && l->flags == flags && l->width == width && l->scaleX == real.scaleX && l->fontKey == key &&
        l->source == text)
        return *l;

    auto fresh = std::make_unique<RectLayout>();
    fresh->source = text;
    fresh->fontKey = key;
    fresh->scaleX = real.scaleX;
    fresh->flags = flags;
    fresh->width = width;
    QString shown = text;
    QList<QTextLayout::FormatRange> underlines;
    if (flags & kTextMnemonic) {
        const std::string utf8 = text.toStdString();
        const MnemonicText m = ApplyMnemonicPrefix(utf8);
        shown = FromUtf8(m.shown);
        for (int cp : m.underlined) {
            QTextLayout::FormatRange f;
            // The markers are given as code points of the shown text, but formats need UTF-16
            // positions, and two units for a surrogate pair.
            f.start = Utf16Index(shown, cp);
            f.length = f.start < shown.size() && shown.at(f.start).isHighSurrogate() ? 2 : 1;
            f.format.setFontUnderline(true);
            underlines.push_back(f);
        }
    }
    shown = WithRowBreaks(shown);
    for (qsizetype i = 0; i < shown.size(); ++i)
        if (!shown.at(i).isLowSurrogate()) fresh->utf16OfCodePoint.push_back(static_cast<int>(i));
    // One extra entry for the end, so the boundary after the last character can be looked up like
    // the others.
    fresh->utf16OfCodePoint.push_back(static_cast<int>(shown.size()));

    fresh->layout = std::make_unique<QTextLayout>(shown, real.font);
    QTextLayout& layout = *fresh->layout;
    layout.setCacheEnabled(true);
    QTextOption option;
    option.setWrapMode((flags & kTextWordBreak) ? QTextOption::WordWrap : QTextOption::NoWrap);
    option.setAlignment((flags & kTextCenter) ? Qt::AlignHCenter : Qt::AlignLeft);
    layout.setTextOption(option);
    if (!underlines.isEmpty()) layout.setFormats(underlines);
    layout.beginLayout();
    double y = 0;
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        // Rows are one cell (ascent + descent) apart, as lines of text are.
        y += real.cell;
    }
    layout.endLayout();
    fresh->height = y;
    fresh->cell = real.cell;
    rectLayout_ = std::move(fresh);
    return *rectLayout_;
}

// Paints the full layout clipped to the rectangle, and to the given region as well when there is
// one. Both are in surface pixels, so the clip is set before the layout's own translation and
// squeeze.
void QImageLyricSurface::PaintRect(QImage& layer, const SurfaceRect& r, const RectLayout& l, const QColor& color,
                                   const QRegion* clip) {
    const QRect box(r.left, r.top, std::max(0, r.right - r.left), std::max(0, r.bottom - r.top));
    QRegion region(box);
    if (clip) region &= *clip;
    if (region.isEmpty()) return;
    QPainter p(&layer);
    p.scale(layerScale_, layerScale_);
    p.setClipRegion(region);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.translate(r.left, r.top);
    p.scale(l.scaleX, 1);
    p.setPen(color);
    l.layout->draw(&p, QPointF(0, 0));
}

// Lays out and returns the height even when the rectangle or the layer is empty. The height counts
// rows that the bottom edge cuts off.
int QImageLyricSurface::DrawTextRect(const SurfaceRect& r, const std::string& utf8, unsigned flags,
                                     ColorRef color) {
    if (utf8.empty()) return 0;
    const RectLayout& l = LayoutRect(r, FromUtf8(utf8), flags);
    if (!text_.isNull() && r.right > r.left && r.bottom > r.top) {
        PaintRect(text_, r, l, ToQColor(color), nullptr);
        // QRect's two-point form includes the second corner, while right and bottom are exclusive.
        Changed(QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1)));
    }
    return static_cast<int>(std::lround(l.height));
}

// Collects the sung part of every row into one region and paints only what this slot has not
// painted yet. Characters are counted in the shown text: hidden "&" markers do not count, but the
// characters of a row break do.
int QImageLyricSurface::DrawSungRect(int slot, const SurfaceRect& r, const std::string& utf8, unsigned flags,
                                     int sungChars, ColorRef color) {
    if (utf8.empty() || sungChars <= 0) return 0;
    const RectLayout& l = LayoutRect(r, FromUtf8(utf8), flags);
    const int chars = static_cast<int>(l.utf16OfCodePoint.size()) - 1;
    const int n = std::min(sungChars, chars);
    const int end = l.utf16OfCodePoint[static_cast<size_t>(n)];
    QRegion sung;
    for (int i = 0; i < l.layout->lineCount(); ++i) {
        const QTextLine line = l.layout->lineAt(i);
        const int from = line.textStart();
        const int to = from + line.textLength();
        // Rows follow the text's order, so no later row can be sung either.
        if (end <= from) break;
        const int top = r.top + static_cast<int>(std::floor(line.y()));
        // Rounding outward leaves no gap between rows with a fractional cell: at 20.4 the second
        // row runs from 20 to 41. The one-pixel overlap is harmless because regions merge.
        const int height = static_cast<int>(std::ceil(line.y() + l.cell)) - static_cast<int>(std::floor(line.y()));
        if (end >= to) {
            // A wholly sung row: its full width, overhangs included.
            sung += QRect(r.left, top, std::max(0, r.right - r.left), height);
            continue;
        }
        int stop = end;
        // A boundary inside a grapheme moves to its end, as it does in PrefixSpan.
        if (stop > from && !l.layout->isValidCursorPosition(stop)) stop = l.layout->nextCursorPosition(stop);
        const double a = line.cursorToX(from) * l.scaleX, b = line.cursorToX(stop) * l.scaleX;
        const int left = r.left + static_cast<int>(std::lround(std::min(a, b)));
        const int right = r.left + static_cast<int>(std::lround(std::max(a, b)));
        if (right > left) sung += QRect(left, top, right - left, height);
    }
    SungArea& kept = areas_[slot];
    if (kept.left != r.left || kept.top != r.top) kept = {r.left, r.top, QRegion()};
    // Fewer sung characters than before leave this empty, so nothing is painted or taken back.
    const QRegion fresh = sung - kept.painted;
    if (!fresh.isEmpty() && !sung_.isNull()) {
        PaintRect(sung_, r, l, ToQColor(color), &fresh);
        Changed(fresh.boundingRect());
    }
    kept.painted += sung;
    return n;
}

// Reports where each row of a rectangle text lies, without painting. Row-break characters are left
// out of a row but still count in the indexes: in "ab\r\ncd" the second row has first 4 and count
// 2.
std::vector<QImageLyricSurface::RectRow> QImageLyricSurface::RectTextRows(const SurfaceRect& r, const std::string& utf8,
                                                                          unsigned flags) {
    std::vector<RectRow> rows;
    if (utf8.empty()) return rows;
    const RectLayout& l = LayoutRect(r, FromUtf8(utf8), flags);
    const QString& text = l.layout->text();
    auto codePointAt = [&](int utf16) {
        // The table ascends, so a binary search turns a UTF-16 index back into a code-point index.
        const auto it = std::lower_bound(l.utf16OfCodePoint.begin(), l.utf16OfCodePoint.end(), utf16);
        return static_cast<int>(it - l.utf16OfCodePoint.begin());
    };
    for (int i = 0; i < l.layout->lineCount(); ++i) {
        const QTextLine line = l.layout->lineAt(i);
        int from = line.textStart();
        int to = from + line.textLength();
        while (from < to && IsRowBreak(text.at(from))) ++from;
        while (to > from && IsRowBreak(text.at(to - 1))) --to;
        RectRow row;
        row.first = codePointAt(from);
        row.count = codePointAt(to) - row.first;
        const double a = line.cursorToX(from) * l.scaleX, b = line.cursorToX(to) * l.scaleX;
        row.x = r.left + static_cast<int>(std::lround(std::min(a, b)));
        row.width = static_cast<int>(std::lround(std::abs(b - a)));
        row.top = r.top + static_cast<int>(std::lround(line.y()));
        rows.push_back(row);
    }
    return rows;
}

// Clears both layers and forgets the sung record of each slot whose origin lies in the rectangle.
// A slot with its origin outside keeps its record, so DrawSung will not repaint the part erased
// here; to start a slot over, the rectangle must cover its origin.
void QImageLyricSurface::Erase(const SurfaceRect& r) {
    const QRect rect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1));
    if (rect.isEmpty()) return;
    for (QImage* layer : {&text_, &sung_}) {
        if (layer->isNull()) continue;
        QPainter p(layer);
        p.scale(layerScale_, layerScale_);
        // Source mode replaces the pixels; blending a transparent fill over them would change
        // nothing.
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.fillRect(rect, Qt::transparent);
    }
    for (auto it = spans_.begin(); it != spans_.end();) {
        const SungSpan& s = it->second;
        const bool covered = s.x >= r.left && s.x < r.right && s.y >= r.top && s.y < r.bottom;
        it = covered ? spans_.erase(it) : std::next(it);
    }
    for (auto it = areas_.begin(); it != areas_.end();) {
        const SungArea& a = it->second;
        const bool covered = a.left >= r.left && a.left < r.right && a.top >= r.top && a.top < r.bottom;
        it = covered ? areas_.erase(it) : std::next(it);
    }
    Changed(rect);
}

void QImageLyricSurface::EraseAll() {
    if (!text_.isNull()) text_.fill(Qt::transparent);
    if (!sung_.isNull()) sung_.fill(Qt::transparent);
    spans_.clear();
    areas_.clear();
    Changed(QRect(0, 0, width_, height_));
}

void QImageLyricSurface::SetBall(int x, int y, int diameter, ColorRef color, bool visible) {
    // Taken before ball_ is overwritten, since the old place must be repainted too. The extra
    // pixel on each side covers the antialiased rim, so a diameter of 10 reports 12 x 12.
    const QRect before(ball_.x - 1, ball_.y - 1, ball_.diameter + 2, ball_.diameter + 2);
    const bool wasVisible = ball_.visible;
    ball_ = {x, y, std::max(diameter, 0), color, visible};
    if (wasVisible) Changed(before);
    if (visible) Changed(QRect(x - 1, y - 1, ball_.diameter + 2, ball_.diameter + 2));
}

void QImageLyricSurface::SetBackgroundColor(ColorRef color) {
    const QColor c = ToQColor(color);
    // The flag lets the first call through even when the colour equals the initial one.
    if (backgroundSet_ && c == background_) return;
    background_ = c;
    backgroundSet_ = true;
    Changed(QRect(0, 0, width_, height_));
}

bool QImageLyricSurface::SetBackgroundPicture(const std::string& path) {
    if (path.empty()) {
        picture_ = QImage();
    } else {
        std::optional<QImage> loaded = LoadPicture(path);
        // Returns before anything is touched, so the old picture and the drawn text both survive a
        // failed load.
        if (!loaded) return false;
        picture_ = std::move(*loaded);
    }
    // Runs before EraseAll so that the repaint it reports already finds the new picture.
    StretchPicture();
    EraseAll();   // a new background clears what was drawn, as a window repaint would
    return true;
}

// Paints from back to front: colour, picture, text, sung text, ball. Only the exposed part is
// touched, and save and restore leave the caller's painter as it was.
void QImageLyricSurface::Compose(QPainter& p, const QRect& exposed) const {
    const QRect all(0, 0, width_, height_);
    const QRect area = exposed.intersected(all);
    if (area.isEmpty()) return;
    p.save();
    p.setClipRect(area);
    if (backgroundSet_) p.fillRect(area, background_);
    if (!stretched_.isNull()) p.drawImage(all, stretched_);
    if (!text_.isNull()) {
        if (layerScale_ == 1) {
            // At scale 1 layer and surface pixels coincide, so copying the exposed part is enough;
            // scaled layers are stretched whole and the clip limits the result.
            p.drawImage(area.topLeft(), text_, area);
            p.drawImage(area.topLeft(), sung_, area);
        } else {
            p.drawImage(all, text_);
            p.drawImage(all, sung_);
        }
    }
    if (ball_.visible && ball_.diameter > 0) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(ToQColor(ball_.color));
        p.drawEllipse(QRect(ball_.x, ball_.y, ball_.diameter, ball_.diameter));
    }
    p.restore();
}

QImage QImageLyricSurface::Render() const {
    // At least one pixel each way, because a painter cannot open a null image. Black shows
    // wherever no background covers it.
    QImage out(std::max(width_, 1), std::max(height_, 1), QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::black);
    QPainter p(&out);
    Compose(p, QRect(0, 0, width_, height_));
    return out;
}

}  // namespace zv::platform
