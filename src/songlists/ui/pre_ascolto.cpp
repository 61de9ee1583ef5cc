#include "songlists/ui/pre_ascolto.h"

#include "core/app.h"
#include "core/ui/controls.h"
#include "core/ui/zv_fader.h"
#include "songlists/pre_listen.h"
#include "songlists/songlists_state.h"

#include <QHideEvent>
#include <QColor>
#include <QLabel>
#include <QPalette>
#include <QPointer>
#include <QPushButton>
#include <QShowEvent>

namespace zv {

namespace {

// The engine's view of the panel; it outlives nothing: a panel gone leaves
// a view that shows nothing.
class PreAscoltoView : public IPreListenView {
public:
    explicit PreAscoltoView(PreAscolto* panel) : panel_(panel) {}
    void ShowPanel() override { SetVisible(true); }
    void HidePanel() override { SetVisible(false); }
    void ShowCueText(const std::string& text) override {
        if (panel_) panel_->labelPos->setText(QString::fromStdString(text));
    }
    void ShowPosition(const std::string& text, int percent) override {
        if (!panel_) return;
        panel_->LabelTime->setText(QString::fromStdString(text));
        panel_->SliderAv->SetPosition(percent);
    }
    void FocusPicture1() override {
        if (panel_ && panel_->focusPicture1) panel_->focusPicture1();
    }

private:
    void SetVisible(bool on) {
        if (!panel_) return;
        if (panel_->setPanelVisible)
            panel_->setPanelVisible(on);
        else
            panel_->setVisible(on);
    }
    QPointer<PreAscolto> panel_;
};

vbkFlat* FlatButton(QWidget* parent, const QString& caption, const QRect& r) {
    auto* b = new vbkFlat(parent);
    b->SetCaption(caption);
    b->setGeometry(r);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

}  // namespace

PreAscolto::PreAscolto(App& app, QWidget* parent) : QWidget(parent), app_(app) {
    // The panel lies on the dark stage: a face of its own with light ink, so
    // its time, gain and cue labels read whatever the stage shows.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(34, 34, 34));
    pal.setColor(QPalette::WindowText, Qt::white);
    setPalette(pal);
    // Row 1: the playing position, the gain and the cue point.
    SliderAv = new ZvFader(Qt::Horizontal, this);
    SliderAv->setObjectName("SliderAv");
    SliderAv->setRange(0, 100);
    SliderAv->setGeometry(4, 4, 180, 20);
    LabelTime = new QLabel("00:00:000", this);
    LabelTime->setObjectName("LabelTime");
    LabelTime->setGeometry(188, 4, 72, 20);
    LabelGain = new QLabel("Gain", this);
    LabelGain->setGeometry(264, 4, 32, 20);
    Gain = new ZvFader(Qt::Horizontal, this);
    Gain->setObjectName("Gain");
    Gain->setRange(0, 200);
    Gain->SetPosition(kPreListenGainNeutral);
    Gain->setGeometry(298, 4, 120, 20);
    labelPos = new QLabel(QString::fromLatin1(kNoCueText), this);
    labelPos->setObjectName("labelPos");
    labelPos->setGeometry(424, 4, 92, 20);

    // Row 2: the transport of slot 2, the cue buttons, close.
    vbkFlat1 = FlatButton(this, QString::fromUtf8("\u25A0\u25B6"), QRect(4, 30, 28, 28));
    RWk = FlatButton(this, QString::fromUtf8("\u25C0"), QRect(34, 30, 28, 28));
    vbkPause = FlatButton(this, QString::fromUtf8("\u275A\u275A"), QRect(64, 30, 28, 28));
    FFk = FlatButton(this, QString::fromUtf8("\u25B6"), QRect(94, 30, 28, 28));
    CmdTestPlay = new QPushButton("Test (H)", this);
    CmdTestPlay->setGeometry(130, 30, 90, 28);
    SetP = new QPushButton("Set (J)", this);
    SetP->setGeometry(224, 30, 90, 28);
    CmdSET = FlatButton(this, QString::fromUtf8("\u2714"), QRect(454, 30, 28, 28));
    CmdSET->setToolTip("Set cue and close");
    CmdClose = FlatButton(this, QString::fromUtf8("\u2715"), QRect(486, 30, 28, 28));
    CmdClose->setToolTip("Exit");
    for (auto* b : {static_cast<QWidget*>(CmdTestPlay), static_cast<QWidget*>(SetP)}) b->setFocusPolicy(Qt::NoFocus);
    vbkFlat1->setObjectName("vbkFlat1");
    RWk->setObjectName("RWk");
    vbkPause->setObjectName("vbkPause");
    FFk->setObjectName("FFk");
    CmdTestPlay->setObjectName("CmdTestPlay");
    SetP->setObjectName("SetP");
    CmdSET->setObjectName("CmdSET");
    CmdClose->setObjectName("CmdClose");

    // Each button, then the focus back to the main window where the
    // performer's keys are read.
    auto on = [this](QAbstractButton* b, void (PreAscolto::*method)()) {
        connect(b, &QAbstractButton::clicked, this, [this, method] {
            (this->*method)();
            BackToMainWindow();
        });
    };
    on(vbkFlat1, &PreAscolto::STOPPLAY);
    on(RWk, &PreAscolto::REW);
    on(vbkPause, &PreAscolto::PAUSEPLAY);
    on(FFk, &PreAscolto::FW);
    on(CmdTestPlay, &PreAscolto::PLAY);
    on(SetP, &PreAscolto::SETLOC);
    connect(CmdClose, &QAbstractButton::clicked, this, [this] { Discard(); });
    connect(CmdSET, &QAbstractButton::clicked, this, [this] { FINISHED(); });
    connect(SliderAv, &ZvFader::ValueEvent, this, [this](int v) { PreListenSliderMoved(app_, v); });
    connect(Gain, &ZvFader::ValueEvent, this, [this](int v) { PreListenGain(app_, v); });
    connect(Gain, &ZvFader::ResetEvent, this, [this] {
        Gain->SetPosition(kPreListenGainNeutral);
        PreListenGain(app_, kPreListenGainNeutral);
    });

    view_ = std::make_shared<PreAscoltoView>(this);
    app_.lists.preListen.view = view_;
    // The panel starts hidden.
    QWidget::setVisible(false);
}

PreAscolto::~PreAscolto() {
    if (app_.lists.preListen.view == view_) app_.lists.preListen.view.reset();
}

void PreAscolto::REW() { PreListenREW(app_); }
void PreAscolto::FW() { PreListenFW(app_); }
void PreAscolto::FREW() { PreListenFREW(app_); }
void PreAscolto::FFW() { PreListenFFW(app_); }
void PreAscolto::PLAY() { PreListenPLAY(app_); }
void PreAscolto::STOPPLAY() { PreListenSTOPPLAY(app_); }
void PreAscolto::Discard() { PreListenDiscard(app_); }
void PreAscolto::SETLOC() { PreListenSETLOC(app_); }
void PreAscolto::FINISHED() { PreListenFINISHED(app_); }
void PreAscolto::PAUSEPLAY() { PreListenPAUSEPLAY(app_); }

void PreAscolto::BackToMainWindow() {
    if (focusPicture1) focusPicture1();
}

void PreAscolto::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // The main window coming back shows its children again: the show
    // steps run once per show of the panel itself all the same.
    OnPreListenShown(app_);
}

void PreAscolto::hideEvent(QHideEvent* e) {
    QWidget::hideEvent(e);
    // The main window hiding (the library screen over it) hides no panel.
    if (isHidden()) OnPreListenHidden(app_);
}

}  // namespace zv
