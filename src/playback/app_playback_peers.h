#pragma once
// The running order's neighbours in the running program: the song loader, the
// sequencer, the audio decks and the video pictures. Only calls whose engine
// exists are forwarded; the rest keep the interface's do-nothing default until
// their subsystem arrives.

#include "playback/playback_peers.h"

#include <cstdint>
#include <string>

namespace zv {

struct App;

class AppPlaybackPeers : public IPlaybackPeers {
public:
    explicit AppPlaybackPeers(App& app) : app_(app) {}

    // Loaders
    void LoadSong(const std::string& path, bool secondTrack, bool keepSettings) override;
    void LoadAudio(const std::string& path) override;
    void QueueSong(const std::string& path) override;
    void LoadTextDocument(const std::string& path) override;
    void LoadPictureDocument(const std::string& path) override;
    // Stops a running fade, every kind of playback, and hides the desks.
    void StopSong() override;
    void ClearLyrics() override;
    bool SecondTrackIsAudio() override;
    bool SecondTrackIsMidi() override;
    void StopFade() override;
    void LoadVideoSong(const std::string& path, bool keepMedia) override;
    void ShowVideoOutputs(bool keep) override;
    bool VideoOnDirectX() override;
    bool MelodyChannelMuted() override;

    // Sequencer
    void PlaySong() override;
    void StartClock() override;
    void StopClock() override;
    bool ClockRunning() override;
    void SilenceAll() override;
    double SongPos() override;
    double TicksPerBeat() override;
    void FastForwardTo(int32_t target) override;
    void RewindTo(int32_t target) override;

    // Audio and video songs
    void PlayAudio() override;
    void SeekAudio(int64_t ms, bool keepLyrics) override;
    void FastForwardAudio() override;
    void RewindAudio() override;
    int PlayerState(int slot) override;
    void PlayerPlay(int slot) override;
    void PlayerPause(int slot) override;
    void PlayerAnalyzeWave(int deck) override;
    void PlayerClose(int slot) override;
    int DetectMidiLyricsKind(const std::string& path) override;
    void VideoPause(int slot) override;
    void VideoResume(int slot) override;
    void VideoForward() override;
    void VideoRewind() override;
    // Both views, the main window's and the karaoke monitor's.
    void StopVideoGraphs() override;
    void RunVideoGraphs() override;
    int GetVideoGraphState() override;

private:
    App& app_;
};

// Makes the running order reach the real engines: installs AppPlaybackPeers
// as its peers.
void InstallAppPlaybackPeers(App& app);

}  // namespace zv
