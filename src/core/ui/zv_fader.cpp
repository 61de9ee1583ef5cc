#include "core/ui/zv_fader.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionSlider>

namespace zv {

ZvFader::ZvFader(Qt::Orientation orientation, QWidget* parent) : QSlider(orientation, parent) {
    setFocusPolicy(Qt::ClickFocus);
    // Every slider action (mouse, wheel, the repeat of a held click on the
    // track) passes here before the value changes; a value set by code does
    // not. The flag lives only for the event being handled.
    connect(this, &QAbstractSlider::actionTriggered, this, [this](int) { userAction_ = true; });
    connect(this, &QAbstractSlider::valueChanged, this, [this](int v) {
        if (userAction_) Q_EMIT ValueEvent(v);
    });
}

void ZvFader::SetPosition(int value) {
    const QSignalBlocker quiet(this);
    userAction_ = false;
    setValue(value);
    update();
}

void ZvFader::SetThumbPictures(const QPixmap& normal, const QPixmap& focused) {
    thumb_ = normal;
    thumbFocused_ = focused;
    update();
}

bool ZvFader::event(QEvent* e) {
    const bool handled = QSlider::event(e);
    userAction_ = false;
    return handled;
}

// Keys belong to the window's shortcut handling, never to the fader.
void ZvFader::keyPressEvent(QKeyEvent* e) { e->ignore(); }
void ZvFader::keyReleaseEvent(QKeyEvent* e) { e->ignore(); }

void ZvFader::mouseDoubleClickEvent(QMouseEvent* e) {
    e->accept();
    Q_EMIT ResetEvent();
}

void ZvFader::focusInEvent(QFocusEvent* e) {
    focusThumb_ = true;
    QSlider::focusInEvent(e);
    update();
}

void ZvFader::focusOutEvent(QFocusEvent* e) {
    focusThumb_ = false;
    QSlider::focusOutEvent(e);
    update();
}

void ZvFader::paintEvent(QPaintEvent* e) {
    const QPixmap& picture = focusThumb_ ? thumbFocused_ : thumb_;
    if (picture.isNull()) {
        QSlider::paintEvent(e);
        return;
    }
    QStyleOptionSlider opt;
    initStyleOption(&opt);
    QPainter p(this);
    opt.subControls = QStyle::SC_SliderGroove;
    style()->drawComplexControl(QStyle::CC_Slider, &opt, &p, this);
    const QRect handle = style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle, this);
    p.drawPixmap(handle, picture);
}

}  // namespace zv
