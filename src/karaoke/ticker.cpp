/*
 * Scrolls the subtitle text through its strip. ApplyScrollingBar puts font and background on the
 * strip and leaves the text's width, step and text colour in app.kar.subtitle; TickerTick reads
 * them to move and redraw the text. A new text must therefore come in through ApplyScrollingBar,
 * or the scroll turns back at the old text's width.
 */
#include "karaoke/ticker.h"

#include "core/app.h"
#include "core/core_state.h"
#include "karaoke/karaoke_state.h"
#include "karaoke/lyric_text.h"
#include "karaoke/subtitle_state.h"
#include "platform/surface/mnemonic.h"

#include <algorithm>
#include <cmath>

namespace zv {

using platform::FontSpec;
using platform::ILyricSurface;

int ClampSubtitleSpeed(int speed) { return std::clamp(speed, 1, 100); }

int ClampSubtitleFontPt(int points) { return std::clamp(points, kSubtitleMinFontPt, kSubtitleMaxFontPt); }

// Bytes of the form 10xxxxxx continue a character and are not counted, so the cut falls just
// before a lead byte and splits no character. A text of exactly 500 comes back whole, since only
// the 501st lead byte triggers the cut.
std::string CutSubtitleText(const std::string& utf8) {
    int seen = 0;
    for (size_t i = 0; i < utf8.size(); ++i) {
        if ((static_cast<unsigned char>(utf8[i]) & 0xC0) == 0x80) continue;
        if (seen == kSubtitleMaxChars) return utf8.substr(0, i);
        ++seen;
    }
    return utf8;
}

std::string SubtitleTextFromBox(const std::string& boxText) {
    std::string out;
    out.reserve(boxText.size());
    for (char c : boxText) {
        if (c == '\r' || c == '\n') {
            out += "  ";
        } else {
            out += c;
        }
    }
    return out;
}

FontSpec SubtitleFontFromOptions(const Settings& o) {
    FontSpec f;
    f.family = o.SubtitleFontName.empty() ? std::string("Arial") : o.SubtitleFontName;
    f.pointSize = ClampSubtitleFontPt(o.SubtitleFontSize);
    f.bold = o.SubtitleFontBold;
    f.italic = o.SubtitleFontItalic;
    f.underline = o.SubtitleFontUnderline;
    f.strikeout = o.SubtitleFontStrikethru;
    return f;
}

void StoreSubtitleFont(Settings& o, const FontSpec& f) {
    o.SubtitleFontName = f.family;
    o.SubtitleFontSize = ClampSubtitleFontPt(static_cast<int>(std::lround(f.pointSize)));
    o.SubtitleFontBold = f.bold;
    o.SubtitleFontItalic = f.italic;
    o.SubtitleFontUnderline = f.underline;
    o.SubtitleFontStrikethru = f.strikeout;
}

void ApplyScrollingBar(App& app, ILyricSurface& strip, const ScrollingBar& bar) {
    SubtitleState& st = app.kar.subtitle;
    Settings& o = app.core.opt;
    FontSpec f = bar.font;
    if (f.family.empty()) f.family = "Arial";
    f.pointSize = std::clamp(f.pointSize, double(kSubtitleMinFontPt), double(kSubtitleMaxFontPt));
    f.pixelSize = 0;
    f.cellHeight = 0;
    f.scaleX = 1;
    strip.SetFont(f);
    o.SubtitleShown = bar.show;
    st.TickerStep = static_cast<float>(ClampSubtitleSpeed(bar.speed)) / 10.0f;
    // CellHeight depends on the SetFont above, so the order matters.
    app.kar.monitor.SubtitleBarHeight = bar.show ? strip.CellHeight() : 0;
    o.SubtitleText = CutSubtitleText(bar.text);
    // Measured without the mnemonic markers, as TickerTick draws it.
    st.SubtitleTextWidth = TextWidthPixels(strip, platform::ApplyMnemonicPrefix(o.SubtitleText).shown);
    st.StripBackColor = LyricColor(bar.backColor);
    st.StripForeColor = LyricColor(bar.foreColor);
    strip.SetBackgroundColor(st.StripBackColor);
}

void SetTickerSpeed(App& app, int speed) {
    app.kar.subtitle.TickerStep = static_cast<float>(ClampSubtitleSpeed(speed)) / 10.0f;
}

// With width 300, step 2 and frame 800, -298 moves to -300, and the next tick jumps to 800.
float NextTickerPos(float pos, float step, int textWidth, int frameWidth) {
    if (pos > -static_cast<float>(textWidth)) return pos - step;
    return static_cast<float>(frameWidth);
}

void TickerTick(App& app, ILyricSurface& strip, int frameWidth) {
    SubtitleState& st = app.kar.subtitle;
    st.TickerPos = NextTickerPos(st.TickerPos, st.TickerStep, st.SubtitleTextWidth, frameWidth);
    strip.EraseAll();
    const std::string& text = app.core.opt.SubtitleText;
    // Leaving only after EraseAll lets an emptied text vanish from the strip.
    if (text.empty()) return;
    // Floor takes -0.5 to -1; a plain cast would give 0 and make the text linger there.
    const int x = static_cast<int>(std::floor(st.TickerPos));
    strip.DrawTextRect(platform::SurfaceRect{x, 0, strip.Width(), strip.Height()}, text,
                       platform::kTextLeft | platform::kTextMnemonic, st.StripForeColor);
}

}  // namespace zv
