/*
 * Builds the modal dialog for the gains, tuning, compressor and enhancer, and hands each change to
 * the audio settings functions. The constructor creates the widgets, raises the modal flag, loads
 * the stored options and only then connects the handlers. Moves of the effect sliders go through
 * MoveCompressorSlider or MoveEnhancerSlider, whose result becomes the label text, and a double
 * click on such a slider is caught by the event filter and becomes a reset. Closing lowers the
 * flag and lets the parent paint again, from done or from the destructor, whichever comes first.
 */
#include "media/ui/zavora_audio_w.h"

#include "core/app.h"
#include "core/core_state.h"
#include "core/options.h"
#include "media/audio_effects.h"
#include "media/audio_settings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>
#include <memory>
#include <vector>

namespace zv {

namespace {

// The range is set before any value, so a later setValue outside lo to hi stops at the nearer end.
QSlider* MakeSlider(QWidget* parent, const QString& name, int lo, int hi, Qt::Orientation o = Qt::Vertical) {
    auto* s = new QSlider(o, parent);
    s->setObjectName(name);
    s->setRange(lo, hi);
    return s;
}

QLabel* MakeLabel(QWidget* parent, const QString& name) {
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    l->setAlignment(Qt::AlignCenter);
    return l;
}

// The fraction is cut toward zero, so 3.9 gives 3 and -3.9 gives -3. NaN and infinity become 0,
// because casting them to int is undefined.
int Whole(double v) { return std::isfinite(v) ? static_cast<int>(v) : 0; }

}  // namespace

ZavoraAudioW::ZavoraAudioW(App& app, QWidget* parent) : QDialog(parent), app_(app) {
    setObjectName("ZavoraAudioW");
    setWindowTitle("Zavora Audio Settings");
    setModal(true);

    auto* top = new QVBoxLayout(this);
    auto* heading = new QLabel("Zavora Audio DSP settings", this);
    top->addWidget(heading);

    // Gains and tuning.
    auto* gains = new QGridLayout;
    gains->addWidget(new QLabel("Audio Volume", this), 0, 0, 1, 2);
    gains->addWidget(new QLabel("Master       -       2nd track", this), 1, 0, 1, 2);
    SliderCHGain = MakeSlider(this, "SliderCHGain", 1, 100);
    SliderCHGain2nd = MakeSlider(this, "SliderCHGain2nd", 1, 100);
    // The gains act when a value is set, not on every step of a drag.
    SliderCHGain->setTracking(false);
    SliderCHGain2nd->setTracking(false);
    gains->addWidget(SliderCHGain, 2, 0);
    gains->addWidget(SliderCHGain2nd, 2, 1);
    ComboTuning = new QComboBox(this);
    ComboTuning->setObjectName("ComboTuning");
    gains->addWidget(new QLabel("Fine Tune (+100/-100)", this), 0, 2);
    gains->addWidget(ComboTuning, 1, 2);
    top->addLayout(gains);

    // The effects of the two decks.
    auto* frame = new QGroupBox("ZSE DSP Audio Enhancer", this);
    auto* fx = new QGridLayout(frame);
    CheckAudioComp = new QCheckBox("AUDIO COMPRESSOR", frame);
    CheckAudioComp->setObjectName("CheckAudioComp");
    CheckEnhancer = new QCheckBox("FILTER ENHANCER", frame);
    CheckEnhancer->setObjectName("CheckEnhancer");
    fx->addWidget(CheckAudioComp, 0, 0, 1, 3);
    fx->addWidget(CheckEnhancer, 0, 3, 1, 3);
    fx->addWidget(new QLabel("Gain       TsHold        Ratio   ", frame), 1, 0, 1, 3);
    fx->addWidget(new QLabel("Gain         Freq       Ampl-Wdh", frame), 1, 3, 1, 3);
    // Each pair is the lowest and highest slider position, in the order of the headings. The third
    // compressor slider holds a position and not the ratio itself, so Fill converts it with
    // RatioSliderPosition.
    static constexpr int kCompRange[3][2] = {{-15, 15}, {-60, 0}, {1, 40}};
    static constexpr int kEnhRange[3][2] = {{-15, 15}, {15, 110}, {1, 36}};
    // Compressor slider i goes to column i and enhancer slider i to column 3 + i, so i = 2 lands
    // in columns 2 and 5, under the two headings of three columns each.
    for (int i = 0; i < 3; ++i) {
        ZSECSl[i] = MakeSlider(frame, QString("ZSECSl_%1").arg(i), kCompRange[i][0], kCompRange[i][1]);
        LabelZSEC[i] = MakeLabel(frame, QString("LabelZSEC_%1").arg(i));
        ZSEENSl[i] = MakeSlider(frame, QString("ZSEENSl_%1").arg(i), kEnhRange[i][0], kEnhRange[i][1]);
        LabelEnh[i] = MakeLabel(frame, QString("LabelEnh_%1").arg(i));
        fx->addWidget(ZSECSl[i], 2, i);
        fx->addWidget(LabelZSEC[i], 3, i);
        fx->addWidget(ZSEENSl[i], 2, 3 + i);
        fx->addWidget(LabelEnh[i], 3, 3 + i);
        ZSECSl[i]->installEventFilter(this);
        ZSEENSl[i]->installEventFilter(this);
    }
    top->addWidget(frame);

    auto* buttons = new QHBoxLayout;
    cmdOK = new QPushButton("OK", this);
    cmdOK->setObjectName("cmdOK");
    CMDAnnulla = new QPushButton("Cancel", this);
    CMDAnnulla->setObjectName("CMDAnnulla");
    buttons->addStretch(1);
    buttons->addWidget(cmdOK);
    buttons->addWidget(CMDAnnulla);
    top->addLayout(buttons);

    // Opening: the main window takes no keys and does not repaint meanwhile.
    app_.core.derived.ModalDialogOpen = true;
    // The parent may be null; Closing makes the same test before it turns the updates on again.
    if (parent) parent->setUpdatesEnabled(false);
    // This must stay before the connections below, so that showing the stored options does not
    // apply them again.
    Fill();

    connect(SliderCHGain, &QSlider::valueChanged, this, [this](int v) { ApplyAudioMasterVolume(app_, v); });
    connect(SliderCHGain2nd, &QSlider::valueChanged, this, [this](int v) { ApplySecondTrackMasterVolume(app_, v); });
    // activated comes from a choice by the user and not from setCurrentIndex. The entry's text is
    // itself the tuning, so the first entry hands over -100.
    connect(ComboTuning, qOverload<int>(&QComboBox::activated), this, [this](int) {
        if (!filling_) ApplyAudioTuning(app_, ComboTuning->currentText().toInt());
    });
    // clicked is not sent by setChecked, so setting the box from code does not switch the
    // compressor.
    connect(CheckAudioComp, &QCheckBox::clicked, this, [this](bool on) {
        if (!filling_) SwitchAudioCompressor(app_, on);
    });
    connect(CheckEnhancer, &QCheckBox::clicked, this, [this](bool on) {
        if (!filling_) SwitchAudioEnhancer(app_, on);
    });
    // i is captured by value because the handlers outlive the loop. valueChanged is also sent for
    // setValue, so a reset that changes the position runs these handlers too.
    for (int i = 0; i < 3; ++i) {
        connect(ZSECSl[i], &QSlider::valueChanged, this, [this, i](int v) {
            LabelZSEC[i]->setText(QString::number(MoveCompressorSlider(app_, i, v)));
        });
        connect(ZSEENSl[i], &QSlider::valueChanged, this, [this, i](int v) {
            LabelEnh[i]->setText(QString::number(MoveEnhancerSlider(app_, i, v)));
        });
    }
    // The settings already took effect when they were changed, so OK has only the saving left;
    // accept then leads through done to Closing.
    connect(cmdOK, &QPushButton::clicked, this, [this] {
        SaveOptions(app_);
        accept();
    });
    connect(CMDAnnulla, &QPushButton::clicked, this, &QDialog::reject);
}

void ZavoraAudioW::Fill() {
    filling_ = true;
    const auto& o = app_.core.opt;
    // Filling is no move of the performer's: no handler runs.
    std::vector<std::unique_ptr<QSignalBlocker>> quiet;
    // The blockers last until quiet is destroyed on return, and the signals then come back without
    // further code.
    for (QObject* w : std::initializer_list<QObject*>{SliderCHGain, SliderCHGain2nd, ComboTuning, CheckAudioComp,
                                                     CheckEnhancer, ZSECSl[0], ZSECSl[1], ZSECSl[2], ZSEENSl[0],
                                                     ZSEENSl[1], ZSEENSl[2]})
        quiet.push_back(std::make_unique<QSignalBlocker>(w));
    SliderCHGain->setValue(o.AudioMasterVolume);
    SliderCHGain2nd->setValue(o.AudioMasterVolume2);
    // Emptying the box first keeps a repeated fill from adding the 201 entries twice.
    ComboTuning->clear();
    for (int t = -100; t <= 100; ++t) ComboTuning->addItem(QString::number(t));
    // Tuning 0 is found at index 100. For a value outside -100 to 100 findText gives -1, and the
    // box shows no choice.
    ComboTuning->setCurrentIndex(ComboTuning->findText(QString::number(o.AudioTuning)));
    CheckAudioComp->setChecked(o.AudioComp);
    CheckEnhancer->setChecked(o.AudioEnhancerOn);
    // The option holds a ratio, so it is converted to a slider position; the other two only lose
    // their fraction.
    const int comp[3] = {Whole(o.AudioCGain), Whole(o.AudioCThold), RatioSliderPosition(o.CompressorRatio)};
    const int enh[3] = {Whole(o.AudioEnhancerGain), Whole(o.AudioEnhancerFreq), Whole(o.AudioEnhancerAmpl)};
    for (int i = 0; i < 3; ++i) {
        ZSECSl[i]->setValue(comp[i]);
        // The blocked signal does not reach the label handler, so the text is set here.
        LabelZSEC[i]->setText(QString::number(comp[i]));
        ZSEENSl[i]->setValue(enh[i]);
        LabelEnh[i]->setText(QString::number(i == 1 ? EnhancerCentreHz(enh[i]) : enh[i]));
    }
    filling_ = false;
}

// index must be 0 to 2. An answer of -1000 ends the reset before anything changes; it lies outside
// each slider range used here, so it cannot be mistaken for a position.
void ZavoraAudioW::ResetCompressorSlider(int index) {
    const int v = CompressorSliderReset(index);
    if (v == -1000) return;
    // If the position changes, this already runs the connected handler, and the call below repeats
    // it with the same v. If it does not change, QSlider sends no signal and the call below is the
    // only one.
    ZSECSl[index]->setValue(v);
    // The move handling runs even when the slider already stood there.
    LabelZSEC[index]->setText(QString::number(MoveCompressorSlider(app_, index, v)));
}

// Takes the same course as ResetCompressorSlider, with the enhancer's reset values and move
// handling.
void ZavoraAudioW::ResetEnhancerSlider(int index) {
    const int v = EnhancerSliderReset(index);
    if (v == -1000) return;
    ZSEENSl[index]->setValue(v);
    LabelEnh[index]->setText(QString::number(MoveEnhancerSlider(app_, index, v)));
}

// Returning true keeps the double click from the slider itself, which would otherwise handle it as
// well. Other events go on to QDialog.
bool ZavoraAudioW::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonDblClick) {
        for (int i = 0; i < 3; ++i) {
            if (watched == ZSECSl[i]) {
                ResetCompressorSlider(i);
                return true;
            }
            if (watched == ZSEENSl[i]) {
                ResetEnhancerSlider(i);
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Covers a dialog destroyed without passing through done.
ZavoraAudioW::~ZavoraAudioW() { Closing(); }

// Closing either way: the main window paints and takes keys again.
void ZavoraAudioW::Closing() {
    // The guard lets the work run once, so destroying a dialog that is already closed cannot lower
    // the flag again while a later dialog holds it.
    if (closed_) return;
    closed_ = true;
    if (parentWidget()) parentWidget()->setUpdatesEnabled(true);
    app_.core.derived.ModalDialogOpen = false;
}

// accept, reject and the window's close button all arrive here. The parent is released first, so
// it can paint again by the time exec returns.
void ZavoraAudioW::done(int result) {
    Closing();
    QDialog::done(result);
}

void ShowZavoraAudioDialog(App& app, QWidget* parent) {
    ZavoraAudioW dialog(app, parent);
    dialog.exec();
}

}  // namespace zv
