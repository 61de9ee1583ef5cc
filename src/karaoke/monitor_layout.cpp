/*
 * Holds the steps the monitor renderers are built from, all working on one lyric surface and the
 * shared monitor state. A renderer first passes the frame check, which picks the current line and
 * sets the base font, then asks whether its page is due. Drawing a line stores the slot's position
 * and unfitted width, and the later overpaint reads them back to land on the same pixels. Lines
 * wider than the monitor's text width are drawn under a scoped font fit, which both steps choose
 * from that same width.
 */
#include "karaoke/monitor_layout.h"

#include "core/app.h"
#include "core/core_state.h"
#include "core/rounding.h"
#include "karaoke/karaoke_state.h"
#include "karaoke/lyric_text.h"
#include "karaoke/main_display_view.h"
#include "karaoke/monitor_view.h"
#include "media/cdg/cdg.h"
#include "media/media_state.h"
#include "sequencer/sequencer_state.h"
#include "song/song_model.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <exception>
#include <optional>
#include <vector>

namespace zv {

using platform::ColorRef;
using platform::FontSpec;
using platform::ILyricSurface;
using platform::SurfaceRect;

namespace {

// May be null, so callers test it before drawing or measuring.
ILyricSurface* Surface(App& app) { return app.kar.MonitorSurface; }

bool CdgPresent(const App& app) { return app.seq.peers.CdgPresent; }

// Code points of a UTF-8 text.
int CodePoints(const std::string& utf8) {
    // Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), so a two-byte "é" adds
    // one.
    int n = 0;
    for (unsigned char c : utf8)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

bool SlotOk(int slot) { return slot >= 0 && slot <= 4; }

}  // namespace

// The skipped rows centre the block: for 5, 7, 9 and 11 rows it starts 0, 1, 2 and 3 row heights
// down. With height 720 and 9 rows, h is 80 and b runs 160, 240 up to 560, so row 0 spans 120 to
// 240. A row's top lies 40 above its own line and its bottom is the next line, so neighbouring
// rows overlap by 40 pixels. Row 5 has no next line and keeps the bottom it had.
void LayoutMonitorLines(App& app, int rows) {
    MonitorState& m = app.kar.monitor;
    ILyricSurface* s = Surface(app);
    const int height = s ? s->Height() : 0;
    const int width = s ? s->Width() : 0;
    int off = 0;
    switch (rows) {
        case 11: off = 4; break;
        case 9: off = 3; break;
        case 7: off = 2; break;
        case 5: off = 1; break;
        default: off = 0; break;
    }
    const float h = rows > 0 ? static_cast<float>(height) / static_cast<float>(rows) : 0.0f;
    int b[6];
    for (int j = 0; j < 6; ++j) b[j] = roundHalfEvenTo<int>(static_cast<double>(h) * (rows - off - 4 + j));
    for (int k = 0; k < 6; ++k) {
        SurfaceRect& r = m.MonRowRect[static_cast<size_t>(k)];
        r.left = 0;
        r.right = width;
        r.top = b[k] - 40;
        r.bottom = k < 5 ? b[k + 1] : r.bottom;
    }
}

void EraseMonitorRect(App& app, const SurfaceRect& r) {
    if (ILyricSurface* s = Surface(app)) s->Erase(r);
}

void ClearMonitorLyrics(App& app) {
    if (app.media.SongKind >= 4 || CdgPresent(app)) return;
    ILyricSurface* s = Surface(app);
    if (!s) return;
    const MonitorView* v = app.kar.monitor.view;
    // Without a loaded banner the strip counts as 10 pixels, so erasing starts at 20; a banner 60
    // high makes it start at 70.
    const int t = v && v->BannerLoaded() ? v->BannerHeight() : 10;
    EraseMonitorRect(app, SurfaceRect{0, t + 10, s->Width(), s->Height() - 10});
}

// Measures in whatever font the surface has now, so the result changes while a fit is live. An
// error gives 0, which callers treat as a line that needs no fitting.
int MonitorTextWidth(App& app, const std::string& text) {
    ILyricSurface* s = Surface(app);
    if (!s) return 0;
    try {
        return TextWidthPixels(*s, text);
    } catch (...) {
        return 0;
    }
}

double AverageMonitorCharWidth(App& app) {
    return MonitorTextWidth(app, kAverageWidthSample) / 53.0;
}

FontSpec MonitorBaseFont(const App& app) {
    const Settings& o = app.core.opt;
    FontSpec f;
    f.family = o.KarFontName;
    f.pointSize = std::max(app.kar.monitor.KarMonFontSize, 0);
    // A size of 0 points would round to no pixels at all, so the font is held at one pixel.
    if (std::lround(f.pointSize * 4.0 / 3.0) < 1) f.pixelSize = 1;
    f.bold = o.Mbld;
    f.italic = o.Mitlc;
    return f;
}

MonitorFontFit::MonitorFontFit(App& app, int width, int maxWidth, int slot, double scale) {
    MonitorState& m = app.kar.monitor;
    // Done before the early return, so the slot moves to the left edge even when another fit is
    // live or KarFitMode is neither 1 nor 2.
    if (SlotOk(slot)) m.MonTextPos[static_cast<size_t>(slot)].Left = 0;
    s_ = Surface(app);
    if (!s_ || s_->FitLive()) return;
    if (scale <= 0) scale = 1;
    const double basePt = m.KarMonFontSize;
    const int mode = app.core.opt.KarFitMode;
    if (mode == 1) {
        FontSpec f = s_->Font();
        f.pointSize = ShrunkLyricPt(basePt, scale, width, maxWidth);
        f.pixelSize = std::lround(f.pointSize * 4.0 / 3.0) < 1 ? 1 : 0;
        f.cellHeight = 0;
        s_->PushFit(f);
        pushed_ = true;
    } else if (mode == 2) {
        // The average width passed here is measured before anything is pushed, so it belongs to
        // the font in use before the fit.
        const CondensedFit c = CondensedLyricFit(basePt, scale, width, maxWidth, AverageMonitorCharWidth(app));
        FontSpec f = MonitorBaseFont(app);
        f.italic = s_->Font().italic;   // a condensed preview stays italic
        f.pointSize = basePt * scale;
        f.cellHeight = c.cellHeight;
        // Pushed unscaled first because the next measurement must see this font's natural width at
        // its new height. If the target average is 6 and the font's own is 8, scaleX becomes 0.75;
        // a failed measurement of 0 leaves it at 1.
        f.scaleX = 1;
        s_->PushFit(f);
        pushed_ = true;
        // The horizontal scale that brings this font's own average width to the target.
        const double own = AverageMonitorCharWidth(app);
        f.scaleX = own > 0 ? c.averageWidth / own : 1;
        s_->PushFit(f);
    }
}

MonitorFontFit::~MonitorFontFit() {
    // Only a guard that pushed a fit pops one, so an inner guard leaves the outer guard's font in
    // place.
    if (pushed_ && s_) s_->PopFit();
}

// Splits at every single space, so doubled spaces survive as empty words. If "aa bb" fits but "aa
// bb cc" does not, the result is "aa bb\rcc ". The rest after the break is not measured again, and
// a first word that is too wide alone still gets the break after it. Text that fits comes back
// unchanged.
std::string WrapMonitorLine(App& app, const std::string& text, int maxWidth) {
    if (text.empty()) return text;
    std::vector<std::string> words;
    size_t start = 0;
    for (;;) {
        const size_t sp = text.find(' ', start);
        if (sp == std::string::npos) {
            words.push_back(text.substr(start));
            break;
        }
        words.push_back(text.substr(start, sp - start));
        start = sp + 1;
    }
    if (words.size() == 1) return text;
    std::string result;
    for (size_t i = 0; i + 1 < words.size(); ++i) {
        result += words[i];
        result += ' ';
        if (maxWidth < MonitorTextWidth(app, result + words[i + 1])) {
            result.back() = '\r';
            for (size_t j = i + 1; j < words.size(); ++j) {
                result += words[j];
                result += ' ';
            }
            return result;
        }
    }
    return text;
}

bool IsSongPicturePath(const std::string& path) {
    if (path.size() < 3) return false;
    std::string ext = path.substr(path.size() - 3);
    // The cast matters: toupper is undefined for negative char values, which bytes of a UTF-8 path
    // can be.
    for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return ext == "GIF" || ext == "BMP" || ext == "JPG";
}

void LoadMonitorBackground(App& app) {
    MainDisplayView* main = app.kar.tick.view;
    if (!main || !main->Logo2Visible() || main->Flags().VideoBackgroundActive) return;
    MonitorState& m = app.kar.monitor;
    ILyricSurface* s = Surface(app);
    const std::string media = main->SongMediaPath();
    const int mode = app.core.opt.MediaImgMode;
    // The lookup ignores case, so a path spelt differently from the file on disk still counts as
    // present.
    const bool exists = !media.empty() && !FindFileIgnoringCase(media).empty();
    // A missing file, or a mode other than 0 and 1, selects the default picture. A file that
    // exists but is no picture leaves the background as it was.
    if (!exists || (mode != 0 && mode != 1)) {
        m.MonDefaultPicture = app.core.opt.ImageKar;
        if (s) s->SetBackgroundPicture(m.MonDefaultPicture);
    } else if (IsSongPicturePath(media)) {
        if (s) s->SetBackgroundPicture(FindFileIgnoringCase(media).string());
    }
    for (int r = 0; r < 4; ++r) SetKarRowDirty(app.song.lyric, r, true);
}

// The order matters: logo and CD+G visibility is brought up to date before the lock is tested, so
// the view follows the main window even on a call that then stops. The line is written only after
// the lock test, so callers must not use it when false is returned.
bool MonitorFrame(App& app, bool needSync, int32_t& line) {
    const int kind = app.media.SongKind;
    if (kind == 0) return false;
    MonitorState& m = app.kar.monitor;
    MonitorView* v = m.view;
    MainDisplayView* main = app.kar.tick.view;
    const bool mainLogo = main && main->ImageLogoVisible();
    if (v) v->SetVisible(MonitorElement::ImageLogo, mainLogo);
    if (mainLogo) return false;
    if (v && !v->Visible(MonitorElement::Logo2) && main && main->Logo2Visible() && m.KarMonLogoAllowed)
        v->SetVisible(MonitorElement::Logo2, true);
    if (CdgPresent(app)) {
        if (v) {
            if (v->Visible(MonitorElement::PictureVideo)) v->SetVisible(MonitorElement::PictureVideo, false);
            v->SetVisible(MonitorElement::ImageCDG, true);
        }
        return false;
    }
    if (v) {
        if (v->Visible(MonitorElement::PictureVideo)) v->SetVisible(MonitorElement::PictureVideo, false);
        if (v->Visible(MonitorElement::ImageCDG)) v->SetVisible(MonitorElement::ImageCDG, false);
    }
    if (app.seq.TickLock.load()) return false;
    const LyricState& l = app.song.lyric;
    // Kind 1 follows KarCurLine; other kinds follow the synchronised position.
    line = kind == 1 ? l.KarCurLine : l.SyncCurLine;
    if (needSync && kind == 2 && l.SyncCount == 0) return false;
    if (!Surface(app)) return false;
    // Set on each frame that goes on, so widths measured afterwards start from the base font.
    Surface(app)->SetFont(MonitorBaseFont(app));
    return true;
}

bool MonitorPageDue(App& app, int32_t line) {
    LyricState& l = app.song.lyric;
    // The latch forces a redraw whatever the line is. Otherwise the threshold decides, and since
    // it is not moved here, the renderer must raise it or the page stays due on every call.
    if (!l.RowDirtyLatchMonitor && line < app.kar.monitor.ExtMonNextRedrawLine) return false;
    l.RowDirtyLatchMonitor = false;
    if (app.core.opt.LyricDisplayStyle == 4) l.KarRowDirty[0] = false;
    return true;
}

const std::string& MonitorLine(const App& app, int32_t index) {
    // Static so that the returned reference stays valid after the call; a negative index gets it
    // too.
    static const std::string empty;
    const auto& lines = app.song.lyric.KarLines;
    if (index < 0 || static_cast<size_t>(index) >= lines.size()) return empty;
    return lines[static_cast<size_t>(index)];
}

void DrawMonitorLine(App& app, int slot, const std::string& text, const SurfaceRect& row, int y,
                     double scale, ColorRef color, bool useVoiceColor, bool stripMarker) {
    if (!SlotOk(slot)) return;
    ILyricSurface* s = Surface(app);
    if (!s) return;
    MonitorState& m = app.kar.monitor;
    const Settings& o = app.core.opt;
    uint8_t voice = 0;
    const std::string shown = stripMarker ? StripLineMarker(text, voice) : text;
    if (stripMarker) app.kar.display.KarVoiceIndex = voice;
    const int w = MonitorTextWidth(app, shown);
    auto& pos = m.MonTextPos[static_cast<size_t>(slot)];
    // The width before fitting is stored on purpose: the overpaint compares it with KarMonWidth to
    // choose the same fit again.
    m.MonTextWidth[static_cast<size_t>(slot)] = w;
    // Centres the text: a row from 0 to 1280 and a width of 400 give 440.
    pos.Left = roundHalfEvenTo<int32_t>((row.left + row.right) / 2.0 - w / 2.0);
    pos.Top = y;
    std::optional<MonitorFontFit> fit;
    if (m.KarMonWidth < w) fit.emplace(app, w, m.KarMonWidth, slot, scale);
    // Read after the guard is made, since a fit has just moved Left to 0. The guard lives to the
    // end of the function, so shadow and text share one font.
    const int x = pos.Left;
    const ColorRef shadow = LyricColor(o.KarShadowColor);
    if (o.KarTextEffect == 1) {
        s->DrawText(x - 2, y, shown, shadow);
    } else if (o.KarTextEffect == 2) {
        DrawOutlinedText(*s, shown, x, y, shadow);
    }
    // With stripMarker false the voice stays 0, so the voice colour is then that of set 0.
    const ColorRef c = useVoiceColor ? LyricColor(o.KarTextColor[voice]) : color;
    s->DrawText(x, y, shown, c);
}

int OverpaintMonitorSlot(App& app, int slot, const std::string& sungText, double scale) {
    if (!SlotOk(slot)) return 0;
    ILyricSurface* s = Surface(app);
    if (!s) return 0;
    MonitorState& m = app.kar.monitor;
    uint8_t voice = 0;
    // The text comes from MonPageLines, which DrawMonitorLine does not fill, so the renderer must
    // store the page's lines there itself.
    const std::string shown = StripLineMarker(m.MonPageLines[static_cast<size_t>(slot)], voice);
    app.kar.display.KarVoiceIndex = voice;
    const int w = m.MonTextWidth[static_cast<size_t>(slot)];
    std::optional<MonitorFontFit> fit;
    if (m.KarMonWidth < w) fit.emplace(app, w, m.KarMonWidth, slot, scale);
    const auto& pos = m.MonTextPos[static_cast<size_t>(slot)];
    int n = CodePoints(sungText);
    // The marker is not on screen, so it must not count: "&Hel" has four code points but paints
    // three. The clamp keeps the count within the line shown, even if the sung text is longer.
    if (!sungText.empty() && sungText[0] == '&') --n;
    n = std::clamp(n, 0, CodePoints(shown));
    return s->DrawSung(slot, pos.Left, pos.Top, shown, n, LyricColor(app.core.opt.KarSungColor[voice]));
}

void PlaceMonitorBall(App& app, int x, int y, bool styleAllows) {
    ILyricSurface* s = Surface(app);
    if (!s) return;
    const Settings& o = app.core.opt;
    // Returning here leaves the ball as it was last set; taking it away needs HideMonitorBall.
    if (!o.BallBnc || app.kar.display.BallHidden || CdgPresent(app) || !styleAllows) return;
    const ColorRef color =
        app.seq.BeatBlink.load() ? LyricColor(o.KarTextColor[0]) : LyricColor(o.KarSungColor[0]);
    const int d = std::max(1, app.kar.monitor.MonBallDiameter);
    s->SetBall(x, y - 20, d, color, true);
}

void HideMonitorBall(App& app) {
    if (ILyricSurface* s = Surface(app)) s->SetBall(-40, -40, app.kar.monitor.MonBallDiameter, 0, false);
}

}  // namespace zv
