#pragma once
// The program's own small controls: the flat button vbkFlat, the
// picture-backed bar ProgressControl and the status line.

#include "core/pictures.h"

#include <QAbstractButton>
#include <QColor>
#include <QLabel>
#include <QWidget>

namespace zv {

// A flat button: caption or icon, with hover and pressed colours. In a row
// of buttons each gets its Index, which OnClick reports.
class vbkFlat : public QAbstractButton {
    Q_OBJECT
public:
    explicit vbkFlat(QWidget* parent = nullptr, int index = 0);

    QString Caption() const { return text(); }
    void SetCaption(const QString& caption);
    int Index() const { return index_; }

    QColor BackColor{45, 48, 60};
    QColor HoverColor{70, 76, 96};
    QColor PressedColor{255, 150, 30};
    QColor ForeColor{230, 230, 230};
    // The caption on the pressed face: the light caption did not read on
    // the orange (a contrast of 1.7).
    QColor PressedForeColor{20, 20, 24};

    QSize sizeHint() const override;

Q_SIGNALS:
    void OnClick(int index);

protected:
    void paintEvent(QPaintEvent* e) override;
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;

private:
    int index_;
    bool hover_ = false;
};

// A level or progress bar drawn over a background picture: Position 0..100
// of the control filled, from the left when the control is wider than high,
// else from the bottom.
class ProgressControl : public QWidget {
    Q_OBJECT
public:
    explicit ProgressControl(QWidget* parent = nullptr);

    void SetBackPicture(Picture picture);
    const Picture& BackPicture() const { return back_; }
    // Values outside 0..100 are held at the nearest end.
    void SetPosition(int position);
    int Position() const { return position_; }

    QColor FillColor{255, 150, 30, 200};

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    Picture back_;
    int position_ = 0;
};

// The status line: a message on a face of its own, so it reads the same over
// the logo, the lyrics, a song's picture or a video. A message longer than
// the line ends in "…"; the whole text is its tool tip then.
class StatusLine : public QLabel {
    Q_OBJECT
public:
    explicit StatusLine(QWidget* parent = nullptr);

    QColor FaceColor{16, 18, 26};
    static QColor DefaultTextColor() { return {255, 214, 110}; }
    QColor TextColor = DefaultTextColor();
    QColor EdgeColor{255, 150, 30};

    // Shows a message (the tool tip follows whether it fits).
    void SetMessage(const QString& text);
    // The text as drawn in the present width.
    QString ShownText() const;

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void UpdateTip();
};

}  // namespace zv
