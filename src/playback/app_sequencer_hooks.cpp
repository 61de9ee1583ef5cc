#include "playback/app_sequencer_hooks.h"

#include "core/app.h"
#include "media/audio_controls.h"
#include "media/audio_song.h"
#include "media/cdg/cdg.h"
#include "karaoke/playback_display.h"
#include "media/video/video_songs.h"
#include "playback/fade.h"

#include <memory>

namespace zv {

namespace {
constexpr int kSecondTrackSlot = 17;
}

AppSequencerHooks::AppSequencerHooks(App& app) : LocatorSequencerHooks(app), app_(app) {
    recordCalls_ = false;
}

// A stop cuts a running fade off: its timer ends and the volumes come back.
void AppSequencerHooks::StopFade() { zv::StopFade(app_); }

void AppSequencerHooks::StopVideo() { zv::StopVideo(app_); }

// A deck still opening in the background (a preload) is left alone: the
// next song must not lose it. What sounds is always stopped.
void AppSequencerHooks::StopAudioPlayers() {
    platform::IAudioPlayer* amp = app_.media.Amp3dj.get();
    deckWasOpening_ = true;
    if (!amp) return;
    const int deck = app_.media.CurrentDeck;
    deckWasOpening_ = amp->GetState(deck) == platform::kStateOpening;
    if (!deckWasOpening_) amp->Stop(deck);
    if (amp->GetState(kSecondTrackSlot) != platform::kStateOpening) amp->Stop(kSecondTrackSlot);
}

void AppSequencerHooks::CloseCdg() {
    if (!deckWasOpening_) zv::CloseCdg(app_);
    deckWasOpening_ = false;
}

void AppSequencerHooks::OpenCdg(const std::string& path) { zv::OpenCdg(app_, path); }

// From the clock thread: the engine's Play is lock-free and keeps the click
// exactly one block after this call.
void AppSequencerHooks::PlayClickSample(int slot) {
    if (platform::IAudioPlayer* amp = app_.media.Amp3dj.get()) amp->Play(slot);
}

void AppSequencerHooks::SetAudioPosition(std::int32_t ms) { zv::SetAudioPosition(app_, ms); }

void AppSequencerHooks::StartSecondTrack() {
    platform::IAudioPlayer* amp = app_.media.Amp3dj.get();
    if (amp && amp->GetState(kSecondTrackSlot) != platform::kStatePlaying) amp->Play(kSecondTrackSlot);
}

void AppSequencerHooks::ClearPlaybackDisplay() { zv::ClearPlaybackDisplay(app_); }

void AppSequencerHooks::MarkLyricRowsDirty() {
    for (int row = 0; row < 4; ++row) SetKarRowDirty(app_.song.lyric, row, true);
    app_.media.CdgShown = 0;
}

void AppSequencerHooks::LoadBackgroundVideo() {
    if (!app_.media.peers->VideoBackgroundActive()) return;
    const std::string path = app_.play.window ? app_.play.window->SongMediaPath() : std::string();
    if (!path.empty()) LoadSongVideo(app_, path);
}

void AppSequencerHooks::LoadLyricSheet() { zv::LoadLyricSheet(app_); }

void InstallAppSequencerHooks(App& app) { app.seq.hooks = std::make_shared<AppSequencerHooks>(app); }

}  // namespace zv
