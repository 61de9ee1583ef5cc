#pragma once
// What the lock buttons and the cover-set list need of the main window's
// mixer frame: the buttons and the list shown without their Click, the
// master faders read for the lock file and placed from it, and the focus
// handed back. Implemented by the mixer frame's adapter
// (src/mixer/ui/lock_ui.h); tests record it (tests/support/recording_lock_view.h).

#include <string>
#include <vector>

namespace zv {

enum class LockButton { Ports, Volume, Eq, Cover };  // CheckLock, CheckLockVol, CheckLockEq, CheckLockCover

class IMixerLockView {
public:
    virtual ~IMixerLockView() = default;

    virtual void ShowLockButton(LockButton b, bool pressed) = 0;
    virtual void EnableLockButton(LockButton b, bool enabled) = 0;

    // The values of SliderAudioVol and SliderEq(band) as they stand.
    virtual int AudioVolumeFader() const = 0;
    virtual int EqFader(int band) const = 0;
    // SliderAudioVol placed, sending nothing.
    virtual void PlaceAudioVolumeFader(int value) = 0;
    // SliderEq(band) placed, then its value handler run with the value.
    virtual void ApplyEqFader(int band, int value) = 0;

    // ComboCover's entries, and the entry it shows (-1: none), without its Click.
    virtual void FillCoverList(const std::vector<std::string>& texts) = 0;
    virtual void ShowCoverEntry(int index) = 0;

    // The keyboard focus back to the main window's Picture1.
    virtual void FocusMainPicture() = 0;
};

}  // namespace zv
