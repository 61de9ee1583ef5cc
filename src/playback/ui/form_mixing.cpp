/*
 * Shows two five-point mixing curves as labels on a black plot and edits them together with the
 * mixing time and the preset names. The working values live in the app's options: presets and
 * curve buttons write them there and then call PlaceCurvePoints, which moves the labels. Dragging
 * goes the other way: the event filter only moves a label, and while the window is shown a timer
 * turns label positions back into option values and copies them into the selected preset. Closing
 * by OK writes the presets and options out. Closing by Discard, by Escape or by losing the focus
 * writes nothing.
 */
#include "playback/ui/form_mixing.h"

#include "core/app.h"
#include "core/options.h"
#include "core/rounding.h"
#include "playback/mix_presets.h"
#include "platform/text_codec.h"
#include "core/core_state.h"
#include "playback/mix_state.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QSlider>
#include <QValidator>

#include <algorithm>

namespace zv {

namespace {

constexpr int kSlotMixFadeDuration = 46;
constexpr const char* kNames[5] = {"S", "1", "2", "3", "E"};
const QColor kOutColour(0, 200, 0);  // S1, Line1
const QColor kInColour(220, 0, 0);   // S2, Line2

// The left edge that centres a point on its quarter of the plot, clamped so that the outer two
// stay inside it. Index 1 gives 410 * 1 / 4 - 5 = 97, index 0 gives -5 and becomes 0, index 4
// gives 405 and becomes 399.
int PointLeft(int index) {
    const int x = FormMixing::kPlotWidth * index / 4 - FormMixing::kPointWidth / 2;
    return std::clamp(x, 0, FormMixing::kPlotWidth - FormMixing::kPointWidth);
}

// Value 0 lies at the top and 100 lies 130 pixels down. The result is a whole pixel, so it can
// lose precision: 25 gives 32.5, which rounds half to even, to 32.
int TopOfValue(int value) { return static_cast<int>(roundHalfEven(value * FormMixing::kScale / 100.0)); }

// The black plot: the two polylines join the points' centres, 7 pixels below
// their tops.
class CurvePlot : public QWidget {
public:
    CurvePlot(QWidget* parent, const std::array<std::array<QLabel*, 5>, 2>& points)
        : QWidget(parent), points_(points) {
        setAutoFillBackground(true);
        QPalette p = palette();
        p.setColor(QPalette::Window, Qt::black);
        setPalette(p);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        for (int c = 0; c < 2; ++c) {
            painter.setPen(QPen(c == 0 ? kOutColour : kInColour, 2));
            for (int i = 0; i < 4; ++i) {
                QLabel* a = points_[static_cast<size_t>(c)][static_cast<size_t>(i)];
                QLabel* b = points_[static_cast<size_t>(c)][static_cast<size_t>(i + 1)];
                // The plot is created before the labels, so a slot can still be null here.
                if (!a || !b) continue;
                painter.drawLine(QPointF(a->x() + a->width() / 2.0, a->y() + 7),
                                 QPointF(b->x() + b->width() / 2.0, b->y() + 7));
            }
        }
    }

private:
    // A reference to the dialog's own array, not a copy: the labels are entered there after this
    // widget is built.
    const std::array<std::array<QLabel*, 5>, 2>& points_;
};

// A small picture of two curves for the curve buttons.
QIcon CurveIcon(const std::array<int, 5>& in, const std::array<int, 5>& out) {
    QPixmap pm(40, 26);
    pm.fill(Qt::black);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    auto draw = [&](const std::array<int, 5>& c, const QColor& colour) {
        p.setPen(QPen(colour, 2));
        for (int i = 0; i < 4; ++i)
            p.drawLine(QPointF(3 + 8.5 * i, 3 + c[static_cast<size_t>(i)] * 0.2),
                       QPointF(3 + 8.5 * (i + 1), 3 + c[static_cast<size_t>(i + 1)] * 0.2));
    };
    draw(out, kOutColour);
    draw(in, kInColour);
    return QIcon(pm);
}

QIcon DiscardIcon() {
    QPixmap pm(24, 24);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(200, 0, 0), 3));
    p.drawLine(5, 5, 19, 19);
    p.drawLine(19, 5, 5, 19);
    return QIcon(pm);
}

