#pragma once
// A lyric surface for engine tests: no pixels, fixed metrics, and a log of
// every operation in the order the renderer made it.
//
// FakeMetrics: every character (UTF-8 code point) is 10 px wide before the
// font's horizontal scale, the cell height equals the font's pixel size and
// the ascent is 0.8 of it. The pixel size follows the surface rule
// px = round(pt * 4 / 3) unless the font names a pixel size or a cell height.

#include "platform/surface/lyric_surface.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace zv::surface_test {

using platform::ColorRef;
using platform::FontSpec;
using platform::SurfaceRect;

struct FakeMetrics {
    static constexpr int kCharWidth = 10;

    static int PixelSize(const FontSpec& f) {
        if (f.cellHeight > 0) return f.cellHeight;
        if (f.pixelSize > 0) return f.pixelSize;
        return std::max(1, static_cast<int>(std::lround(f.pointSize * 4.0 / 3.0)));
    }
    // Code points of a UTF-8 text (continuation bytes are not counted).
    static int CharCount(const std::string& utf8) {
        int n = 0;
        for (unsigned char c : utf8)
            if ((c & 0xC0) != 0x80) ++n;
        return n;
    }
    static int Advance(const FontSpec& f, const std::string& utf8, int chars) {
        int n = CharCount(utf8);
        if (chars >= 0 && chars < n) n = chars;
        return static_cast<int>(std::lround(n * kCharWidth * f.scaleX));
    }
    static int CellHeight(const FontSpec& f) { return PixelSize(f); }

    // Rows of a rectangle text: breaks at CR, LF or CR LF, and with word
    // break between words (at blanks) before the right edge; a single word
    // wider than the rectangle stays whole. Indexes are code points of the
    // text as given; count leaves out the breaks and the blank broken at.
    struct Row {
        int first = 0, count = 0;
        int x = 0, width = 0, top = 0;
    };
    static std::vector<Row> RectRows(const FontSpec& f, const SurfaceRect& r, const std::string& utf8,
                                     unsigned flags) {
        std::vector<Row> rows;
        if (utf8.empty()) return rows;
        std::vector<std::string> cps;   // one entry per code point
        for (size_t i = 0; i < utf8.size(); ++i) {
            if ((static_cast<unsigned char>(utf8[i]) & 0xC0) != 0x80 || cps.empty()) cps.emplace_back();
            cps.back().push_back(utf8[i]);
        }
        const double charW = kCharWidth * f.scaleX;
        const int width = r.right - r.left;
        const int cell = CellHeight(f);
        auto place = [&](int first, int count) {
            Row row;
            row.first = first;
            row.count = count;
            row.width = static_cast<int>(std::lround(count * charW));
            row.x = r.left + ((flags & platform::kTextCenter) ? (width - row.width) / 2 : 0);
            row.top = r.top + static_cast<int>(rows.size()) * cell;
            rows.push_back(row);
        };
        const int n = static_cast<int>(cps.size());
        int start = 0;
        for (int i = 0; i <= n; ++i) {
            const bool end = i == n;
            if (!end && cps[i] != "\r" && cps[i] != "\n") continue;
            // Paragraph [start, i).
            int from = start;
            while (true) {
                int len = i - from;
                if ((flags & platform::kTextWordBreak) && len * charW > width) {
                    int fits = static_cast<int>(width / charW);
                    int cut = -1;
                    for (int k = std::min(from + fits, i - 1); k > from; --k)
                        if (cps[k] == " ") {
                            cut = k;
                            break;
                        }
                    if (cut < 0) {   // the first word alone: up to its end
                        cut = from;
                        while (cut < i && cps[cut] != " ") ++cut;
                    }
                    if (cut < i) {
                        place(from, cut - from);
                        from = cut + 1;
                        continue;
                    }
                }
                place(from, len);
                break;
            }
            if (end) break;
            if (cps[i] == "\r" && i + 1 < n && cps[i + 1] == "\n") ++i;
            start = i + 1;
            if (start == n) break;
        }
        return rows;
    }
    static int Ascent(const FontSpec& f) {
        return static_cast<int>(std::lround(PixelSize(f) * 0.8));
    }
};

enum class SurfaceOpKind {
    SetFont,
    PushFit,
    PopFit,
    DrawText,
    DrawSung,
    Erase,
    EraseAll,
    SetBall,
    SetBackgroundColor,
    SetBackgroundPicture,
    TextRect,   // DrawTextRect: rect, flags, text, color, font (its px)
    SungRect,   // DrawSungRect: slot, rect, flags, text, sungChars
};

struct SurfaceOp {
    SurfaceOpKind kind{};
    int x = 0;
    int y = 0;
    std::string text;       // DrawText / DrawSung: the text; picture: the path
    ColorRef color = 0;
    FontSpec font;          // the font in use when the op was made (after any fit)
    bool fitLive = false;   // whether a fit was live at that moment
    int slot = -1;          // DrawSung
    int sungChars = 0;      // DrawSung
    int boundary = 0;       // DrawSung: the b returned
    SurfaceRect rect;       // Erase, TextRect, SungRect
    unsigned flags = 0;     // TextRect, SungRect
    int diameter = 0;       // SetBall
    bool visible = false;   // SetBall
};

class RecordingSurface : public platform::ILyricSurface {
public:
    RecordingSurface(int width = 800, int height = 400) : width_(width), height_(height) {}

    std::vector<SurfaceOp> ops;
    bool pictureDecodes = true;   // what SetBackgroundPicture answers

    // The ball as last set.
    struct Ball {
        int x = 0, y = 0, diameter = 0;
        ColorRef color = 0;
        bool visible = false;
    } ball;
    ColorRef backgroundColor = 0;
    std::string backgroundPicture;

