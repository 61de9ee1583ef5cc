/*
 * Connects the lock buttons, the cover list and the transpose panel to their handlers, and gives
 * those handlers a view through which they change the window. A click runs from the widget to
 * LockButton_Click or ComboCover_Click, which receive the view. Button and fader values are
 * written through the control table, enabled and visible states go to both table and widget, and
 * the cover list is filled on the widget alone. Controls missing from the window or the table are
 * skipped.
 */
#include "mixer/ui/lock_ui.h"

#include "core/app.h"
#include "mixer/cover_sets.h"
#include "mixer/locks.h"
#include "mixer/master.h"
#include "mixer/ui/extended_intf.h"
#include "playback/ui/mainw_controls_edit.h"
#include "shell/layout.h"
#include "shell/shell.h"
#include "shell/ui/mainw.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QSignalBlocker>
#include <QSlider>

namespace zv {

const char* LockButtonName(LockButton b) {
    switch (b) {
        case LockButton::Ports: return "CheckLock";
        case LockButton::Volume: return "CheckLockVol";
        case LockButton::Eq: return "CheckLockEq";
        case LockButton::Cover: return "CheckLockCover";
    }
    // Reached only by a value outside the four enumerators.
    return "CheckLock";
}

namespace {

// The panel's place, in the control table and on screen alike, without a
// read-back of the other widgets (which would undo a status message the
// same click just gave the table).
void ShowPanelPlace(shell::Mainw& w, bool visible) {
    if (Controls& c = w.shell().controls(); c.has("ExtendedIntf1")) c.at("ExtendedIntf1").visible = visible;
    if (QWidget* place = w.control("ExtendedIntf1")) {
        place->setVisible(visible);
        if (visible) place->raise();  // over the lyric stage's logo and pictures
    }
}

}  // namespace

MainwLockView::MainwLockView(App& app, shell::Mainw& w) : app_(app), w_(w) {}

void MainwLockView::ShowLockButton(LockButton b, bool pressed) {
    // Through the control table, which the window pushes quietly.
    EditControls(w_, [&](Controls& c) {
        if (c.has(LockButtonName(b))) c.at(LockButtonName(b)).value = pressed ? 1 : 0;
    });
}

void MainwLockView::EnableLockButton(LockButton b, bool enabled) {
    // Both sides are set: the widget changes at once, and the table agrees with it at the next
    // push.
    if (Controls& c = w_.shell().controls(); c.has(LockButtonName(b))) c.at(LockButtonName(b)).enabled = enabled;
    if (QWidget* button = w_.control(LockButtonName(b))) button->setEnabled(enabled);
}

int MainwLockView::SliderValue(const std::string& name) const {
    auto* s = qobject_cast<QSlider*>(w_.control(name));
    // A missing control, or one that is not a QSlider, reads as 0.
    return s ? s->value() : 0;
}

int MainwLockView::AudioVolumeFader() const { return SliderValue("SliderAudioVol"); }

int MainwLockView::EqFader(int band) const { return SliderValue(ArrayName("SliderEq", band)); }

void MainwLockView::PlaceAudioVolumeFader(int value) {
    EditControls(w_, [&](Controls& c) {
        if (c.has("SliderAudioVol")) c.at("SliderAudioVol").value = value;
    });
}

void MainwLockView::ApplyEqFader(int band, int value) {
    const std::string name = ArrayName("SliderEq", band);
    EditControls(w_, [&](Controls& c) {
        if (c.has(name)) c.at(name).value = value;
    });
    // The quiet push moves the fader without running its handler, so the handler is called here.
    // PlaceAudioVolumeFader, in contrast, only moves its fader.
    mixer::SliderEq_Change(app_, band, value);
}

void MainwLockView::FillCoverList(const std::vector<std::string>& texts) {
    auto* combo = qobject_cast<QComboBox*>(w_.control("ComboCover"));
    if (!combo) return;
    // Clearing a combo box and adding its first item both change the current index, which would
    // send signals as if the entry had changed.
    const QSignalBlocker quiet(combo);
    combo->clear();
    for (const std::string& t : texts) combo->addItem(QString::fromStdString(t));
}

void MainwLockView::ShowCoverEntry(int index) {
    auto* combo = qobject_cast<QComboBox*>(w_.control("ComboCover"));
    if (!combo) return;
    const QSignalBlocker quiet(combo);
    // An index outside the list clears the selection: with three entries, 2 selects the last,
    // while 3 or -1 selects nothing. The list must therefore be filled before an entry is shown.
    combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1);
}

void MainwLockView::FocusMainPicture() {
    if (QWidget* p = w_.control("Picture1")) p->setFocus(Qt::OtherFocusReason);
}

ExtendedIntf* ConnectLockControls(App& app, shell::Mainw& w, std::shared_ptr<IMixerLockView> view) {
    App* a = &app;
    shell::Mainw* win = &w;
    for (LockButton b : {LockButton::Ports, LockButton::Volume, LockButton::Eq, LockButton::Cover}) {
        // A check button: its value has flipped when it reports the click.
        auto* button = qobject_cast<QAbstractButton*>(w.control(LockButtonName(b)));
        if (!button) continue;
        // The window is the context object, so the connection ends with it. The lambda holds a
        // share of the view, which keeps the view alive as long as the connection.
        QObject::connect(button, &QAbstractButton::clicked, &w, [a, win, view, b](bool pressed) {
            // The table takes over what the widgets show before the handler runs, so the handler's
            // edits start from the present state.
            win->PullControls();
            LockButton_Click(*a, view.get(), b, pressed);
        });
    }
    if (auto* combo = qobject_cast<QComboBox*>(w.control("ComboCover")))
        QObject::connect(combo, &QComboBox::activated, &w,
                         [a, view](int index) { ComboCover_Click(*a, view.get(), index); });

    ExtendedIntf* panel = nullptr;
    if (QWidget* place = w.control("ExtendedIntf1")) {
        panel = new ExtendedIntf(app, place);
        panel->setObjectName("ExtendedIntfPanel");
        panel->resize(place->size());
        // The panel's constructor hides it explicitly, so it would stay hidden inside a visible
        // place without this call. Its showEvent then refreshes the value each time the place
        // appears.
        panel->show();  // shown whenever its place is
        panel->focusMainPicture = [view] { view->FocusMainPicture(); };
        // Hides the place and not the panel, so that showing the place again brings the panel back
        // with it.
        panel->closePanel = [win] { ShowPanelPlace(*win, false); };
    }
    return panel;
}

void ShowMasterTransposePanel(shell::Mainw& w) { ShowPanelPlace(w, true); }

}  // namespace zv
