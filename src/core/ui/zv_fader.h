#pragma once
// The program's fader. It reports a value only when the performer moves it
// (drag, click on the track, wheel); a position set by the program is quiet,
// so a refresh that puts every fader where its value is never resends a
// controller. A double-click asks for the fader's reset. The fader takes the
// focus on a click, shows its focus thumb while it has it, and lets every key
// through to the window, where the shortcut keys are handled.

#include <QPixmap>
#include <QSlider>

namespace zv {

class ZvFader : public QSlider {
    Q_OBJECT
public:
    explicit ZvFader(Qt::Orientation orientation = Qt::Horizontal, QWidget* parent = nullptr);

    // The position, without a value event.
    void SetPosition(int value);

    // The two thumb pictures: without and with the keyboard focus.
    void SetThumbPictures(const QPixmap& normal, const QPixmap& focused);
    // True while the focus thumb shows.
    bool FocusThumbShown() const { return focusThumb_; }

Q_SIGNALS:
    // The performer moved the fader to value.
    void ValueEvent(int value);
    // The performer asked for the fader's reset.
    void ResetEvent();

protected:
    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    bool userAction_ = false;
    bool focusThumb_ = false;
    QPixmap thumb_, thumbFocused_;
};

}  // namespace zv
