#pragma once
// The idle song display after a stop: the main window's logo, pictures,
// ball, song list and record button, and the karaoke monitor, back to what
// they show when nothing plays. No player is stopped here (StopSong stops
// them). UI thread.

namespace zv {

struct App;

// What ClearPlaybackDisplay changes outside the engine state. Every method
// does nothing by default: the behaviour while a window does not exist.
class IPlaybackDisplay {
public:
    virtual ~IPlaybackDisplay() = default;
    // Main window.
    virtual bool ListLocked() { return false; }  // CheckLockList down (value 1)
    virtual void HideSongList() {}               // FrameList
    virtual bool MixerFrameVisible() { return false; }
    virtual void RedrawMixerFrame() {}           // FrameMixer hidden and shown again
    virtual void ShowIdleLogo() {}               // ImageLogo shown, Logo2 hidden
    virtual void ClearMainPicture() {}
    virtual void HideCdgPicture() {}             // ImageCDG
    virtual void ClearCdgPicture() {}            // picCDG
    virtual void HideBall() {}                   // circleText hidden, moved to (-40, -40)
    virtual void HidePreListen() {}              // PreAscolto1
    virtual void ResetLevelMeters() {}
    virtual void Move_barraAccordi() {}
    virtual void ResetMelodyBar() {}             // MelodyBarPICALL.Left := 0
    virtual void EnableRecordButton(bool on) { (void)on; }  // VbkRec
    virtual void RefreshMainBackground() {}
    virtual bool SamplePictureShown() { return false; }
    // Karaoke monitor.
    virtual bool MonitorShown() { return false; }  // KarMonVisible
    virtual void HideMonitorVideo() {}
    virtual void ShowMonitorIdleLogo() {}          // its ImageLogo shown, its Logo2 hidden
    virtual void ClearMonitorPicture() {}
    virtual void ClearMonitorCdg() {}              // its ImageCDG picture
    virtual void HideMonitorBall() {}
    // Panels of other subsystems.
    virtual bool Recording() { return false; }     // RecordContol1 IS_IN_RECORDIND
    virtual void StopRecording() {}                // its STOP_RECORD
    virtual bool YoutubeFrameVisible() { return false; }
    virtual void HideYoutubePanel() {}
    virtual bool BacktrackActive() { return false; }
    virtual void EnableBacktrackTimer() {}         // RSTimerBktr
};

void ClearPlaybackDisplay(App& app);

}  // namespace zv
