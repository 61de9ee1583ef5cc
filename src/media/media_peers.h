#pragma once
// What the audio and video song code reaches above its own layer. The
// sequencer, the song model, CD+G and the core services are called
// directly; the running order's reading desk, current song and player-event
// handlers are hooks the wiring installs (playback/app_media_hooks.h), and
// the main window's labels and the
// program's wait window are a window interface the main window implements
// (playback/ui/mainw_media_window.h).

#include "core/hook_check.h"

#include <functional>
#include <string>

namespace zv {

namespace platform {
struct AudioEvent;
}
struct SongEntry;

struct MediaHooks {
    // The reading desks (main window and karaoke monitor) show a TXT or RTF
    // sheet: the lyric sheet attached to an audio song.
    std::function<void(const std::string& path)> LoadReadingDeskText;
    // The song's stored settings (key, tempo, volume, equaliser, vocal
    // remover, gain, effects, second track) for CurrentDeck, and the
    // stored equaliser on the sliders and the players.
    std::function<void()> LoadMediaSongParameters;
    std::function<void()> RestoreEqSliders;
    // The loaded song's author and artist as its library row gave them.
    std::function<std::string()> SongAuthor;
    std::function<std::string()> SongInterpreter;
    // The equaliser's set-up: the mixer's three band faders back to 0
    // (positions only: the bands are set already).
    std::function<void()> ResetEqualizerSliders;
    // The running order's current song: the audio and video loads show its
    // title and type, a plain file's load completes it with its path, and a
    // start marks its ID played (absent: every song plays as a plain file
    // and nothing is marked).
    std::function<SongEntry&()> CurrentSong;
    // Each event of the audio player component, on the UI thread: the
    // running order's handlers (ends of songs, levels, loads, cue points).
    std::function<void(const platform::AudioEvent&)> PlayerEvent;

    void Check(HookCheck& c) const {
        c("MediaHooks.LoadReadingDeskText", LoadReadingDeskText);
        c("MediaHooks.LoadMediaSongParameters", LoadMediaSongParameters);
        c("MediaHooks.RestoreEqSliders", RestoreEqSliders);
        c("MediaHooks.SongAuthor", SongAuthor);
        c("MediaHooks.SongInterpreter", SongInterpreter);
        c("MediaHooks.ResetEqualizerSliders", ResetEqualizerSliders);
        c("MediaHooks.CurrentSong", CurrentSong);
        c("MediaHooks.PlayerEvent", PlayerEvent);
    }
};

class IMediaWindow {
public:
    virtual ~IMediaWindow() = default;
    // The loaded audio song's labels from MediaState's LabelTotal (TotMillsc),
    // LabelTempo (LbLtempo2) and LabelTitle (LabelTitle, and LabelCurrent with
    // the interpreter); LblTempo reads "N/D".
    virtual void ShowAudioSongLabels() = 0;
    // The program's wait window: shown with both texts, or closed with `hide`.
    virtual void ShowWaitWindow(const std::string& title, const std::string& text, bool hide) = 0;
};

}  // namespace zv
