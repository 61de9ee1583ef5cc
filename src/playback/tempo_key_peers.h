#pragma once
// The tempo, key, slider and locator controls' neighbours in the running
// program: the real sequencer, audio decks and video. The main window's
// wiring derives from this to add the widgets.

#include "playback/tempo_key_state.h"

namespace zv {

struct App;

class AppTransportControlsPeers : public ITransportControlsPeers {
public:
    explicit AppTransportControlsPeers(App& app) : app_(app) {}

    bool MainWindowVisible() override;
    void FocusPicture1() override;
    bool LogoVisible() override;
    void PostToUi(std::function<void()> fn) override;

    void SetAudioTempo(double factor) override;
    void ApplyAudioPitch() override;
    void PauseResume() override;
    void SeekToTick(std::int32_t target, bool skipOtherControllers) override;
    void SeekToTickLocked(std::int32_t target, bool skipOtherControllers) override;
    void SeekAudio(std::int64_t ms, bool keepLyrics) override;
    void SeekVideo(std::int64_t ms) override;
    void ReleaseAllNotesLocked() override;
    void SetSecondTrackPitch(double semitones) override;

protected:
    App& app_;
};

// Installs AppTransportControlsPeers as the controls' neighbours.
void InstallTransportControlsPeers(App& app);

}  // namespace zv
