/*
 * Captures what the sequencer engine asks of its surroundings, whether through hook functions or
 * window interfaces, in one list. Each route ends in note, which appends name, argument and
 * calling thread under a mutex, so calls from several threads get one common order. Readers take
 * copies under the same mutex and can therefore be used while the engine is running. Install the
 * recorder before the engine makes its first call, or early calls are lost.
 */
#pragma once
// The sequencer's neighbours for engine tests: every hook of SequencerHooks,
// the main window's steps (SequencerWindow) and the device menu record their
// calls, by name and argument, with the calling thread.

#include "sequencer/sequencer_hooks.h"
#include "sequencer/sequencer_state.h"

#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zv::seq_hooks_fake {

class RecordingSequencerNeighbours : public SequencerWindow, public DeviceMenuWindow {
public:
    struct Call {
        std::string name;
        std::string arg;
        std::thread::id thread;
    };

    // Fills every hook of s with a recorder and makes this the window and
    // the device menu. The object must outlive every call on s.
    static std::shared_ptr<RecordingSequencerNeighbours> InstallInto(SequencerState& s) {
        // The same object serves as hooks, window and device menu, which puts their calls in one
        // sequence.
        auto r = std::make_shared<RecordingSequencerNeighbours>();
        r->Fill(s.hooks);
        s.window = r;
        s.deviceMenu = r;
        return r;
    }

    // Fills every hook of h with a recorder.
    void Fill(SequencerHooks& h) {
        // The lambdas hold a plain this and do not keep the recorder alive, hence the lifetime
        // rule on InstallInto.
        h.GotoLocator = [this](int n) { note("GotoLocator", std::to_string(n)); };
        h.PlayClickSample = [this](int slot) { note("PlayClickSample", std::to_string(slot)); };
        h.SetAudioPosition = [this](std::int32_t ms) { note("SetAudioPosition", std::to_string(ms)); };
        h.RestartCdg = [this] { note("RestartCdg"); };
        h.CloseCdg = [this] { note("CloseCdg"); };
        h.StopAudioPlayers = [this] { note("StopAudioPlayers"); };
        h.StopVideo = [this] { note("StopVideo"); };
        h.StopFade = [this] { note("StopFade"); };
        h.ClearPlaybackDisplay = [this] { note("ClearPlaybackDisplay"); };
        h.LoadBackgroundVideo = [this] { note("LoadBackgroundVideo"); };
        h.StartSecondTrack = [this] { note("StartSecondTrack"); };
        h.ResetCdgShown = [this] { note("ResetCdgShown"); };
        h.LoadLyricSheet = [this] { note("LoadLyricSheet"); };
        h.ApplyDrumEditMap = [this] { note("ApplyDrumEditMap"); };
        h.ShowChannelDevices = [this] { note("ShowChannelDevices"); };
        h.HideLyricPanels = [this] { note("HideLyricPanels"); };
    }

    void ShowBarLabel(const std::string& text) override { note("LabelBars", text); }
    void ShowCountInCaption(const std::string& text) override { note("CountInCaption", text); }
    void ShowStartDelay(const std::string& text) override { note("StartDelay", text); }
    void ShowKeyShift(int semitones) override { note("labelTonalita", std::to_string(semitones)); }
    void BallHidden() override { note("BallHidden"); }
    void HideLogo() override { note("HideLogo"); }
    void ShowCdgPicture() override { note("ShowCdgPicture"); }
    void HideSongListFrame() override { note("HideSongListFrame"); }
    void FocusAfterStop() override { note("FocusAfterStop"); }
    void ShowBackgroundPicture() override { note("ShowBackgroundPicture"); }
    // Recorded under the flag's own name, so count needs that name and not SetMicFlag.
    // ShowKeyShift and ShowMasterVolume likewise log a label name, not the method's.
    void SetMicFlag(const std::string& name, int value) override { note(name, std::to_string(value)); }
    void ShowMasterVolume(int percent) override { note("SliderMidiVol", std::to_string(percent)); }
    void ShowDeviceMenuCaption(int item, const std::string& caption) override {
        // Item and caption share the argument: item 2 with caption "Synth" becomes "2:Synth".
        note("DeviceNo", std::to_string(item) + ":" + caption);
    }

    // Returns a copy, because a reference would be read after the lock is gone while another
    // thread may be appending.
    std::vector<Call> calls() const {
        std::lock_guard<std::mutex> g(m_);
        return calls_;
    }
    std::vector<std::string> names() const {
        std::lock_guard<std::mutex> g(m_);
        std::vector<std::string> out;
        for (const auto& c : calls_) out.push_back(c.name);
        return out;
    }
    int count(const std::string& name) const {
        int n = 0;
        // Counts on the copy from calls(), which takes the lock itself. Locking m_ here as well
        // would deadlock, since std::mutex is not recursive.
        for (const auto& c : calls()) n += c.name == name;
        return n;
    }
    void clearCalls() {
        // Calls still arriving from another thread land after the clear, so stop or settle the
        // engine first if an empty list is expected.
        std::lock_guard<std::mutex> g(m_);
        calls_.clear();
    }

private:
    void note(const std::string& name, const std::string& arg = {}) {
        std::lock_guard<std::mutex> g(m_);
        // The thread id is taken here because note runs on the caller's thread; a test can compare
        // it with its own id.
        calls_.push_back({name, arg, std::this_thread::get_id()});
    }

    // Mutable so that the const readers can lock it.
    mutable std::mutex m_;
    std::vector<Call> calls_;
};

}  // namespace zv::seq_hooks_fake
