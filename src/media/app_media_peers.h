#pragma once
// The audio song code's neighbours in the running program: the sequencer,
// the song model and lyric engine, CD+G and the core services. Calls whose
// subsystem is not there yet (per-song settings, chord bar, video
// background, reading desk, the main window's labels and sliders, the
// played-songs log) keep the interface's do-nothing default.

#include "media/media_peers.h"

namespace zv {

struct App;

class AppMediaPeers : public IMediaPeers {
public:
    explicit AppMediaPeers(App& app) : app_(app) {}

    void WithPlaybackLock(const std::function<void()>& fn) override;
    void SeekToTickLocked(int32_t target, bool skipOtherControllers) override;
    void SetTickFactor(double factor) override;
    void ResetAudioLyrics(int64_t positionMs) override;
    void SeekCdg() override;

    SongInfo CurrentSong() override;
    void SetCurrentSongFile(const std::string& path) override;
    void StopSong() override;
    void ResetSequencerForAudioLocked(bool clearEvents) override;
    bool LoadMidiSecondTrack(const std::string& path) override;
    void StartClock() override;
    int64_t StartLocatorMs() override;
    bool WaitStartDelay(int64_t remainingMs) override;
    int64_t NowMs() override;
    void OpenCdg(const std::string& cdgPath) override;
    void ClearLyrics() override;
    void LoadAudioLyrics(const std::string& path) override;
    void MarkSongPlayed() override;
    void ShowPlayDisplay(bool cdg) override;

private:
    App& app_;
};

}  // namespace zv
