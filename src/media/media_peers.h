#pragma once
// What the audio and video song code reaches above its own layer. The
// sequencer, the song model, CD+G and the core services are called
// directly; the running order's reading desk is a hook the wiring installs
// (playback/app_media_hooks.h), and the main window's labels and the
// program's wait window are a window interface the main window implements
// (playback/ui/mainw_media_window.h).

#include "core/hook_check.h"

#include <functional>
#include <string>

namespace zv {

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

    void Check(HookCheck& c) const {
        c("MediaHooks.LoadReadingDeskText", LoadReadingDeskText);
        c("MediaHooks.LoadMediaSongParameters", LoadMediaSongParameters);
        c("MediaHooks.RestoreEqSliders", RestoreEqSliders);
        c("MediaHooks.SongAuthor", SongAuthor);
        c("MediaHooks.SongInterpreter", SongInterpreter);
        c("MediaHooks.ResetEqualizerSliders", ResetEqualizerSliders);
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
