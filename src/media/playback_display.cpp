/*
 * Returns the main window and the karaoke monitor to their idle look through the display
 * interface. The monitor, sample-picture and logo states decide which pictures are cleared, and
 * the engine's loading flag is reset on the way. Recording and the panels of other subsystems are
 * dealt with last.
 */
#include "media/playback_display.h"

#include "core/app.h"
#include "karaoke/main_layout.h"
#include "karaoke/monitor_layout.h"

namespace zv {

void ClearPlaybackDisplay(App& app) {
    // Stands in when no display is installed: its queries answer false and its actions do nothing,
    // so the steps below need no null checks.
    static IPlaybackDisplay none;
    IPlaybackDisplay& d = app.media.display ? *app.media.display : none;
    const Settings& o = app.core.opt;
    // 1.
    if (!d.ListLocked() && !o.KeepSongListVisible) d.HideSongList();
    if (d.MixerFrameVisible()) d.RedrawMixerFrame();
    // 2.
    const bool monitor = d.MonitorShown();
    const bool sample = d.SamplePictureShown();
    if (!app.play.LogoAlreadyHidden) {
        d.ShowIdleLogo();
        if (monitor) {
            d.HideMonitorVideo();
            if (o.FixedKarMonitor) {
                ClearMonitorLyrics(app);
            } else {
                d.ShowMonitorIdleLogo();
                // A sample picture on show is left alone here; the backgrounds and lyrics are
                // refreshed further down instead.
                if (!sample) d.ClearMonitorPicture();
            }
        }
        if (!sample) d.ClearMainPicture();
    }
    // 3.
    d.HideCdgPicture();
    if (app.media.CdgPresent) {
        d.ClearCdgPicture();
        if (monitor) d.ClearMonitorCdg();
    }
    // 4.
    if (o.BallBnc) {
        d.HideBall();
        if (monitor) d.HideMonitorBall();
    }
    // 5.
    app.song.IsLoadingSong = 0;
    d.HidePreListen();
    d.ResetLevelMeters();
    d.Move_barraAccordi();
    d.ResetMelodyBar();
    d.EnableRecordButton(false);
    // 6.
    if (sample) {
        d.RefreshMainBackground();
        LoadMonitorBackground(app);
        ResetLyricLines(app);
        ClearMonitorLyrics(app);
    }
    // 7.-9.
    if (d.Recording()) d.StopRecording();
    if (d.YoutubeFrameVisible()) d.HideYoutubePanel();
    if (d.BacktrackActive()) d.EnableBacktrackTimer();
}

}  // namespace zv
