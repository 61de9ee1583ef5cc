#pragma once
// The main window and the karaoke monitor under the idle display of a stop.
// InstallMainwStopDisplay is called once, after the main window's load.

#include "karaoke/playback_display.h"

#include <string>

namespace zv {

struct App;
class KarMonitor;

namespace shell {
class Mainw;
}

// The main window's picture (the lyric surface's background, stretched over
// it): the file given, or the karaoke background when there is none or it
// cannot be read.
void ShowMainPicture(App& app, const std::string& path);

// ClearPlaybackDisplay's view of the main window's control table, its lyric
// surface (the window's picture and the ball) and the monitor window, which
// is looked up on each use because it is made on first demand.
class MainwPlaybackDisplay : public IPlaybackDisplay {
public:
    MainwPlaybackDisplay(App& app, shell::Mainw& w) : app_(app), w_(w) {}

    bool ListLocked() override;
    void HideSongList() override;
    bool MixerFrameVisible() override;
    void RedrawMixerFrame() override;
    void ShowIdleLogo() override;
    void ClearMainPicture() override;
    void HideCdgPicture() override;
    void ClearCdgPicture() override;
    void HideBall() override;
    void HidePreListen() override;
    void ResetLevelMeters() override;
    void Move_barraAccordi() override;
    void ResetMelodyBar() override;
    void EnableRecordButton(bool on) override;

    bool MonitorShown() override;
    void HideMonitorVideo() override;
    void ShowMonitorIdleLogo() override;
    void ClearMonitorPicture() override;
    void ClearMonitorCdg() override;
    void HideMonitorBall() override;

private:
    KarMonitor* Monitor() const;

    App& app_;
    shell::Mainw& w_;
};

// Sets MainwPlaybackDisplay as app.kar.idleDisplay.
void InstallMainwStopDisplay(App& app, shell::Mainw& w);

}  // namespace zv
