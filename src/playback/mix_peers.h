#pragma once
// What the crossfade and the fade-out need beyond the running order's own
// neighbours (IPlaybackPeers): the main window's message label and display
// tick, the audio player's deck stops, the sequencer's stop with rewind, the
// audio song's lyrics and pending MIDI second track, and the panels that do
// not exist yet (pre-listen, melody bar). Each call has a do-nothing default;
// AppMixPeers forwards to the engines that exist and tests install a recorder.

#include <string>

namespace zv {

struct App;

class IMixPeers {
public:
    virtual ~IMixPeers() = default;

    // ---- Main window -------------------------------------------------------
    // LabelSave shows `text`; with autoHide TimerNotify hides it 3 s later.
    virtual void ShowMixMessage(const std::string& text, bool autoHide) { (void)text, (void)autoHide; }
    // The display tick (TimerLed) on or off.
    virtual void SetTimerLed(bool on) { (void)on; }
    // LabelCountDown's text turns yellow.
    virtual void CountdownYellow() {}
    // The caption of the preset label labelmixt.
    virtual void SetPresetCaption(const std::string& caption) { (void)caption; }
    // Opens the mixing editor modally (the preset label's right click).
    virtual void OpenMixingEditor() {}
    virtual bool MelodyBarVisible() { return false; }
    virtual void DrawMelodyBar() {}
    // The lyric renderers paint the ball again.
    virtual void ClearBallSuppressed() {}

    // ---- Pre-listen panel --------------------------------------------------
    virtual bool PreListenActive() { return false; }
    virtual void PreListenPlay() {}
    virtual void PreListenPausePlay() {}
    virtual void PreListenFinished() {}

    // ---- Running order, sequencer, decks -----------------------------------
    virtual void LoadNextInList() {}
    virtual void ReserveFollowingSong() {}
    virtual void StopClockAndReset() {}
    virtual void PlayerStop(int slot) { (void)slot; }
    virtual void PlayerLeaveLoop(int slot) { (void)slot; }
    virtual void VideoStop(int slot) { (void)slot; }
    virtual void LoadAudioLyrics(const std::string& path) { (void)path; }
    virtual void LoadPendingSecondTrackMidi() {}
    // The song's second medium is a video.
    virtual bool SongMediaIsVideo() { return false; }
};

// The running program's crossfade neighbours.
class AppMixPeers : public IMixPeers {
public:
    explicit AppMixPeers(App& app) : app_(app) {}
    void LoadNextInList() override;
    void ReserveFollowingSong() override;
    void StopClockAndReset() override;
    void PlayerStop(int slot) override;
    void PlayerLeaveLoop(int slot) override;
    void VideoStop(int slot) override;
    void LoadAudioLyrics(const std::string& path) override;
    void LoadPendingSecondTrackMidi() override;
    void ShowMixMessage(const std::string& text, bool autoHide) override;

protected:
    App& app_;
};

}  // namespace zv
