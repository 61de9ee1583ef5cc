/*
 * Maps the button's checked state to a value of 1 or 0 and turns Qt's press, release and click
 * handling into the signals MouseDown, MouseUp and Click.
 */
#include "core/ui/zv_check_button.h"

#include <QMouseEvent>
#include <QSignalBlocker>

namespace zv {

ZvCheckButton::ZvCheckButton(QWidget* parent, const QString& caption) : vbkFlat(parent) {
    setCheckable(true);
    setText(caption);
    connect(this, &QAbstractButton::clicked, this, [this] { Q_EMIT Click(); });
}

void ZvCheckButton::SetValue(int value) {
    const QSignalBlocker quiet(this);
    setChecked(value != 0);
    update();
}

void ZvCheckButton::SetColor(const QColor& c) {
    BackColor = c;
    update();
}

void ZvCheckButton::mousePressEvent(QMouseEvent* e) {
    vbkFlat::mousePressEvent(e);
    if (e->button() != Qt::LeftButton || !isEnabled()) return;
    held_ = true;
    Q_EMIT MouseDown();
}

// The release ends the press wherever it lands; only one inside the button
// is also a click.
void ZvCheckButton::mouseReleaseEvent(QMouseEvent* e) {
    const bool wasHeld = held_ && e->button() == Qt::LeftButton;
    if (wasHeld) held_ = false;
    // Qt emits clicked during the base release handling, so Click runs before MouseUp.
    vbkFlat::mouseReleaseEvent(e);
    if (wasHeld) Q_EMIT MouseUp();
}

// Qt calls this before it emits clicked, so a Click handler already reads the new value.
void ZvCheckButton::nextCheckState() {
    if (autoToggle_) setChecked(!isChecked());
}

}  // namespace zv
