/*
 * Shows lyrics over a video from a surface that others draw into. The constructor registers that
 * surface in the main or monitor slot, and its change reports become repaints. HeightFor needs no
 * instance.
 */
#include "karaoke/ui/video_lyric_strip.h"

#include "core/app.h"
#include "karaoke/karaoke_state.h"
#include "karaoke/over_video.h"
#include "platform/surface/font_guards.h"

#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>

#include <cmath>

namespace zv {

namespace {

int CellOf(const platform::FontSpec& f) {
    // Ascent plus descent, without line spacing, rounded to the nearest pixel: 14.6 + 3.9 = 18.5
    // gives 19.
    const QFontMetricsF m(platform::ToQFont(f));
    return static_cast<int>(std::lround(m.ascent() + m.descent()));
}

}  // namespace

VideoLyricStrip::VideoLyricStrip(App& app, bool monitor, QWidget* parent)
    : QWidget(parent), app_(app), monitor_(monitor), surface_(width(), height()) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    surface_.SetBackgroundColor(0x0C0C0C);
    surface_.onChanged = [this](const QRect& r) { update(r); };
    (monitor_ ? app_.kar.MonitorVideoLyricBox : app_.kar.MainVideoLyricBox) = &surface_;
}

VideoLyricStrip::~VideoLyricStrip() {
    platform::ILyricSurface*& slot = monitor_ ? app_.kar.MonitorVideoLyricBox : app_.kar.MainVideoLyricBox;
    // A slot that already names another strip's surface is left as it is.
    if (slot == &surface_) slot = nullptr;
}

int VideoLyricStrip::HeightFor(const platform::FontSpec& font, double nextPt) {
    // Measures the font twice, at its own size and at the next line's size.
    return VideoLyricStripHeight(CellOf(font), CellOf(platform::WithPointSize(font, nextPt)));
}

void VideoLyricStrip::paintEvent(QPaintEvent* e) {
    QPainter p(this);
    surface_.Compose(p, e->rect());
}

void VideoLyricStrip::resizeEvent(QResizeEvent* e) {
    // A new size clears the strip; the next redraw of the line fills it again.
    surface_.Resize(e->size().width(), e->size().height());
    app_.kar.overVideo.OverVideoNextRedrawLine = 0;
    QWidget::resizeEvent(e);
}

}  // namespace zv
