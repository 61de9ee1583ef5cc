#include "mixer/ui/frame_mixer.h"

#include "core/ui/controls.h"
#include "core/ui/zv_check_button.h"
#include "core/ui/zv_fader.h"

#include <QComboBox>
#include <QLabel>
#include <QStackedWidget>

namespace zv::mixer {

namespace {

std::string Indexed(const char* base, int i) { return std::string(base) + "(" + std::to_string(i) + ")"; }

}  // namespace

const std::vector<FaderSpec>& FaderSpecs() {
    static const std::vector<FaderSpec> specs = {
        {"SliderMidiVol", 1, 100, 100},       {"SliderAudioVol", 0, 100, 100},
        {"SliderCHGain", 1, 199, 100},        {"SliderVocalRemover", 0, 100, 0},
        {"SliderEq(0)", -15, 15, 0},          {"SliderEq(1)", -15, 15, 0},
        {"SliderEq(2)", -15, 15, 0},          {"SliderEFXMaster(0)", 0, 100, 0},
        {"SliderEFXMaster(1)", 0, 100, 0},    {"SliderEFXSecond(0)", 0, 100, 0},
        {"SliderEFXSecond(1)", 0, 100, 0},    {"Slider2ndTrk", 1, 100, 1},
        {"SoundFrev", 0, 200, 100},           {"SoundFCho", 0, 200, 100},
    };
    return specs;
}

template <class W>
W* FrameMixer::Add(const std::string& name, W* w) {
    w->setObjectName(QString::fromStdString(name));
    controls_[name] = w;
    return w;
}

FrameMixer::FrameMixer(QWidget* window, QWidget* bottom) : QFrame(window) {
    setFrameShape(QFrame::NoFrame);
    setAutoFillBackground(true);
    Add("FrameMixer", this);

    auto label = [this](const std::string& name, QWidget* parent, const QString& text = {}) {
        auto* l = Add(name, new QLabel(text, parent));
        l->setAutoFillBackground(true);
        return l;
    };
    auto cell = [&label, this](const std::string& name) {
        QLabel* l = label(name, this);
        l->setProperty(kDrawnByMixer, true);
        return l;
    };
    for (int ch = 1; ch <= 16; ++ch) {
        cell(Indexed("ShActiv", ch));
        label(Indexed("LabelEtCh", ch - 1), this, QString::number(ch))->setAlignment(Qt::AlignCenter);
        cell(Indexed("PCNG", ch));
        cell(Indexed("ChVol", ch))->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        cell(Indexed("DevOut", ch));
    }
    cell("ShapeIN");
    label("LabelUseKey", this);

    auto check = [this](const std::string& name, QWidget* parent, const QString& caption) {
        return Add(name, new ZvCheckButton(parent, caption));
    };
    for (int k = 0; k < 8; ++k) check(Indexed("CheckDrum", k), this, QString::number(k + 1));
    check("ChkMetromomo", this, "MET");
    check("CheckComp", this, "COMP");
    for (const char* lock : {"CheckLock", "CheckLockVol", "CheckLockEq", "CheckLockCover"})
        check(lock, this, "LOCK");
    // The melody buttons mirror values kept elsewhere: their handlers set them.
    check("vbkMic", this, "MIC")->SetAutoToggle(false);
    check("vbkMic2", bottom, "MIC 2")->SetAutoToggle(false);
    Add("CheckMixer", new vbkFlat(bottom))->SetCaption("MIXER");

    for (const FaderSpec& f : FaderSpecs()) {
        auto* fader = Add(f.name, new ZvFader(Qt::Horizontal, this));
        fader->setRange(f.minimum, f.maximum);
        fader->SetPosition(f.design);
    }
    for (const char* combo : {"Comboefxa", "ComboefxB", "Comboefxc", "Comboefxd", "ComboCover"}) {
        auto* c = Add(combo, new QComboBox(this));
        c->setFocusPolicy(Qt::NoFocus);
    }

    // The places of the two panels on the main window; they stay hidden
    // until their panels show them.
    Add("ChannelDetailInterface", new QStackedWidget(window))->hide();
    Add("ExtendedIntf1", new QWidget(window))->hide();
}

QWidget* FrameMixer::Control(const std::string& name) const {
    auto it = controls_.find(name);
    return it == controls_.end() ? nullptr : it->second;
}

ZvFader* FrameMixer::Fader(const std::string& name) const { return qobject_cast<ZvFader*>(Control(name)); }
ZvCheckButton* FrameMixer::Check(const std::string& name) const {
    return qobject_cast<ZvCheckButton*>(Control(name));
}
QLabel* FrameMixer::Label(const std::string& name) const { return qobject_cast<QLabel*>(Control(name)); }
QComboBox* FrameMixer::Combo(const std::string& name) const { return qobject_cast<QComboBox*>(Control(name)); }
vbkFlat* FrameMixer::Button(const std::string& name) const { return qobject_cast<vbkFlat*>(Control(name)); }
QStackedWidget* FrameMixer::ChannelDetailHost() const {
    return qobject_cast<QStackedWidget*>(Control("ChannelDetailInterface"));
}
QWidget* FrameMixer::ExtendedIntfHost() const { return Control("ExtendedIntf1"); }

QLabel* FrameMixer::ChannelCell(const char* base, int channel) const { return Label(Indexed(base, channel)); }

}  // namespace zv::mixer