// Typing adds at most up to eight characters, and only characters the
// preset file can hold; a longer name set by code stays whole and can be
// shortened.
class PresetNameValidator : public QValidator {
public:
    PresetNameValidator(QLineEdit* edit) : QValidator(edit), edit_(edit) {}
    State validate(QString& input, int&) const override {
        // Tested before the length, so a character outside the code page is refused even in a
        // short name.
        if (!platform::FitsCp1252(input.toStdString())) return Invalid;
        const int was = static_cast<int>(edit_->text().size());
        const int now = static_cast<int>(input.size());
        if (now > FormMixing::kTypedNameLength && now >= was) return Invalid;
        return Acceptable;
    }

private:
    QLineEdit* edit_;
};

constexpr std::array<int, 5> kDefaultIn{100, 75, 50, 25, 0}, kDefaultOut{0, 25, 50, 75, 100};
constexpr std::array<int, 5> kCommand2In{50, 25, 0, 0, 0}, kCommand2Out{0, 25, 50, 75, 100};
constexpr std::array<int, 5> kCommand3In{100, 60, 30, 0, 0}, kCommand3Out{0, 15, 25, 60, 100};

}  // namespace

// Builds the controls, then loads them from the options and presets. The timer does not start here
// but in showEvent.
FormMixing::FormMixing(App& app, QWidget* parent) : QDialog(parent), app_(app) {
    setWindowTitle("Mixing Editor");
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);
    setFixedSize(kPlotWidth + 110, kPlotHeight + 150);

    // Must exist before the labels below, which are its children and are placed in its
    // coordinates.
    PictureMix = new CurvePlot(this, points_);
    PictureMix->setObjectName("PictureMix");
    PictureMix->setGeometry(0, 0, kPlotWidth, kPlotHeight);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 5; ++i) {
            auto* l = new QLabel(QString::fromLatin1(kNames[i]), PictureMix);
            l->setObjectName(QString("S%1(%2)").arg(c + 1).arg(i));
            l->setAlignment(Qt::AlignCenter);
            l->setAutoFillBackground(true);
            QPalette p = l->palette();
            p.setColor(QPalette::Window, c == 0 ? kOutColour : kInColour);
            p.setColor(QPalette::WindowText, Qt::black);
            l->setPalette(p);
            QFont f = l->font();
            f.setPixelSize(10);
            l->setFont(f);
            // Only the left edge is final here. The top stays 0 until PlaceCurvePoints runs at the
            // end of the constructor.
            l->setGeometry(PointLeft(i), 0, kPointWidth, kPointHeight);
            l->installEventFilter(this);
            points_[static_cast<size_t>(c)][static_cast<size_t>(i)] = l;
        }

    const int right = kPlotWidth + 10;
    CdmDefault = new QPushButton(this);
    Command2 = new QPushButton(this);
    Command3 = new QPushButton(this);
    CdmDefault->setIcon(CurveIcon(kDefaultIn, kDefaultOut));
    Command2->setIcon(CurveIcon(kCommand2In, kCommand2Out));
    Command3->setIcon(CurveIcon(kCommand3In, kCommand3Out));
    int y = 0;
    for (QPushButton* b : {CdmDefault, Command2, Command3}) {
        b->setIconSize(QSize(40, 26));
        b->setGeometry(right, y, 90, 40);
        y += 48;
    }
    connect(CdmDefault, &QPushButton::clicked, this, [this] { CdmDefault_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });

    const std::string& caption = Ui(app_.core.lang, kSlotMixFadeDuration);
    Label19 = new QLabel(QString::fromStdString(caption.empty() ? std::string("Mix-Fade duration") : caption), this);
    Label19->setGeometry(0, kPlotHeight + 6, 150, 20);
    LabelMixTime = new QLabel(this);
    LabelMixTime->setGeometry(kPlotWidth - 60, kPlotHeight + 6, 60, 20);
    LabelMixTime->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    SliderMixing = new QSlider(Qt::Horizontal, this);
    SliderMixing->setRange(kMinMixTimeMs, kMaxMixTimeMs);
    SliderMixing->setSingleStep(100);
    SliderMixing->setPageStep(1000);
    SliderMixing->setGeometry(0, kPlotHeight + 28, kPlotWidth, 22);
    SliderMixing->installEventFilter(this);
    // Connected after setRange, so a value moved by the new range does not count as a change by
    // the performer.
    connect(SliderMixing, &QSlider::valueChanged, this, [this](int v) { SliderMixing_Change(v); });

    Label1 = new QLabel("Mixing custom presets", this);
    Label1->setGeometry(0, kPlotHeight + 56, 200, 20);
    for (int i = 0; i < 5; ++i) {
        auto* b = new QPushButton(QString::number(i + 1), this);
        b->setCheckable(true);
        b->setGeometry(i * 82, kPlotHeight + 78, 78, 24);
        connect(b, &QPushButton::clicked, this, [this, i] { ButtonMixP_Click(i); });
        ButtonMixP[static_cast<size_t>(i)] = b;
        auto* t = new QLineEdit(this);
        t->setGeometry(i * 82, kPlotHeight + 106, 78, 24);
        t->setValidator(new PresetNameValidator(t));
        TextPres[static_cast<size_t>(i)] = t;
    }
    OK_save = new QPushButton("< OK", this);
    OK_save->setGeometry(right, kPlotHeight + 78, 90, 24);
    // Neither this button nor Discard takes Enter as a default button; the event filter handles
    // that key for the whole window.
    OK_save->setAutoDefault(false);
    Discard = new QPushButton(this);
    Discard->setIcon(DiscardIcon());
    Discard->setGeometry(right, kPlotHeight + 106, 90, 24);
    Discard->setAutoDefault(false);
    connect(OK_save, &QPushButton::clicked, this, [this] { OK_save_Click(); });
    connect(Discard, &QPushButton::clicked, this, [this] { Discard_Click(); });

    // The window sees the keys before its controls.
    installEventFilter(this);
    // Has to follow the creation of the controls, since findChildren sees only those that exist by
    // now. The labels and the slider already have this filter; Qt keeps one entry per filter
    // object, so they still report each event once.
    for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);

    // Load.
    FirstShow = true;
    SetSliderQuietly(app_.core.opt.MixTimeMs);
    LabelMixTime->setText(QString::number(app_.core.opt.MixTimeMs));
    for (int i = 0; i < 5; ++i)
        TextPres[static_cast<size_t>(i)]->setText(QString::fromStdString(app_.mix.MixPresets[static_cast<size_t>(i)].Name));
    PlaceCurvePoints();
}

