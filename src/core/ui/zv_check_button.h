#pragma once
// The program's check button: a flat button with a value of 1 (pressed) or
// 0 (released), a caption, an enabled state and a colour. It raises Click,
// MouseDown and MouseUp. A click toggles the value before Click runs, unless
// the button mirrors a value kept elsewhere (SetAutoToggle(false)); then only
// its handler sets it. A value set by the program raises nothing.

#include "core/ui/controls.h"

namespace zv {

class ZvCheckButton : public vbkFlat {
    Q_OBJECT
public:
    explicit ZvCheckButton(QWidget* parent = nullptr, const QString& caption = {});

    int Value() const { return isChecked() ? 1 : 0; }
    // The value, quietly.
    void SetValue(int value);
    void SetAutoToggle(bool on) { autoToggle_ = on; }
    bool AutoToggle() const { return autoToggle_; }
    // The face colour of the released button.
    void SetColor(const QColor& c);

Q_SIGNALS:
    void Click();
    void MouseDown();
    void MouseUp();

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void nextCheckState() override;

private:
    bool autoToggle_ = true;
    bool held_ = false;
};

}  // namespace zv
