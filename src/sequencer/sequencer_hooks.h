#pragma once
// Steps of playback that belong to other subsystems (windows, locators,
// audio players, lyrics, the drummer). Each method is one named operation,
// called in the documented order; by default it only records the call, so
// the sequencer runs whole before its neighbours exist. The subsystem that
// owns a step overrides it. Hooks called from the tick must not block or
// take the playback mutex, and must post their UI work.

#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zv {

class SequencerHooks {
public:
    struct Call {
        std::string name;
        std::string arg;
        std::thread::id thread;
    };
    virtual ~SequencerHooks() = default;

    // Tick.
    virtual void GotoLocator(int locator, bool showButtons) { note("GotoLocator", std::to_string(locator) + (showButtons ? ",1" : ",0")); }
    virtual void TrackSectionLocator(int kind) { note("TrackSectionLocator", std::to_string(kind)); }
    virtual void ShowLocatorButtons() { note("ShowLocatorButtons"); }
    // Metronome samples of the audio engine (slot 16 the bell, 15 the click).
    virtual void PlayClickSample(int slot) { note("PlayClickSample", std::to_string(slot)); }

    // Seek and transposition neighbours.
    virtual void SetAudioPosition(std::int32_t ms) { note("SetAudioPosition", std::to_string(ms)); }
    virtual void OpenCdg(const std::string& path) { note("OpenCdg", path); }
    virtual void CloseCdg() { note("CloseCdg"); }

    // Play and stop.
    virtual void StopAudioPlayers() { note("StopAudioPlayers"); }
    virtual void StopVideo() { note("StopVideo"); }
    virtual void StopFade() { note("StopFade"); }
    virtual void ShowBarLabel(const std::string& text) { note("LabelBars", text); }
    virtual void ShowCountInCaption(const std::string& text) { note("CountInCaption", text); }
    virtual void ShowStartDelay(const std::string& text) { note("StartDelay", text); }
    virtual void BallHidden() { note("BallHidden"); }
    virtual void ClearPlaybackDisplay() { note("ClearPlaybackDisplay"); }
    virtual void AppendPlayedLogEntry() { note("AppendSiaeLogEntry"); }
    virtual void HideLogo() { note("HideLogo"); }
    virtual void LoadBackgroundVideo() { note("LoadSongVideo"); }
    virtual void ShowCdgPicture() { note("ShowCdgPicture"); }
    virtual void ClearLocatorJumpDone() { note("ClearLocatorJumpDone"); }
    virtual void StartSecondTrack() { note("StartSecondTrack"); }
    virtual void MarkLyricRowsDirty() { note("MarkLyricRowsDirty"); }
    virtual void ShowBackgroundPicture() { note("ShowBackgroundPicture"); }
    virtual void DrawMelodyBar() { note("DrawMelodyBar"); }
    virtual void LoadLyricSheet() { note("LoadLyricSheet"); }
    virtual void HideSongListFrame() { note("FrameList"); }
    virtual void InitEditor() { note("InitEDIT"); }
    virtual void HideLyricPanels() { note("LeggioRTF"); }
    virtual void FocusAfterStop() { note("Focus"); }

    // Set-up and channels.
    virtual void ApplyDrumEditMap() { note("ApplyDrumEditMap"); }
    virtual void ApplyUserProgram(int channel) { note("ApplyUserProgram", std::to_string(channel)); }
    virtual void ShowMuteState(int channel, bool muted) { note("ShowMuteState", std::to_string(channel) + (muted ? ",1" : ",0")); }
    virtual void SetMicFlag(const std::string& name, int value) { note(name, std::to_string(value)); }
    virtual void ShowMasterVolume(int percent) { note("SliderMidiVol", std::to_string(percent)); }
    virtual void ShowChannelDevices() { note("ShowChannelDevices"); }
    virtual void ShowDeviceMenuCaption(int item, const std::string& caption) { note("DeviceNo", std::to_string(item) + ":" + caption); }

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
    void clearCalls() {
        std::lock_guard<std::mutex> g(m_);
        calls_.clear();
    }

protected:
    // The program's own hooks keep no record: the tick calls some on every bar.
    bool recordCalls_ = true;

    void note(const std::string& name, const std::string& arg = {}) {
        if (!recordCalls_) return;
        std::lock_guard<std::mutex> g(m_);
        calls_.push_back({name, arg, std::this_thread::get_id()});
    }

private:
    mutable std::mutex m_;
    std::vector<Call> calls_;
};

}  // namespace zv