    void Resize(int width, int height) {
        width_ = width;
        height_ = height;
        sungSpans.clear();
    }
    void ClearLog() { ops.clear(); }

    std::vector<SurfaceOp> OpsOf(SurfaceOpKind kind) const {
        std::vector<SurfaceOp> out;
        for (const auto& op : ops)
            if (op.kind == kind) out.push_back(op);
        return out;
    }
    // The text drawn last at exactly (x, y) on the text layer, if any.
    std::optional<SurfaceOp> LastTextAt(int x, int y) const {
        for (auto it = ops.rbegin(); it != ops.rend(); ++it)
            if (it->kind == SurfaceOpKind::DrawText && it->x == x && it->y == y) return *it;
        return std::nullopt;
    }

    // Per slot, the widest sung span [x, x + width) kept since the last
    // erase that covered the slot's origin.
    struct Span {
        int x = 0, y = 0, width = 0;
    };
    std::map<int, Span> sungSpans;

    // ILyricSurface
    int Width() const override { return width_; }
    int Height() const override { return height_; }

    void SetFont(const FontSpec& font) override {
        font_ = font;
        Log(SurfaceOpKind::SetFont);
    }
    const FontSpec& Font() const override { return fit_ ? *fit_ : font_; }
    const FontSpec& BaseFont() const override { return font_; }
    void PushFit(const FontSpec& fitted) override {
        fit_ = fitted;
        Log(SurfaceOpKind::PushFit);
    }
    void PopFit() override {
        fit_.reset();
        Log(SurfaceOpKind::PopFit);
    }
    bool FitLive() const override { return fit_.has_value(); }

    int TextAdvance(const std::string& utf8, int chars = -1) const override {
        return FakeMetrics::Advance(Font(), utf8, chars);
    }
    int CellHeight() const override { return FakeMetrics::CellHeight(Font()); }
    int Ascent() const override { return FakeMetrics::Ascent(Font()); }

    void DrawText(int x, int y, const std::string& utf8, ColorRef color) override {
        SurfaceOp& op = Log(SurfaceOpKind::DrawText);
        op.x = x;
        op.y = y;
        op.text = utf8;
        op.color = color;
    }

    int DrawSung(int slot, int x, int y, const std::string& shownUtf8, int sungChars,
                 ColorRef color) override {
        int n = std::clamp(sungChars, 0, FakeMetrics::CharCount(shownUtf8));
        int b = TextAdvance(shownUtf8, n);
        SurfaceOp& op = Log(SurfaceOpKind::DrawSung);
        op.x = x;
        op.y = y;
        op.text = shownUtf8;
        op.color = color;
        op.slot = slot;
        op.sungChars = sungChars;
        op.boundary = b;
        auto it = sungSpans.find(slot);
        if (it == sungSpans.end() || it->second.x != x || it->second.y != y)
            sungSpans[slot] = {x, y, b};
        else
            it->second.width = std::max(it->second.width, b);
        return b;
    }

    int DrawTextRect(const SurfaceRect& r, const std::string& utf8, unsigned flags, ColorRef color) override {
        SurfaceOp& op = Log(SurfaceOpKind::TextRect);
        op.rect = r;
        op.flags = flags;
        op.text = utf8;
        op.color = color;
        const auto rows = FakeMetrics::RectRows(Font(), r, utf8, flags);
        return static_cast<int>(rows.size()) * FakeMetrics::CellHeight(Font());
    }

    int DrawSungRect(int slot, const SurfaceRect& r, const std::string& utf8, unsigned flags, int sungChars,
                     ColorRef color) override {
        SurfaceOp& op = Log(SurfaceOpKind::SungRect);
        op.slot = slot;
        op.rect = r;
        op.flags = flags;
        op.text = utf8;
        op.sungChars = sungChars;
        op.color = color;
        const int n = std::clamp(sungChars, 0, FakeMetrics::CharCount(utf8));
        op.boundary = n;
        return n;
    }

    // The pixel size of the font an op was made in.
    static int Px(const SurfaceOp& op) { return FakeMetrics::PixelSize(op.font); }

    void Erase(const SurfaceRect& r) override {
        SurfaceOp& op = Log(SurfaceOpKind::Erase);
        op.rect = r;
        for (auto it = sungSpans.begin(); it != sungSpans.end();) {
            const Span& s = it->second;
            bool covered = s.x >= r.left && s.x < r.right && s.y >= r.top && s.y < r.bottom;
            it = covered ? sungSpans.erase(it) : std::next(it);
        }
    }
    void EraseAll() override {
        Log(SurfaceOpKind::EraseAll);
        sungSpans.clear();
    }

    void SetBall(int x, int y, int diameter, ColorRef color, bool visible) override {
        SurfaceOp& op = Log(SurfaceOpKind::SetBall);
        op.x = x;
        op.y = y;
        op.diameter = diameter;
        op.color = color;
        op.visible = visible;
        ball = {x, y, diameter, color, visible};
    }

    void SetBackgroundColor(ColorRef color) override {
        Log(SurfaceOpKind::SetBackgroundColor).color = color;
        backgroundColor = color;
    }
    bool SetBackgroundPicture(const std::string& path) override {
        Log(SurfaceOpKind::SetBackgroundPicture).text = path;
        if (!path.empty() && !pictureDecodes) return false;
        backgroundPicture = path;
        sungSpans.clear();   // a new picture clears both layers
        return true;
    }

private:
    SurfaceOp& Log(SurfaceOpKind kind) {
        SurfaceOp op;
        op.kind = kind;
        op.font = Font();
        op.fitLive = FitLive();
        ops.push_back(op);
        return ops.back();
    }

    int width_;
    int height_;
    FontSpec font_;
    std::optional<FontSpec> fit_;
};

}  // namespace zv::surface_test