// The timer's callback holds this pointer, so it must not outlive the dialog.
FormMixing::~FormMixing() { StopTimer1(); }

// Moves the slider without valueChanged, so ChangeMixTime is not called for a value that came from
// the options. LabelMixTime is not updated either; callers set it themselves. The earlier blocking
// state is put back rather than simply cleared.
void FormMixing::SetSliderQuietly(int value) {
    const bool was = SliderMixing->blockSignals(true);
    SliderMixing->setValue(value);
    SliderMixing->blockSignals(was);
}

// Moves a point vertically only, within 0 to 130. The lines are painted by the plot and not by the
// labels, hence the update. It does not touch values_ or dragged_.
void FormMixing::MovePoint(int curve, int index, int top) {
    QLabel* l = Point(curve, index);
    l->move(l->x(), std::clamp(top, 0, kScale));
    PictureMix->update();
}

// Takes the curves from the options and marks the points as not dragged. Code that changes the
// option curves must call this afterwards: otherwise the next timer tick writes the old values_ or
// label positions back over them.
void FormMixing::PlaceCurvePoints() {
    for (int i = 0; i < 5; ++i) {
        values_[0][static_cast<size_t>(i)] = app_.core.opt.MixCurveOut[static_cast<size_t>(i)];
        values_[1][static_cast<size_t>(i)] = app_.core.opt.MixCurveIn[static_cast<size_t>(i)];
    }
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 5; ++i) {
            dragged_[static_cast<size_t>(c)][static_cast<size_t>(i)] = false;
            MovePoint(c, i, TopOfValue(values_[static_cast<size_t>(c)][static_cast<size_t>(i)]));
        }
}

