#include "playback/app_sequencer_hooks.h"

#include "core/app.h"
#include "media/audio_controls.h"
#include "media/audio_song.h"
#include "media/cdg/cdg.h"
#include "karaoke/playback_display.h"
#include "media/video/video_songs.h"
#include "playback/fade.h"
#include "playback/reading_desk.h"
#include "media/media_state.h"
#include "sequencer/sequencer.h"
#include "sequencer/sequencer_state.h"
#include "shell/shell_state.h"
#include "song/song_model.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include <memory>

namespace zv {

namespace {

constexpr int kSecondTrackSlot = 17;

// The CD+G file beside the song: its path less the last three characters,
// plus "cdg".
std::string CdgPathOf(const std::string& song) {
    if (song.size() < 3) return "cdg";
    return song.substr(0, song.size() - 3) + "cdg";
}

// The decoder belongs to the UI thread; a loop restart or a bar-line jump
// asks from the clock thread.
void OnUiThread(App& app, std::function<void(App&)> work) {
    QCoreApplication* qapp = QCoreApplication::instance();
    if (!qapp || QThread::currentThread() == qapp->thread()) {
        work(app);
        return;
    }
    App* appPtr = &app;
    QMetaObject::invokeMethod(qapp, [appPtr, work = std::move(work)] { work(*appPtr); }, Qt::QueuedConnection);
}

}  // namespace

void InstallSequencerHooks(App& app) {
    SequencerHooks& h = app.seq.hooks;
    // A stop cuts a running fade off: its timer ends and the volumes come back.
    h.StopFade = [&app] { StopFade(app); };
    h.StopVideo = [&app] { StopVideo(app); };
    // A deck still opening in the background (a preload) is left alone: the
    // next song must not lose it, nor its CD+G file. What sounds is always
    // stopped. The flag passes from this step to CloseCdg, both on the UI thread.
    auto deckWasOpening = std::make_shared<bool>(false);
    h.StopAudioPlayers = [&app, deckWasOpening] {
        platform::IAudioPlayer* amp = app.media.Amp3dj.get();
        *deckWasOpening = true;
        if (!amp) return;
        const int deck = app.media.CurrentDeck;
        *deckWasOpening = amp->GetState(deck) == platform::kStateOpening;
        if (!*deckWasOpening) amp->Stop(deck);
        if (amp->GetState(kSecondTrackSlot) != platform::kStateOpening) amp->Stop(kSecondTrackSlot);
    };
    h.CloseCdg = [&app, deckWasOpening] {
        if (!*deckWasOpening) CloseCdg(app);
        *deckWasOpening = false;
    };
    h.RestartCdg = [&app] {
        OnUiThread(app, [](App& a) {
            if (a.song.handleMidi.MIDIFile1) OpenCdg(a, CdgPathOf(a.song.handleMidi.MIDIFile1->FileName()));
        });
    };
    // From the clock thread: the engine's Play is lock-free and keeps the click
    // exactly one block after this call.
    h.PlayClickSample = [&app](int slot) {
        if (platform::IAudioPlayer* amp = app.media.Amp3dj.get()) amp->Play(slot);
    };
    // The MIDI outputs sound the target one fixed latency from now: a playing
    // recorded track goes that much earlier, or, within the latency of the
    // start, waits out the difference. A stopped or paused track starts late
    // through StartSecondTrack.
    h.SetAudioPosition = [&app](std::int32_t ms) {
        platform::IAudioPlayer* amp = app.media.Amp3dj.get();
        if (!amp || amp->GetState(kSecondTrackSlot) != platform::kStatePlaying) {
            SetAudioPosition(app, ms);
            return;
        }
        const int lag = SecondTrackLagMs(app.seq);
        if (ms >= lag) {
            SetAudioPosition(app, ms - lag);
            return;
        }
        amp->Pause(kSecondTrackSlot);
        SetAudioPosition(app, 0);
        amp->PlayAfter(kSecondTrackSlot, lag - ms);
    };
    h.StartSecondTrack = [&app] {
        platform::IAudioPlayer* amp = app.media.Amp3dj.get();
        // The MIDI outputs sound a fixed latency after each event falls due:
        // the recorded track starts that much later to stay with them.
        if (amp && amp->GetState(kSecondTrackSlot) != platform::kStatePlaying)
            amp->PlayAfter(kSecondTrackSlot, SecondTrackLagMs(app.seq));
    };
    h.ClearPlaybackDisplay = [&app] { ClearPlaybackDisplay(app); };
    h.ResetCdgShown = [&app] { app.media.CdgShown = 0; };
    h.LoadBackgroundVideo = [&app] {
        if (!app.shell.view.VideoBackgroundActive) return;
        const std::string path = app.shell.view.SongMediaPath;
        if (!path.empty()) LoadSongVideo(app, path);
    };
    h.LoadLyricSheet = [&app] { LoadLyricSheet(app); };
    h.HideLyricPanels = [&app] { HideReadingDesks(app); };
}

}  // namespace zv
