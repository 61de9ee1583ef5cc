#include "karaoke/ui/ticker_strip.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPixmap>
#include <QtWidgets/QLabel>

namespace zv {

namespace {

// A small white cross on red, the close mark drawn in code.
QPixmap CloseMark(int side) {
    QPixmap pm(side, side);
    pm.fill(QColor(160, 0, 0));
    QPainter p(&pm);
    p.setPen(QPen(Qt::white, 2));
    p.drawLine(3, 3, side - 4, side - 4);
    p.drawLine(side - 4, 3, 3, side - 4);
    return pm;
}

}  // namespace

TickerStrip::TickerStrip(QWidget* parent) : QWidget(parent) {
    setObjectName("PictureScrollTxt");
    setAttribute(Qt::WA_OpaquePaintEvent);
    own_.onChanged = [this](const QRect& r) { update(r); };
    own_.SetBackgroundColor(0);
    imageClose_ = new QLabel(this);
    imageClose_->setObjectName("ImageClose");
    imageClose_->setToolTip("Close Sub.");
    imageClose_->setCursor(Qt::PointingHandCursor);
    imageClose_->setPixmap(CloseMark(kImageCloseSize));
    imageClose_->resize(kImageCloseSize, kImageCloseSize);
    imageClose_->installEventFilter(this);
}

void TickerStrip::paintEvent(QPaintEvent* e) {
    QPainter p(this);
    own_.Compose(p, e->rect());
}

void TickerStrip::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // The layers follow the strip (capped by the surface); what was drawn
    // goes, the next tick draws it again.
    if (own_.Width() != width() || own_.Height() != height()) own_.Resize(width(), height());
    imageClose_->move(width() - kImageCloseSize, 0);
}

bool TickerStrip::eventFilter(QObject* watched, QEvent* event) {
    if (watched == imageClose_ && event->type() == QEvent::MouseButtonRelease) {
        auto* me = static_cast<QMouseEvent*>(event);
        if (imageClose_->rect().contains(me->position().toPoint()) && onClose) onClose();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace zv
