#pragma once
// The song loader's steps as the running order fills them.

#include "song/song_hooks.h"

#include <cstdint>
#include <string>

namespace zv {

struct App;

// The steps of a MIDI song load as the running program fills them: the
// song kind, the groove and pause flags, the stop of the playing song, the
// display tick, CD+G, the title, the start position, the channel set-up and
// the autostart. The other steps keep their defaults until their owners
// supply them.
class PlaybackSongLoadHooks : public SongLoadHooks {
public:
    explicit PlaybackSongLoadHooks(App& app) : app_(app) {}

    bool TakeMelodyWasMuted() override;
    void ClearPlaybackFlags() override;
    bool IsMixing() override;
    void StopSong() override;
    void SetSongKindMidi() override;
    void SetSongKindNone() override;
    std::string CurrentSongType() override;
    void SetMidiGroove() override;
    void SetTimerLed(bool on) override;
    void SetCdgPresent(bool present) override;
    void ShowSongTitle(const std::string& path) override;
    void SetStartTick(int32_t tick) override;
    void SetSongPos(double ms) override;
    void SendChannelSetup() override;
    void SendInitialControllers() override;
    void StartPlayback() override;

private:
    App& app_;
};

// Installs PlaybackSongLoadHooks as the song model's load hooks.
void InstallAppPlaybackPeers(App& app);

}  // namespace zv
