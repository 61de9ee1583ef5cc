#pragma once
// The lock buttons, the cover-set list and the master transpose panel on
// the main window: the adapter through which the lock and cover code reaches
// them (IMixerLockView), and the connection of their clicks.

#include "mixer/lock_view.h"

#include <memory>

namespace zv {

struct App;
class ExtendedIntf;

namespace shell {
class Mainw;
}

class MainwLockView : public IMixerLockView {
public:
    MainwLockView(App& app, shell::Mainw& w);

    void ShowLockButton(LockButton b, bool pressed) override;
    void EnableLockButton(LockButton b, bool enabled) override;
    int AudioVolumeFader() const override;
    int EqFader(int band) const override;
    void PlaceAudioVolumeFader(int value) override;
    void ApplyEqFader(int band, int value) override;
    void FillCoverList(const std::vector<std::string>& texts) override;
    void ShowCoverEntry(int index) override;
    void FocusMainPicture() override;

private:
    int SliderValue(const std::string& name) const;

    App& app_;
    shell::Mainw& w_;
};

// The name of a lock button's control.
const char* LockButtonName(LockButton b);

// The four lock buttons' and ComboCover's clicks to their handlers; the
// master transpose panel made inside its place ExtendedIntf1. Returns the panel.
ExtendedIntf* ConnectLockControls(App& app, shell::Mainw& w, std::shared_ptr<IMixerLockView> view);

// The Tools menu's Master Transpose: the panel shown (it shows the value in force).
void ShowMasterTransposePanel(shell::Mainw& w);

}  // namespace zv
