/*
 * Paints the latest video frame, scaled into the picture rectangle, over a black background; both
 * setters only store their value and schedule a repaint.
 */
#include "media/ui/video_view.h"

#include <QtGui/QPainter>

namespace zv {

VideoView::VideoView(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);  // every pixel is painted: black or picture
    setObjectName("VideoView");
}

void VideoView::SetPictureRect(const QRect& r) {
    if (r == picture_) return;
    picture_ = r;
    // Repaints the whole widget, since the area the old rectangle covered may have to turn black.
    update();
}

void VideoView::ShowFrame(const QImage& frame) {
    frame_ = frame;
    // Only the picture area changes with a new frame.
    update(picture_.isEmpty() ? rect() : picture_);
}

void VideoView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    if (frame_.isNull() || picture_.isEmpty()) return;
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    p.drawImage(picture_.translated(contentsRect().topLeft()), frame_);
}

}  // namespace zv
