#pragma once
// PictureScrollTxt: the subtitle ticker's strip along the karaoke monitor's
// bottom edge. It shows a lyric surface (its own real one, or one a test
// puts in) and holds the close image ImageClose, whose click reports through
// onClose.

#include "platform/surface/lyric_surface.h"
#include "platform/surface/qimage_lyric_surface.h"

#include <QtWidgets/QWidget>

#include <functional>

class QLabel;

namespace zv {

class TickerStrip : public QWidget {
    Q_OBJECT
public:
    static constexpr int kImageCloseSize = 14;

    explicit TickerStrip(QWidget* parent);

    // The surface the ticker draws on: the strip's own unless a test replaced it.
    platform::ILyricSurface& surface() { return surface_ ? *surface_ : own_; }
    // Draws on another surface from now on (tests); null gives back the own one.
    void SetSurface(platform::ILyricSurface* surface) { surface_ = surface; }
    // The picture as shown now (the own surface's layers).
    QImage Render() const { return own_.Render(); }
    QLabel& imageClose() { return *imageClose_; }

    std::function<void()> onClose;

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    platform::QImageLyricSurface own_;
    platform::ILyricSurface* surface_ = nullptr;
    QLabel* imageClose_ = nullptr;
};

}  // namespace zv
