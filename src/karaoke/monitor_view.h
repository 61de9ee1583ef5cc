#pragma once
// What the monitor renderers and the display tick see of the karaoke monitor
// window besides its lyric surface: the child pictures they show and hide.
// KarMonitor implements it; tests use a recording fake.

#include <QtGui/QImage>

namespace zv {

enum class MonitorElement {
    ImageLogo,     // the big logo, centred
    Logo2,         // the small logo, top right
    PictureVideo,  // the video output area
    ImageCDG,      // CD+G graphics
};

class MonitorView {
public:
    virtual ~MonitorView() = default;
    virtual bool Visible(MonitorElement e) const = 0;
    virtual void SetVisible(MonitorElement e, bool visible) = 0;
    // ImageCDG shows a copy of the decoded CD+G canvas.
    virtual void ShowCdgPicture(const QImage& picture) = 0;
    // The banner strip FrameBanner: its height in pixels, and whether a
    // banner picture is loaded.
    virtual int BannerHeight() const = 0;
    virtual bool BannerLoaded() const = 0;
};

}  // namespace zv
