/*
 * Ties the master section's faders and lists to the engine in both directions. When the performer
 * moves a fader, its value is stored in the control table and then passed to the change handler.
 * In the other direction, the engine reads and sets the widgets through the view stored in
 * app.mixer.masterView. The mixer frame must already be registered with the window, otherwise
 * ConnectMasterSection does nothing.
 */
#include "mixer/ui/master_ui.h"

#include "core/app.h"
#include "core/ui/zv_check_button.h"
#include "core/ui/zv_fader.h"
#include "mixer/master.h"
#include "mixer/mixer_state.h"
#include "mixer/reverb_chorus.h"
#include "mixer/ui/frame_mixer.h"
#include "shell/layout.h"
#include "shell/shell.h"
#include "shell/ui/mainw.h"

#include <QComboBox>
#include <QPointer>

#include <functional>
#include <memory>
#include <string>

namespace zv::mixer {

namespace {

// The table keeps the value a control shows, so the window's next push
// leaves what the performer set.
void Keep(shell::Mainw& w, const std::string& name, int value) {
    Controls& c = w.shell().controls();
    if (c.has(name)) c.at(name).value = value;
}

class MainwMasterView : public IMasterSectionView {
public:
    MainwMasterView(shell::Mainw& w, FrameMixer& f) : w_(&w), f_(&f) {}

    int FaderValue(const std::string& name) const override {
        ZvFader* fader = f_ ? f_->Fader(name) : nullptr;
        return fader ? fader->value() : 0;
    }
    void SetFaderPosition(const std::string& name, int value) override {
        if (ZvFader* fader = f_ ? f_->Fader(name) : nullptr) fader->SetPosition(value);
        if (w_) Keep(*w_, name, value);
    }
    // A missing list reads as -1, which is also what Qt reports for a list with nothing selected.
    int ListIndex(const std::string& name) const override {
        QComboBox* list = f_ ? f_->Combo(name) : nullptr;
        return list ? list->currentIndex() : -1;
    }
    void ShowSecondTrackOn(bool on) override {
        if (ZvFader* fader = f_ ? f_->Fader("Slider2ndTrk") : nullptr)
            fader->setProperty("picture", on ? "PicSecondTrackOn" : "PicSecondTrackOff");
    }
    bool Picture1Visible() const override {
        QWidget* p = w_ ? w_->control("Picture1") : nullptr;
        // isVisible is false as long as any parent is hidden, so a picture in a hidden window
        // counts as not visible.
        return p && p->isVisible();
    }
    void FocusPicture1() override {
        // Picture1Visible has already established that the window and the control exist, so
        // neither is tested again.
        if (Picture1Visible()) w_->control("Picture1")->setFocus(Qt::OtherFocusReason);
    }

private:
    // The view is shared through app.mixer and can outlive the widgets. QPointer turns null when
    // its widget is destroyed, so the methods test these before use.
    QPointer<shell::Mainw> w_;
    QPointer<FrameMixer> f_;
};

}  // namespace

void ConnectMasterSection(App& app, shell::Mainw& w) {
    auto* frame = qobject_cast<FrameMixer*>(w.control("FrameMixer"));
    if (!frame) return;
    app.mixer.masterView = std::make_shared<MainwMasterView>(w, *frame);
    App* a = &app;
    shell::Mainw* win = &w;

    // The name and the handler are captured by value, because the connection outlives this call.
    // The table is updated before the handler runs, so a push made by the handler would already
    // carry the new value. A fader that does not exist is skipped.
    auto onValue = [frame, win](const std::string& name, std::function<void(int)> fn) {
        ZvFader* f = frame->Fader(name);
        if (!f) return;
        QObject::connect(f, &ZvFader::ValueEvent, f, [win, name, fn](int v) {
            Keep(*win, name, v);
            fn(v);
        });
    };
    auto onReset = [frame](const std::string& name, std::function<void()> fn) {
        if (ZvFader* f = frame->Fader(name)) QObject::connect(f, &ZvFader::ResetEvent, f, fn);
    };

    onValue("SliderMidiVol", [a](int v) { SliderMidiVol_Change(*a, v); });
    onValue("SliderAudioVol", [a](int v) { SliderAudioVol_Change(*a, v); });
    onValue("SliderCHGain", [a](int v) { SliderCHGain_Change(*a, v); });
    onReset("SliderCHGain", [a] { SliderCHGain_Reset(*a); });
    onValue("SliderVocalRemover", [a](int v) { SliderVocalRemover_Change(*a, v); });
    for (int band = 0; band < 3; ++band) {
        const std::string name = ArrayName("SliderEq", band);
        // The band is captured by value, so each of the three faders keeps its own number from 0
        // to 2.
        onValue(name, [a, band](int v) { SliderEq_Change(*a, band, v); });
        onReset(name, [a, band] { SliderEq_Reset(*a, band); });
    }
    for (int pair = 0; pair < 4; ++pair) {
        const EffectPair& p = EffectPairAt(pair);
        // The level itself is dropped here: the handler gets only the pair's index, and the table
        // already holds the value.
        onValue(p.level, [a, pair](int) { EffectLevel_Change(*a, pair); });
        if (QComboBox* list = frame->Combo(p.list)) {
            const std::string name = p.list;
            // activated is sent only for a choice by the user, so setting the list's index from
            // code does not run this handler.
            QObject::connect(list, &QComboBox::activated, list, [a, win, name, pair](int index) {
                Keep(*win, name, index);
                EffectList_Click(*a, pair);
            });
        }
    }
    onValue("Slider2ndTrk", [a](int) { Slider2ndTrk_Change(*a); });
    onReset("Slider2ndTrk", [a] { Slider2ndTrk_Change(*a); });
    onValue("SoundFrev", [a](int v) { SoundFrev_Change(*a, v); });
    onReset("SoundFrev", [a, frame] {
        // The fader and the handler get the same 100, the starting value in FaderSpecs and the
        // middle of its range of 0 to 200. The lookup needs no null test, since the event comes
        // from this same fader.
        frame->Fader("SoundFrev")->SetPosition(100);
        SoundFrev_Change(*a, 100);
    });
    onValue("SoundFCho", [a](int v) { SoundFCho_Change(*a, v); });
    onReset("SoundFCho", [a, frame] {
        frame->Fader("SoundFCho")->SetPosition(100);
        SoundFCho_Change(*a, 100);
    });
    // The value is read when the click arrives, so the table and the handler get the button's
    // state of that moment.
    if (ZvCheckButton* comp = frame->Check("CheckComp"))
        QObject::connect(comp, &ZvCheckButton::Click, comp, [a, win, comp] {
            Keep(*win, "CheckComp", comp->Value());
            CheckComp_Click(*a, comp->Value());
        });
}

}  // namespace zv::mixer
