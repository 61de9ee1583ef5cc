#pragma once
// The sequencer's hooks as the running program fills them: the steps of
// play, stop and the tick that belong to the audio players, CD+G, video,
// lyrics, fades and locators. The main window's own steps are added by
// MainwSequencerHooks once the window exists.

#include "editor/locators.h"

namespace zv {

struct App;

class AppSequencerHooks : public LocatorSequencerHooks {
public:
    explicit AppSequencerHooks(App& app);
    void StopFade() override;
    void StopVideo() override;
    void StopAudioPlayers() override;
    void OpenCdg(const std::string& path) override;
    void CloseCdg() override;
    void PlayClickSample(int slot) override;
    void SetAudioPosition(std::int32_t ms) override;
    void StartSecondTrack() override;
    void ClearPlaybackDisplay() override;
    void MarkLyricRowsDirty() override;
    void LoadBackgroundVideo() override;
    void LoadLyricSheet() override;

protected:
    App& app_;

private:
    bool deckWasOpening_ = false;
};

// Installs AppSequencerHooks as the sequencer's hooks.
void InstallAppSequencerHooks(App& app);

}  // namespace zv
