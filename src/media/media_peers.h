#pragma once
// What the audio song code needs of its neighbours (sequencer, song model,
// lyric display, CD+G, main window, options dialog helpers). Each call has
// a do-nothing default, which is the behaviour while the neighbour is not
// there; the application installs an adapter over the real subsystems and
// tests install a recorder.

#include <cstdint>
#include <functional>
#include <string>

namespace zv {

class IMediaPeers {
public:
    virtual ~IMediaPeers() = default;

    // Core services.
    virtual void ShowWaitWindow(const std::string& title, const std::string& text, bool hide) {
        (void)title, (void)text, (void)hide;
    }
    // Sequencer.
    // Runs `fn` holding the playback mutex with TickLock set (restored after).
    virtual void WithPlaybackLock(const std::function<void()>& fn) { fn(); }
    // Inside WithPlaybackLock only.
    virtual void SeekToTickLocked(int32_t target, bool skipOtherControllers) {
        (void)target, (void)skipOtherControllers;
    }
    virtual void SetTickFactor(double factor) { (void)factor; }
    // Song model and lyric display.
    virtual void ResetAudioLyrics(int64_t positionMs) { (void)positionMs; }
    virtual void RefreshCurrentLyricRow() {}
    virtual void ResetChordCursor() {}
    // CD+G.
    virtual void SeekCdg() {}
    // Main window.
    virtual void ResetEqualizerSliders() {}
    virtual void HideDigitalPiano() {}

    // --- Audio songs: load and start --------------------------------------
    struct SongInfo {
        int64_t id = 0;        // database song, 0 for a file
        std::string type;      // "MP3", "WAV", "CDG", "AGV", ...
        std::string title;
    };
    virtual SongInfo CurrentSong() { return {}; }
    virtual void SetCurrentSongFile(const std::string& path) { (void)path; }
    virtual void StopSong() {}
    // Reads the song's stored settings (second track, tempo, key, vocal
    // remover) into the media state for `deck`.
    virtual void LoadMediaSongParameters(int deck) { (void)deck; }
    virtual bool VideoBackgroundActive() { return false; }
    // Inside WithPlaybackLock: beat state reset, and the event table erased
    // unless a MIDI second track is kept.
    virtual void ResetSequencerForAudioLocked(bool clearEvents) { (void)clearEvents; }
    virtual void RestoreEqSliders() {}
    virtual void ShowAudioSongLabels() {}
    // Loads a MIDI file as the second track without starting it.
    virtual bool LoadMidiSecondTrack(const std::string& path) { (void)path; return false; }
    virtual void StartClock() {}
    // The start locator's position, 0 when none.
    virtual int64_t StartLocatorMs() { return 0; }
    virtual bool SyncTypingActive() { return false; }
    // Waits the rest of the start delay, counting down in the status label;
    // false when the performer pressed Esc.
    virtual bool WaitStartDelay(int64_t remainingMs) { (void)remainingMs; return true; }
    virtual int64_t NowMs() { return 0; }
    virtual void OpenCdg(const std::string& cdgPath) { (void)cdgPath; }
    virtual void ClearLyrics() {}
    virtual void LoadAudioLyrics(const std::string& path) { (void)path; }
    // The reading desk (main window and karaoke monitor) shows a TXT or RTF sheet.
    virtual void LoadReadingDeskText(const std::string& path) { (void)path; }
    virtual void MarkSongPlayed() {}
    // The main window's side of a start: the logo makes room, the CD+G
    // picture shows when there is one, the song's background picture, the
    // lyric rows to redraw, the song list out of the way.
    virtual void ShowPlayDisplay(bool cdg) { (void)cdg; }
    virtual void AppendSiaeLogEntry() {}
};

}  // namespace zv
