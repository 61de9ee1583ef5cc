/*
 * Puts the main window and the monitor back to their idle look through IPlaybackDisplay, in a
 * fixed order of steps. Whether the monitor is shown is asked once, and the answer guards the
 * calls that touch it. IsLoadingSong is set to 0 with or without a display.
 */
#include "karaoke/playback_display.h"

#include "core/app.h"
#include "core/core_state.h"
#include "karaoke/karaoke_state.h"
#include "karaoke/main_layout.h"
#include "karaoke/monitor_layout.h"
#include "media/media_state.h"
#include "sequencer/sequencer_state.h"
#include "song/song_model.h"

namespace zv {

void ClearPlaybackDisplay(App& app) {
    IPlaybackDisplay* d = app.kar.idleDisplay.get();
    const Settings& o = app.core.opt;
    if (!d) {
        app.song.IsLoadingSong = 0;
        return;
    }
    // 1.
    if (!d->ListLocked() && !o.KeepSongListVisible) d->HideSongList();
    if (d->MixerFrameVisible()) d->RedrawMixerFrame();
    // 2. (No sample pad shows a picture: the pictures are always cleared.)
    const bool monitor = d->MonitorShown();
    // When the flag is set, the logo, the monitor's video and the pictures cleared here are left
    // as they are. A fixed monitor has its lyrics cleared in place of the change of logo and
    // picture.
    if (!app.media.LogoAlreadyHidden) {
        d->ShowIdleLogo();
        if (monitor) {
            d->HideMonitorVideo();
            if (o.FixedKarMonitor) {
                ClearMonitorLyrics(app);
            } else {
                d->ShowMonitorIdleLogo();
                d->ClearMonitorPicture();
            }
        }
        d->ClearMainPicture();
    }
    // 3.
    d->HideCdgPicture();
    if (app.seq.peers.CdgPresent) {
        d->ClearCdgPicture();
        if (monitor) d->ClearMonitorCdg();
    }
    // 4.
    if (o.BallBnc) {
        d->HideBall();
        if (monitor) d->HideMonitorBall();
    }
    // 5.
    app.song.IsLoadingSong = 0;
    d->HidePreListen();
    d->ResetLevelMeters();
    d->Move_barraAccordi();
    d->ResetMelodyBar();
    d->EnableRecordButton(false);
    // 6. (sample picture), 7. (recorder), 8. (YouTube panel) and 9.
    // (backtracks) wait for their subsystems.
}

}  // namespace zv
