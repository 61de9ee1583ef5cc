/*
 * Paints three small widgets by hand, taking their colours from public members. Setters store the
 * new value and ask for a repaint, and paintEvent draws from what is stored. Nothing watches the
 * colour members, so a caller that changes one needs update() to see it at once. The status line
 * keeps its full message as the label's text and shortens it only for display.
 */
#include "core/ui/controls.h"

#include <QEnterEvent>
#include <QImage>
#include <QPainter>

#include <algorithm>

namespace zv {

vbkFlat::vbkFlat(QWidget* parent, int index) : QAbstractButton(parent), index_(index) {
    setFocusPolicy(Qt::NoFocus);  // the key sink keeps the focus for shortcuts
    setCursor(Qt::PointingHandCursor);
    connect(this, &QAbstractButton::clicked, this, [this] { Q_EMIT OnClick(index_); });
}

void vbkFlat::SetCaption(const QString& caption) {
    setText(caption);
    updateGeometry();
    update();
}

QSize vbkFlat::sizeHint() const {
    const QFontMetrics fm(font());
    const int iconW = icon().isNull() ? 0 : iconSize().width() + 4;
    // A 60 pixel caption with a 16 pixel icon asks for 60 + (16 + 4) + 12 = 92 in width.
    return {fm.horizontalAdvance(text()) + iconW + 12, std::max(fm.height(), iconSize().height()) + 8};
}

void vbkFlat::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const bool down = isDown() || isChecked();
    p.fillRect(rect(), down ? PressedColor : hover_ ? HoverColor : BackColor);
    QRect r = rect().adjusted(4, 2, -4, -2);
    if (!icon().isNull()) {
        // An icon alone is centred; beside a caption it sits at the left, and r then shrinks so
        // the caption centres in what remains.
        const QSize s = iconSize();
        const QPoint at(text().isEmpty() ? r.center().x() - s.width() / 2 : r.left(),
                        r.center().y() - s.height() / 2);
        icon().paint(&p, QRect(at, s), Qt::AlignCenter, isEnabled() ? QIcon::Normal : QIcon::Disabled);
        r.setLeft(at.x() + s.width() + 4);
    }
    if (!text().isEmpty()) {
        const QColor ink = down ? PressedForeColor : ForeColor;
        p.setPen(isEnabled() ? ink : ink.darker(180));
        p.drawText(r, Qt::AlignCenter | Qt::TextSingleLine, text());
    }
}

void vbkFlat::enterEvent(QEnterEvent* e) {
    hover_ = true;
    update();
    QAbstractButton::enterEvent(e);
}

void vbkFlat::leaveEvent(QEvent* e) {
    hover_ = false;
    update();
    QAbstractButton::leaveEvent(e);
}

ProgressControl::ProgressControl(QWidget* parent) : QWidget(parent) {}

void ProgressControl::SetBackPicture(Picture picture) {
    back_ = std::move(picture);
    update();
}

void ProgressControl::SetPosition(int position) {
    // Clamped before the comparison, so 120 at position 100 causes no repaint.
    position = std::clamp(position, 0, 100);
    if (position == position_) return;
    position_ = position;
    update();
}

void ProgressControl::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (back_ && !back_->isNull())
        p.drawImage(rect(), *back_);
    else
        p.fillRect(rect(), QColor(30, 32, 40));
    // A square control also fills from the left. At position 37 a width of 200 gives 200 * 37 /
    // 100 = 74.
    if (width() >= height()) {
        const int w = width() * position_ / 100;
        p.fillRect(QRect(0, 0, w, height()), FillColor);
    } else {
        const int h = height() * position_ / 100;
        // Grows up from the bottom edge: a height of 50 at position 30 gives h = 15, starting at y
        // = 35.
        p.fillRect(QRect(0, height() - h, width(), h), FillColor);
    }
}

StatusLine::StatusLine(QWidget* parent) : QLabel(parent) {
    QFont f = font();
    f.setBold(true);
    setFont(f);
}

QString StatusLine::ShownText() const {
    // The 16 matches the two 8 pixel margins in paintEvent; change them together.
    const int room = std::max(0, width() - 16);
    return fontMetrics().elidedText(text(), Qt::ElideRight, room);
}

void StatusLine::SetMessage(const QString& message) {
    if (text() != message) setText(message);
    UpdateTip();
}

void StatusLine::UpdateTip() {
    const QString tip = ShownText() == text() ? QString() : text();
    if (toolTip() != tip) setToolTip(tip);
}

void StatusLine::resizeEvent(QResizeEvent* e) {
    QLabel::resizeEvent(e);
    // A new width can change whether the message fits.
    UpdateTip();
}

void StatusLine::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), FaceColor);
    p.setPen(EdgeColor);
    // The outline reaches one pixel past the rectangle's right and bottom, hence the -1.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    p.setPen(TextColor);
    p.setFont(font());
    p.drawText(rect().adjusted(8, 0, -8, 0), Qt::AlignCenter | Qt::TextSingleLine, ShownText());
}

}  // namespace zv
