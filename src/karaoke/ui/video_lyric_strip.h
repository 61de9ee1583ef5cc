#pragma once
// The lyric strip over a background video (PictureLogVid), on the main window
// and on the karaoke monitor. It owns a lyric surface, registers it as the
// main or the monitor strip while it lives, and only composes it when it
// paints; DrawLyricsOverVideo draws into the surface from the display tick.

#include "platform/surface/qimage_lyric_surface.h"

#include <QWidget>

namespace zv {

struct App;

class VideoLyricStrip : public QWidget {
    Q_OBJECT
public:
    // monitor: the karaoke monitor's strip, else the main window's.
    VideoLyricStrip(App& app, bool monitor, QWidget* parent = nullptr);
    ~VideoLyricStrip() override;

    platform::QImageLyricSurface& surface() { return surface_; }

    // The strip height VideoLyricStripHeight gives for a lyric font and a
    // next-line size in points, measured on real glyphs.
    static int HeightFor(const platform::FontSpec& font, double nextPt);

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    App& app_;
    bool monitor_;
    platform::QImageLyricSurface surface_;
};

}  // namespace zv
