/*
 * Sends a digit key to one target, tested in a fixed order: the drummer, the sample pads, the
 * channel mutes, then the locators. The first that is active decides, even when it has no use for
 * the modifier held. MixerKeysMode is the state shared with the two mixer toggles, which switch it
 * together with the mixer frame and then redo the layout.
 */
#include "shell/digit_keys.h"

#include "core/app.h"
#include "core/core_state.h"
#include "core/language.h"
#include "editor/locators.h"
#include "karaoke/main_layout.h"
#include "sequencer/sequencer_state.h"
#include "shell/layout.h"
#include "shell/key_map.h"
#include "shell/shell_state.h"
#include "shell/shortcuts.h"

namespace zv {

namespace {

// The result is true whatever the command does, so the key counts as used once a command was
// chosen.
bool Run(KeyContext& k, const std::string& name, std::initializer_list<int> ints) {
    k.app.shell.commands.Run(name, ints);
    return true;
}

}  // namespace

bool DigitKey(KeyContext& k) {
    if (k.key < vk::Digit0 || k.key > vk::Digit9) return false;
    Controls& c = k.host.controls();
    if (c.at("FrameList").visible || c.at("ChannelDetailInterface").visible) return false;
    // Key 48 gives raw 0 and d 10; key 53 gives 5 for both.
    const int raw = k.key - vk::Digit0;    // the drummer takes 0 for the key 0
    const int d = raw == 0 ? 10 : raw;     // everything else 10
    const ShellViewFlags& v = k.app.shell.view;
    const Settings& o = k.app.core.opt;
    const int s = k.shift;

    if (k.app.seq.peers.DrummerVisible) return Run(k, "ctrRimbeat.METRO_COMMAND", {raw});
    if (v.SamplePadsVisible) {
        if (s == 0) return Run(k, "SamplePlayer.PLAY", {d});
        if (s == 2) return Run(k, "SamplePlayer.BANKSET_SMP", {d});
        return false;
    }
    if (k.app.shell.shortcuts.MixerKeysMode) return Run(k, "ChVol", {d});
    if (o.DigitKeysMode == 1) return Run(k, "ChVol", {d});
    if (o.DigitKeysMode != 0) return false;  // any other value: the digits do nothing
    switch (s) {
        case 0:
            // LOCmode swaps the plain digit and the digit with shift value 1: one requests the
            // jump, the other goes to the locator directly.
            if (o.LOCmode) RequestLocatorJump(k.app, d);
            else GotoLocator(k.app, d, false);
            return true;
        case 1:
            if (o.LOCmode) GotoLocator(k.app, d, false);
            else RequestLocatorJump(k.app, d);
            return true;
        case 4: return Run(k, "Edit.Rec_AT", {d});
        // The loop button's MouseDown: index d - 1, the left button.
        case 2: return Run(k, "CmdLoc2_MouseDown", {d - 1, 1});
        default: return false;  // Shift+Ctrl
    }
}

void MixerKeysToggle(KeyContext& k) {
    Controls& c = k.host.controls();
    Control& frame = c.at("FrameMixer");
    bool& mode = k.app.shell.shortcuts.MixerKeysMode;
    mode = !frame.visible;
    // The reminder shows for the notify interval when the mode goes on; when
    // it goes off the label hides at once.
    if (mode) {
        k.host.ShowStatusMessage(Ui(k.app.core.lang, kUiTextMixerKeys));
    } else {
        Control& label = c.at("LabelSave");
        label.caption = Ui(k.app.core.lang, kUiTextMixerKeys);
        label.visible = false;
    }
    c.at("LabelUseKey").visible = mode;
    frame.visible = !frame.visible;
    // The placement and layout calls come after the flip, since they have to work with the new
    // visibility.
    PlaceSongListBesideMixer(c, k.app.core.opt);
    LayoutMainPanels(k.app);
    RefreshBackground(k.app);
    k.host.ControlsChanged();
}

void MixerFrameToggle(KeyContext& k) {
    Controls& c = k.host.controls();
    k.app.shell.shortcuts.MixerKeysMode = false;
    c.at("LabelUseKey").visible = false;
    Control& frame = c.at("FrameMixer");
    frame.visible = !frame.visible;
    PlaceSongListBesideMixer(c, k.app.core.opt);
    LayoutMainPanels(k.app);
    RefreshBackground(k.app);
    k.host.ControlsChanged();
}

}  // namespace zv
