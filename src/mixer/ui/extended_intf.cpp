#include "mixer/ui/extended_intf.h"

#include "core/app.h"
#include "core/ui/controls.h"
#include "mixer/transpose.h"

#include <QFrame>
#include <QLabel>
#include <QPalette>

#include <string>

namespace zv {
namespace {

// Design sizes in pixels at 96 dpi.
constexpr int kWidth = 190;
constexpr int kHeight = 78;

vbkFlat* PanelButton(QWidget* parent, const char* name, const QString& caption, const QString& tip,
                     const QRect& place) {
    auto* b = new vbkFlat(parent);
    b->setObjectName(name);
    b->SetCaption(caption);
    b->setToolTip(tip);
    // The panel never keeps the keyboard: the performer's keys go on to
    // the main window.
    b->setFocusPolicy(Qt::NoFocus);
    b->setGeometry(place);
    return b;
}

}  // namespace

ExtendedIntf::ExtendedIntf(App& app, QWidget* parent) : QWidget(parent), app_(app) {
    setFocusPolicy(Qt::NoFocus);
    resize(kWidth, kHeight);
    // The panel floats over the lyric stage, which is black: it brings its
    // own dark face with light captions, as the window's bars have, instead
    // of the default dark text that vanished against the stage.
    QPalette face = palette();
    face.setColor(QPalette::Window, QColor(32, 36, 46));
    face.setColor(QPalette::WindowText, QColor(230, 232, 238));
    face.setColor(QPalette::Light, QColor(120, 128, 144));
    face.setColor(QPalette::Dark, QColor(120, 128, 144));
    setPalette(face);

    frame_ = new QFrame(this);
    frame_->setObjectName("Frame1");
    frame_->setFrameShape(QFrame::Box);
    frame_->setAutoFillBackground(true);
    frame_->setGeometry(0, 0, kWidth, kHeight);
    auto* title = new QLabel("Master Transpose", frame_);
    title->setObjectName("Frame1Caption");
    title->setGeometry(6, 2, kWidth - 12, 18);

    auto* key = new QLabel("Master Key", frame_);
    key->setObjectName("LabelKey1");
    key->setGeometry(6, 24, 80, 22);

    value_ = new QLabel("0", frame_);
    value_->setObjectName("labelTonalita");
    value_->setAlignment(Qt::AlignCenter);
    value_->setGeometry(88, 24, 34, 22);

    auto* down = PanelButton(frame_, "ButtonToneM", QStringLiteral("\u266D"), "Key -", QRect(124, 24, 28, 22));
    auto* up = PanelButton(frame_, "ButtonToneP", QStringLiteral("\u266F"), "Key +", QRect(154, 24, 28, 22));
    auto* close = PanelButton(frame_, "CmdClose", "Reset/Close", QString(), QRect(6, 50, kWidth - 12, 22));
    connect(down, &QAbstractButton::clicked, this, [this] { ButtonToneM_Click(); });
    connect(up, &QAbstractButton::clicked, this, [this] { ButtonToneP_Click(); });
    connect(close, &QAbstractButton::clicked, this, [this] { CmdClose_Click(); });
    hide();
}

void ExtendedIntf::showEvent(QShowEvent* e) {
    ShowValue(MasterTranspose(app_));
    QWidget::showEvent(e);
}

void ExtendedIntf::ButtonToneM_Click() {
    ShowValue(MasterToneDown(app_));
    FocusMain();
}

void ExtendedIntf::ButtonToneP_Click() {
    ShowValue(MasterToneUp(app_));
    FocusMain();
}

void ExtendedIntf::CmdClose_Click() {
    FocusMain();
    RemoveMasterTranspose(app_);
    ShowValue(0);
    if (closePanel) closePanel();
    else hide();
}

void ExtendedIntf::ShowValue(int v) { value_->setText(QString::number(v)); }

void ExtendedIntf::FocusMain() {
    if (focusMainPicture) focusMainPicture();
}

}  // namespace zv