void FormMixing::ReadMixTime() { app_.core.opt.MixTimeMs = SliderMixing->value(); }

void FormMixing::ButtonMixP_Click(int index) {
    // An index out of range changes nothing, so showEvent can pass the stored preset index
    // unchecked.
    if (index < 0 || index >= kMixPresetsInUse) return;
    // Sets the five buttons explicitly because a click toggles a checkable button: a second click
    // on the chosen preset would otherwise leave it unchecked.
    for (int i = 0; i < 5; ++i) ButtonMixP[static_cast<size_t>(i)]->setChecked(i == index);
    SelectMixPreset(app_, index);
    SetSliderQuietly(app_.core.opt.MixTimeMs);
    LabelMixTime->setText(QString::number(app_.core.opt.MixTimeMs));
    PlaceCurvePoints();
}

// Replaces both curves but keeps the mixing time and the chosen preset. The next timer tick copies
// the new curves into that preset as well.
void FormMixing::SetCurves(const std::array<int, 5>& in, const std::array<int, 5>& out) {
    app_.core.opt.MixCurveIn = in;
    app_.core.opt.MixCurveOut = out;
    PlaceCurvePoints();
}

void FormMixing::CdmDefault_Click() { SetCurves(kDefaultIn, kDefaultOut); }
void FormMixing::Command2_Click() { SetCurves(kCommand2In, kCommand2Out); }
void FormMixing::Command3_Click() { SetCurves(kCommand3In, kCommand3Out); }

void FormMixing::SliderMixing_Change(int value) {
    LabelMixTime->setText(QString::number(value));
    ChangeMixTime(app_, value);
}

// Carries the points into the option curves, then the curves and the mixing time into the selected
// preset. The preset in memory thus follows the editing before OK is pressed; OK adds the names
// and the saving.
void FormMixing::Timer1_Timer() {
    MixState& mix = app_.mix;
    Settings& opt = app_.core.opt;
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 5; ++i) {
            const auto ci = static_cast<size_t>(c), ii = static_cast<size_t>(i);
            // A dragged point reads its position; the others keep their exact
            // value, which 130 pixels for 100 units could not carry.
            const int v = dragged_[ci][ii] ? Point(c, i)->y() * 100 / kScale : values_[ci][ii];
            (c == 0 ? opt.MixCurveOut : opt.MixCurveIn)[ii] = ValidAttenuation(v);
        }
    if (opt.MixPresetIndex >= 0 && opt.MixPresetIndex < kMixPresetCount) {
        MixPreset& p = mix.MixPresets[static_cast<size_t>(opt.MixPresetIndex)];
        std::copy(opt.MixCurveOut.begin(), opt.MixCurveOut.end(), p.OutCurve.begin());
        std::copy(opt.MixCurveIn.begin(), opt.MixCurveIn.end(), p.InCurve.begin());
        p.MixTimeMs = opt.MixTimeMs;
    }
}

void FormMixing::OK_save_Click() {
    if (closing_) return;
    // Set before the dialog hides, because hiding can deactivate the window and event() would then
    // discard on top of the save. It is not cleared again, so one dialog object serves one
    // closing.
    closing_ = true;
    for (int i = 0; i < 5; ++i)
        app_.mix.MixPresets[static_cast<size_t>(i)].Name = PadPresetName(TextPres[static_cast<size_t>(i)]->text().toStdString());
    SaveMixPresets(app_, MixPresetsPath(app_));
    SaveOptions(app_);
    Close(true);
}

