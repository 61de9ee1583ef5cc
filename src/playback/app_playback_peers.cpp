#include "playback/app_playback_peers.h"

#include "core/app.h"
#include "karaoke/display_tick.h"
#include "media/audio_controls.h"
#include "media/audio_song.h"
#include "media/video/video_engine.h"
#include "media/video/video_object.h"
#include "media/video/video_songs.h"
#include "playback/fade.h"
#include "playback/reading_desk.h"
#include "playback/transport.h"
#include "sequencer/sequencer.h"
#include "song/song_load.h"

#include <filesystem>
#include <memory>

namespace zv {

// ---- Song load steps ------------------------------------------------------------------

bool PlaybackSongLoadHooks::TakeMelodyWasMuted() {
    const bool was = app_.play.MelodyWasMuted;
    app_.play.MelodyWasMuted = false;
    return was;
}

void PlaybackSongLoadHooks::ClearPlaybackFlags() {
    PlaybackState& s = app_.play;
    s.IsMidiGroove = false;
    s.IsAudioGroove = false;
    s.IsPaused = false;
}

bool PlaybackSongLoadHooks::IsMixing() { return app_.play.IsMixing; }

void PlaybackSongLoadHooks::StopSong() { StopPlayback(app_); }

void PlaybackSongLoadHooks::SetSongKindMidi() { app_.play.SongKind = kKindMidi; }

void PlaybackSongLoadHooks::SetSongKindNone() { app_.play.SongKind = kKindNone; }

std::string PlaybackSongLoadHooks::CurrentSongType() { return app_.play.CurrentSong.Type; }

void PlaybackSongLoadHooks::SetMidiGroove() {
    app_.play.IsMidiGroove = true;
    app_.play.LoopAllowed = true;
}

void PlaybackSongLoadHooks::SetTimerLed(bool on) { SetTimerLedEnabled(app_, on); }

void PlaybackSongLoadHooks::SetCdgPresent(bool present) { app_.seq.peers.CdgPresent = present; }

// A database song shows its title; a plain file its name without the
// extension, and becomes the current song's file.
void PlaybackSongLoadHooks::ShowSongTitle(const std::string& path) {
    SongEntry& song = app_.play.CurrentSong;
    std::string title = song.Title;
    if (song.ID == 0) {
        const std::string name = std::filesystem::path(path).filename().string();
        title = name.size() > 4 ? name.substr(0, name.size() - 4) : std::string();
        song.File = path;
    }
    IPlaybackWindow* w = app_.play.window.get();
    if (!w) return;
    w->SetTitleCaption(title);
    // The song row shows it as an audio song's does.
    w->SetCurrentCaption(title + " - " + w->InterpreterCaption());
}

void PlaybackSongLoadHooks::SetStartTick(int32_t tick) { app_.seq.StartTick = tick; }

void PlaybackSongLoadHooks::SetSongPos(double ms) { app_.seq.SongPos = ms; }

void PlaybackSongLoadHooks::SendChannelSetup() { zv::SendChannelSetup(app_); }

void PlaybackSongLoadHooks::SendInitialControllers() { zv::SendInitialControllers(app_); }

// Autostart: also how an audio-to-MIDI crossfade starts its incoming song.
void PlaybackSongLoadHooks::StartPlayback() { PlaySong(app_); }

void InstallAppPlaybackPeers(App& app) { app.song.hooks.load = std::make_shared<PlaybackSongLoadHooks>(app); }

}  // namespace zv
