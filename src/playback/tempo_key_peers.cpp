/*
 * Passes the transport controls' requests on to the window, sequencer, audio decks and video of
 * one App. While there is no window, the window queries answer false and the focus call does
 * nothing. PostToUi is the way for work on another thread to reach the widgets.
 */
#include "playback/tempo_key_peers.h"

#include "sequencer/song_bridge.h"

#include "core/app.h"
#include "media/audio_controls.h"
#include "media/video/video_songs.h"
#include "playback/transport.h"
#include "sequencer/sequencer.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

namespace zv {

bool AppTransportControlsPeers::MainWindowVisible() { return app_.play.window && app_.play.window->MainWindowVisible(); }
void AppTransportControlsPeers::FocusPicture1() {
    if (app_.play.window) app_.play.window->FocusPicture1();
}
bool AppTransportControlsPeers::LogoVisible() { return app_.play.window && app_.play.window->LogoVisible(); }

void AppTransportControlsPeers::PostToUi(std::function<void()> fn) {
    QCoreApplication* qapp = QCoreApplication::instance();
    // On the UI thread, or with no Qt application, fn has finished when PostToUi returns. From
    // another thread it is queued and runs later, so whatever it captures must still be alive
    // then.
    if (!qapp || QThread::currentThread() == qapp->thread()) {
        fn();
        return;
    }
    QMetaObject::invokeMethod(qapp, std::move(fn), Qt::QueuedConnection);
}

// The zv:: is needed: inside the class the bare name finds this member, which hides the free
// function.
void AppTransportControlsPeers::SetAudioTempo(double factor) { zv::SetAudioTempo(app_, factor); }
void AppTransportControlsPeers::ApplyAudioPitch() { zv::ApplyAudioPitch(app_); }
void AppTransportControlsPeers::PauseResume() { pause_resume(app_); }

// The sequencer's own seek: it chases the song to the target under the
// playback mutex with TickLock set.
// Through the song model, so the lyric rows start again from the new place.
void AppTransportControlsPeers::SeekToTick(std::int32_t target, bool skip) {
    zv::SeekToTick(app_, target, skip);
}
void AppTransportControlsPeers::SeekToTickLocked(std::int32_t target, bool skip) {
    zv::SeekToTickLocked(app_.seq, app_.song, target, skip, true);
}

void AppTransportControlsPeers::SeekAudio(std::int64_t ms, bool keepLyrics) {
    zv::SeekAudio(app_, ms, keepLyrics ? 1 : 0);
}
void AppTransportControlsPeers::SeekVideo(std::int64_t ms) { zv::SeekVideo(app_, ms); }
// Takes no lock itself, so the caller must hold the tick lock, as ResetTone does around the same
// call.
void AppTransportControlsPeers::ReleaseAllNotesLocked() { ReleaseAllNotes(app_.seq); }

void AppTransportControlsPeers::SetSecondTrackPitch(double semitones) {
    if (app_.media.Amp3dj) app_.media.Amp3dj->SetPitch(platform::kSlotSecondTrack, static_cast<float>(semitones));
}

void InstallTransportControlsPeers(App& app) {
    // The peers keep a reference to app, so app must outlive them.
    app.controls.peers = std::make_shared<AppTransportControlsPeers>(app);
}

}  // namespace zv