// Closes without writing a file. What the timer has already copied into the options and the preset
// is not undone here.
void FormMixing::Discard_Click() {
    if (closing_) return;
    closing_ = true;
    Close(false);
}

void FormMixing::Close(bool store) {
    // Stopped first, so no tick runs while the dialog finishes. The hideEvent that follows calls
    // StopTimer1 again, which then finds 0 and does nothing.
    StopTimer1();
    done(store ? QDialog::Accepted : QDialog::Rejected);
}

// Can be called repeatedly: 0 means no timer, and the id is cleared even when the timer service is
// absent.
void FormMixing::StopTimer1() {
    if (timer1_ && app_.core.services.timers) app_.core.services.timers->Stop(timer1_);
    timer1_ = 0;
}

void FormMixing::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (FirstShow) {
        // Opening reloads the active set from the chosen preset.
        ButtonMixP_Click(app_.core.opt.MixPresetIndex);
        FirstShow = false;
    }
    // The id is checked so that a repeated show event does not start a second timer beside the
    // first.
    if (!timer1_ && app_.core.services.timers)
        timer1_ = app_.core.services.timers->Start(100, true, [this] { Timer1_Timer(); });
}

void FormMixing::hideEvent(QHideEvent* e) {
    StopTimer1();
    QDialog::hideEvent(e);
}

bool FormMixing::event(QEvent* e) {
    // Losing the focus discards.
    if (e->type() == QEvent::WindowDeactivate && isVisible() && !closing_) {
        Discard_Click();
        return true;
    }
    return QDialog::event(e);
}

// Receives events for the dialog and its controls. Returning true swallows an event, returning
// false lets the control have it.
bool FormMixing::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type t = event->type();
    if (t == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Escape) {
            Discard_Click();
            return true;
        }
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            OK_save_Click();
            return true;
        }
        // Other keys go on to the focused control, so typing in a name field still works.
        return false;
    }
    if (watched == SliderMixing && t == QEvent::MouseButtonDblClick) {
        SetSliderQuietly(kDefaultMixTimeMs);
        // Called directly because the quiet setting sends no signal. The default also takes effect
        // when the slider already stands on it.
        SliderMixing_Change(kDefaultMixTimeMs);
        return true;
    }
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 5; ++i) {
            QLabel* l = Point(c, i);
            if (watched != l) continue;
            if (t == QEvent::MouseButtonPress) {
                can_move = true;
                MixVertex = i;
                dragCurve_ = c;
                QPalette p = l->palette();
                p.setColor(QPalette::WindowText, Qt::white);
                l->setPalette(p);
                return true;
            }
            if (t == QEvent::MouseMove) {
                // The end point moves only with a preset or a curve button.
                if (can_move && i < 4) {
                    const auto* me = static_cast<QMouseEvent*>(event);
                    // Brings the point's middle under the pointer, whose y is relative to the
                    // label. With the top at 40 and the pointer at 27, the new top is 40 + 27 - 7
                    // = 60, where the pointer is at 7 and further events leave the point still.
                    MovePoint(c, i, l->y() + static_cast<int>(me->position().y()) - 7);
                    // From now on the timer reads this point from its position, until
                    // PlaceCurvePoints clears the mark.
                    dragged_[static_cast<size_t>(c)][static_cast<size_t>(i)] = true;
                }
                return true;
            }
            if (t == QEvent::MouseButtonRelease) {
                can_move = false;
                // The point recorded at the press gets its black text back.
                QLabel* last = Point(dragCurve_, MixVertex);
                QPalette p = last->palette();
                p.setColor(QPalette::WindowText, Qt::black);
                last->setPalette(p);
                return true;
            }
        }
    return QDialog::eventFilter(watched, event);
}

}  // namespace zv
