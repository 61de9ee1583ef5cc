/*
 * Answers fader reads from values the test sets and turns each call that changes the view into a
 * log text. Lock buttons are logged under the control name that Name gives them, followed by their
 * new state, such as "CheckLockVol pressed".
 */
#pragma once
// A recording IMixerLockView: every call in one ordered log, the fader
// values the lock buttons read given by the test.

#include "mixer/lock_view.h"

#include <array>
#include <string>
#include <vector>

namespace zv::test {

class RecordingLockView : public IMixerLockView {
public:
    std::vector<std::string> log;
    // What the faders stand at when a lock button reads them.
    int audioFader = 100;
    std::array<int, 3> eqFaders{0, 0, 0};

    // The switch has no default; the return after it covers a value outside the four cases.
    static std::string Name(LockButton b) {
        switch (b) {
            case LockButton::Ports: return "CheckLock";
            case LockButton::Volume: return "CheckLockVol";
            case LockButton::Eq: return "CheckLockEq";
            case LockButton::Cover: return "CheckLockCover";
        }
        return "?";
    }

    void ShowLockButton(LockButton b, bool pressed) override {
        log.push_back(Name(b) + (pressed ? " pressed" : " released"));
    }
    void EnableLockButton(LockButton b, bool enabled) override {
        log.push_back(Name(b) + (enabled ? " enabled" : " disabled"));
    }
    int AudioVolumeFader() const override { return audioFader; }
    // The band is not range-checked: only 0 to 2 are valid.
    int EqFader(int band) const override { return eqFaders[static_cast<std::size_t>(band)]; }
    // Only logs: `audioFader` keeps the test's value, so a later AudioVolumeFader does not return
    // `v`. ApplyEqFader treats `eqFaders` the same way.
    void PlaceAudioVolumeFader(int v) override { log.push_back("SliderAudioVol " + std::to_string(v)); }
    void ApplyEqFader(int band, int v) override {
        log.push_back("SliderEq(" + std::to_string(band) + ") " + std::to_string(v));
    }
    // The log gets only the number of texts; the texts themselves are kept in `entries`, replaced
    // on each call.
    void FillCoverList(const std::vector<std::string>& texts) override {
        log.push_back("FillCoverList " + std::to_string(texts.size()));
        entries = texts;
    }
    void ShowCoverEntry(int index) override { log.push_back("ComboCover " + std::to_string(index)); }
    void FocusMainPicture() override { log.push_back("Picture1 focus"); }

    std::vector<std::string> entries;
};

}  // namespace zv::test
