#pragma once
// The box that shows video pictures: the main window places one as antvideo,
// the karaoke monitor one as PictureVideo. Black, with the current frame drawn
// into the picture rectangle the engine gives it. It never plays sound.

#include "media/video/video_outputs.h"

#include <QtWidgets/QWidget>

namespace zv {

class VideoView : public QWidget, public IVideoOutput {
    Q_OBJECT
public:
    explicit VideoView(QWidget* parent = nullptr);

    QSize InnerSize() const override { return contentsRect().size(); }
    void SetBoxGeometry(const QRect& r) override { setGeometry(r); }
    void SetPictureRect(const QRect& r) override;
    void ShowFrame(const QImage& frame) override;

    QRect PictureRect() const { return picture_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRect picture_;
    QImage frame_;
};

}  // namespace zv
