/*
 * Builds the mixer's widgets and enters each one by name in a single map, from which the typed
 * getters look it up and cast it. The constructor sets the frame's palette and font before it
 * makes any child, so children of the frame inherit both, while widgets parented to the window or
 * its bottom frame need theirs set separately. Nothing is positioned here. A getter gives null for
 * an unknown name and also for a control of another type, so callers must test the result.
 */
#include "mixer/ui/frame_mixer.h"

#include "core/ui/controls.h"
#include "core/ui/zv_check_button.h"
#include "core/ui/zv_fader.h"

#include <QComboBox>
#include <QFont>
#include <QLabel>
#include <QStackedWidget>

namespace zv::mixer {

namespace {

std::string Indexed(const char* base, int i) { return std::string(base) + "(" + std::to_string(i) + ")"; }

}  // namespace

// Each row holds name, minimum, maximum and starting value: SliderCHGain runs from 1 to 199 and
// starts at 100. The table is built on the first call and shared by reference afterwards.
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

// Gives the widget its object name and its map entry together, so both lookups agree on the name.
// The map does not own the widget, its Qt parent does. A second widget under the same name would
// replace the first in the map. The concrete type is returned so that calls can be chained.
template <class W>
W* FrameMixer::Add(const std::string& name, W* w) {
    w->setObjectName(QString::fromStdString(name));
    controls_[name] = w;
    return w;
}

QFont MixerFont() {
    // Every attribute set, so that the window's lyric font (its family, a
    // bold or italic face) never reaches the mixer's small controls.
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(10);
    f.setBold(false);
    f.setItalic(false);
    f.setUnderline(false);
    f.setStrikeOut(false);
    f.setStretch(QFont::Unstretched);
    return f;
}

QFont MixerCellFont(int pixelSize) {
    QFont f = MixerFont();
    // Starts from the full mixer font, so the fixed attributes hold here too; only the stretch and
    // the size differ.
    f.setStretch(QFont::Condensed);
    f.setPixelSize(pixelSize);
    return f;
}

namespace {

// The mixer's own face: dark, with light captions, whatever background
// colour the performer chose for the window (the labels took the window's
// dark text on it and vanished).
QPalette MixerPalette(const QPalette& from) {
    QPalette p = from;
    const QColor face(24, 26, 32), text(230, 232, 238), box(45, 48, 60);
    // Active and Inactive get the same colours, so the mixer looks the same when its window loses
    // the focus. The Disabled group gets only dimmer text below and keeps its other colours from
    // the palette passed in.
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(g, QPalette::Window, face);
        p.setColor(g, QPalette::WindowText, text);
        p.setColor(g, QPalette::Button, box);
        p.setColor(g, QPalette::ButtonText, text);
        p.setColor(g, QPalette::Base, box);
        p.setColor(g, QPalette::Text, text);
        p.setColor(g, QPalette::Highlight, QColor(66, 100, 113));
        p.setColor(g, QPalette::HighlightedText, text);
    }
    p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(150, 154, 164));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(150, 154, 164));
    p.setColor(QPalette::Disabled, QPalette::Text, QColor(150, 154, 164));
    return p;
}

}  // namespace

FrameMixer::FrameMixer(QWidget* window, QWidget* bottom) : QFrame(window) {
    setFrameShape(QFrame::NoFrame);
    setAutoFillBackground(true);
    setPalette(MixerPalette(palette()));
    setFont(MixerFont());
    Add("FrameMixer", this);

    auto label = [this](const std::string& name, QWidget* parent, const QString& text = {}) {
        auto* l = Add(name, new QLabel(text, parent));
        // A label does not paint its own background by default; without this a Window colour set
        // on it later would not show.
        l->setAutoFillBackground(true);
        return l;
    };
    auto cell = [&label, this](const std::string& name) {
        QLabel* l = label(name, this);
        l->setProperty(kDrawnByMixer, true);
        return l;
    };
    // The cells count from 1 but the number labels count from 0: channel 1 has PCNG(1) and
    // LabelEtCh(0), channel 16 has PCNG(16) and LabelEtCh(15).
    for (int ch = 1; ch <= 16; ++ch) {
        cell(Indexed("ShActiv", ch));
        label(Indexed("LabelEtCh", ch - 1), this, QString::number(ch))->setAlignment(Qt::AlignCenter);
        cell(Indexed("PCNG", ch))->setFont(MixerCellFont(kCellPixelSize));
        cell(Indexed("ChVol", ch))->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        QLabel* device = cell(Indexed("DevOut", ch));
        device->setFont(MixerCellFont(kCellPixelSize));
        device->setAlignment(Qt::AlignCenter);  // apart from the volume's digits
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
    // The two buttons in the bottom frame read in the mixer's font too.
    Check("vbkMic2")->setFont(MixerFont());
    Button("CheckMixer")->setFont(MixerFont());

    for (const FaderSpec& f : FaderSpecs()) {
        auto* fader = Add(f.name, new ZvFader(Qt::Horizontal, this));
        // The range is set first, so that the starting value is placed within the fader's own
        // limits.
        fader->setRange(f.minimum, f.maximum);
        fader->SetPosition(f.design);
    }
    for (const char* combo : {"Comboefxa", "ComboefxB", "Comboefxc", "Comboefxd", "ComboCover"}) {
        auto* c = Add(combo, new QComboBox(this));
        // Choosing from a list must not take the keyboard focus from the main window.
        c->setFocusPolicy(Qt::NoFocus);
    }

    // The places of the two panels on the main window; they stay hidden
    // until their panels show them. The channel panel's pages read on the
    // mixer's face, in its font, over whatever the lyric stage shows.
    auto* details = Add("ChannelDetailInterface", new QStackedWidget(window));
    // This widget is a child of the window, not of the frame, so it would inherit the window's
    // colours and font. The palette copied here is the mixer's, set at the top of the constructor.
    details->setPalette(palette());
    details->setFont(MixerFont());
    details->setAutoFillBackground(true);
    details->hide();
    Add("ExtendedIntf1", new QWidget(window))->hide();
}

QWidget* FrameMixer::Control(const std::string& name) const {
    auto it = controls_.find(name);
    return it == controls_.end() ? nullptr : it->second;
}

// qobject_cast accepts null, so a name that Control does not find passes through these getters as
// null.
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

// A base of PCNG and channel 5 give PCNG(5). Channel 0 or 17 has no such label and gives null.
QLabel* FrameMixer::ChannelCell(const char* base, int channel) const { return Label(Indexed(base, channel)); }

}  // namespace zv::mixer
