#pragma once
// The idle song display after a stop: the main window's logo, pictures,
// ball, song list and record button, and the karaoke monitor, back to what
// they show when nothing plays. No player is stopped here (StopSong stops
// them). UI thread. The sample pads' picture, the recorder, the YouTube
// panel and the backtracks are not there yet: their steps wait for them.

namespace zv {

struct App;

// What ClearPlaybackDisplay changes outside the engine state: the main
// window and the karaoke monitor (their windows implement it).
class IPlaybackDisplay {
public:
    virtual ~IPlaybackDisplay() = default;
    // Main window.
    virtual bool ListLocked() = 0;          // CheckLockList down (value 1)
    virtual void HideSongList() = 0;        // FrameList
    virtual bool MixerFrameVisible() = 0;
    virtual void RedrawMixerFrame() = 0;    // FrameMixer hidden and shown again
    virtual void ShowIdleLogo() = 0;        // ImageLogo shown, Logo2 hidden
    virtual void ClearMainPicture() = 0;
    virtual void HideCdgPicture() = 0;      // ImageCDG
    virtual void ClearCdgPicture() = 0;     // picCDG
    virtual void HideBall() = 0;            // circleText hidden, moved to (-40, -40)
    virtual void HidePreListen() = 0;       // PreAscolto1
    virtual void ResetLevelMeters() = 0;
    virtual void Move_barraAccordi() = 0;
    virtual void ResetMelodyBar() = 0;      // MelodyBarPICALL.Left := 0
    virtual void EnableRecordButton(bool on) = 0;  // VbkRec
    // Karaoke monitor.
    virtual bool MonitorShown() = 0;        // KarMonVisible
    virtual void HideMonitorVideo() = 0;
    virtual void ShowMonitorIdleLogo() = 0; // its ImageLogo shown, its Logo2 hidden
    virtual void ClearMonitorPicture() = 0;
    virtual void ClearMonitorCdg() = 0;     // its ImageCDG picture
    virtual void HideMonitorBall() = 0;
};

// Without windows (app.kar.idleDisplay null) only the engine state is reset.
void ClearPlaybackDisplay(App& app);

}  // namespace zv
