/*
 * Turns the running order's calls into calls on the song loader, the sequencer, the audio player
 * and the video code, nearly all as one-line forwards. The zv:: prefix is needed where a free
 * function shares the member's name, since the bare name would find the member. The object keeps
 * nothing but the App reference, so a query reads the state of the moment. The audio player and
 * the video object may be absent: calls that use them directly check for null and then do nothing.
 */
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
#include "sequencer/sequencer.h"
#include "song/song_load.h"

#include <filesystem>
#include <memory>

namespace zv {

namespace {

// The melody part is carried on MIDI channel 4 by convention.
constexpr int kMelodyChannel = 4;

// The player's "opening in the background" state; callers treat it as idle.
constexpr int kPlayerOpening = 3;
constexpr int kPlayerPaused = 2;

}  // namespace

// ---- Loaders ----------------------------------------------------------------

void AppPlaybackPeers::LoadSong(const std::string& path, bool secondTrack, bool keepSettings) {
    // Keeping the current settings is the loader's load-only mode: the song's
    // stored settings are not applied.
    zv::LoadSong(app_, path, keepSettings, secondTrack);
}

void AppPlaybackPeers::LoadAudio(const std::string& path) { zv::LoadAudio(app_, path); }

void AppPlaybackPeers::QueueSong(const std::string& path) { zv::QueueSong(app_, path); }

void AppPlaybackPeers::LoadTextDocument(const std::string& path) { zv::LoadTextDocument(app_, path); }

void AppPlaybackPeers::LoadPictureDocument(const std::string& path) { zv::LoadPictureDocument(app_, path); }

// StopFade is the member here, the other two are free functions. The fade ends first, so it is no
// longer running when the song itself is stopped.
void AppPlaybackPeers::StopSong() {
    StopFade();
    zv::StopSong(app_);
    HideReadingDesks(app_);
}

void AppPlaybackPeers::ClearLyrics() { app_.media.peers->ClearLyrics(); }

bool AppPlaybackPeers::SecondTrackIsAudio() { return app_.seq.peers.SecondTrackIsAudio; }
bool AppPlaybackPeers::SecondTrackIsMidi() { return app_.seq.peers.SecondTrackIsMidi.load(); }

// Any nonzero entry counts as muted, not just 1.
bool AppPlaybackPeers::MelodyChannelMuted() { return app_.seq.ChMute[kMelodyChannel] != 0; }

// ---- Sequencer ----------------------------------------------------------------

void AppPlaybackPeers::PlaySong() { zv::PlaySong(app_); }

void AppPlaybackPeers::StartClock() { zv::StartClock(app_); }

void AppPlaybackPeers::StopClock() { zv::StopClock(app_.seq); }

bool AppPlaybackPeers::ClockRunning() { return zv::ClockRunning(app_.seq); }

void AppPlaybackPeers::SilenceAll() { zv::SilenceAll(app_.seq); }

// The atomic load gives the caller one whole value even if another thread writes the position
// meanwhile.
double AppPlaybackPeers::SongPos() { return app_.seq.SongPos.load(); }

double AppPlaybackPeers::TicksPerBeat() { return app_.seq.TicksPerBeat; }

void AppPlaybackPeers::FastForwardTo(int32_t target) {
    // The sequencer may clamp the target in place; the caller's value is not ours to change.
    zv::FastForwardTo(app_, target);
}

void AppPlaybackPeers::RewindTo(int32_t target) { zv::RewindTo(app_, target); }

// ---- Audio and video songs --------------------------------------------------------

void AppPlaybackPeers::PlayAudio() { zv::PlayAudio(app_); }

// The free function takes the lyric choice as a number: true goes in as 1, false as 0.
void AppPlaybackPeers::SeekAudio(int64_t ms, bool keepLyrics) { zv::SeekAudio(app_, ms, keepLyrics ? 1 : 0); }

void AppPlaybackPeers::FastForwardAudio() { zv::FastForwardAudio(app_); }

void AppPlaybackPeers::RewindAudio() { zv::RewindAudio(app_); }

// Without a player every slot reads as 0. Opening (3) is turned into 0 as well, so a caller cannot
// tell a slot that is still loading from an idle one; paused (2) and the other states pass through
// unchanged.
int AppPlaybackPeers::PlayerState(int slot) {
    platform::IAudioPlayer* player = app_.media.Amp3dj.get();
    if (!player) return 0;
    const int state = player->GetState(slot);
    return state == kPlayerOpening ? 0 : state;
}

// Asks the player for its raw state, not PlayerState. Only paused leads to Resume; a slot in
// another state, opening included, gets Play.
void AppPlaybackPeers::PlayerPlay(int slot) {
    platform::IAudioPlayer* player = app_.media.Amp3dj.get();
    if (!player) return;
    // A paused slot goes on from where it stood.
    if (player->GetState(slot) == kPlayerPaused) player->Resume(slot);
    else player->Play(slot);
}

void AppPlaybackPeers::PlayerPause(int slot) {
    if (platform::IAudioPlayer* player = app_.media.Amp3dj.get()) player->Pause(slot);
}

void AppPlaybackPeers::PlayerAnalyzeWave(int deck) {
    if (platform::IAudioPlayer* player = app_.media.Amp3dj.get()) player->AnalyzeWave(deck);
}

void AppPlaybackPeers::PlayerClose(int slot) {
    if (platform::IAudioPlayer* player = app_.media.Amp3dj.get()) player->Close(slot);
}

int AppPlaybackPeers::DetectMidiLyricsKind(const std::string& path) { return zv::DetectMidiLyricsKind(app_, path); }

// The pointer is looked up at each call, so a pause or resume while there is no video object is
// simply dropped.
void AppPlaybackPeers::VideoPause(int slot) {
    if (IVideoObject* video = app_.video.videoObject) video->Pause(slot);
}

void AppPlaybackPeers::VideoResume(int slot) {
    if (IVideoObject* video = app_.video.videoObject) video->Resume(slot);
}

void AppPlaybackPeers::StopVideoGraphs() { zv::StopVideoGraphs(app_, true, true); }

void AppPlaybackPeers::RunVideoGraphs() { zv::RunVideoGraphs(app_, true, true); }

int AppPlaybackPeers::GetVideoGraphState() { return zv::GetVideoGraphState(app_); }

void AppPlaybackPeers::VideoForward() { zv::VideoForward(app_); }

void AppPlaybackPeers::VideoRewind() { zv::VideoRewind(app_); }

// The App owns the peers, which hold only a plain reference back, so no ownership cycle arises. A
// second call replaces the earlier object.
void InstallAppPlaybackPeers(App& app) {
    app.play.peers = std::make_shared<AppPlaybackPeers>(app);
}

void AppPlaybackPeers::StopFade() { zv::StopFade(app_); }
void AppPlaybackPeers::LoadVideoSong(const std::string& path, bool keepMedia) { zv::LoadVideoSong(app_, path, keepMedia); }
// Here true goes in as -1, unlike SeekAudio, which passes 1.
void AppPlaybackPeers::ShowVideoOutputs(bool keep) { zv::ShowVideoOutputs(app_, keep ? -1 : 0); }
bool AppPlaybackPeers::VideoOnDirectX() { return app_.core.opt.VideoOnDirectX; }

}  // namespace zv
