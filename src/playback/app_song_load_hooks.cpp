/*
 * Fills the hooks through which a MIDI song load reaches the running order, the media state and
 * the display. The closures look their values up when they are called, not when they are
 * installed, so they see the state of the load in progress. Several write flags that other
 * playback code reads, such as IsMidiGroove and SongKind, which Mix_now tests.
 */
#include "playback/app_song_load_hooks.h"

#include "core/app.h"
#include "core/core_state.h"
#include "editor/locators.h"
#include "karaoke/display_tick.h"
#include "media/media_state.h"
#include "playback/mix_state.h"
#include "playback/playback_state.h"
#include "playback/playback_window.h"
#include "playback/running_order.h"
#include "songlists/songlists_state.h"
#include "playback/transport.h"
#include "sequencer/sequencer.h"
#include "sequencer/sequencer_state.h"
#include "song/song_hooks.h"
#include "song/song_model.h"
#include "songlists/songlists_state.h"

#include <filesystem>

namespace zv {

void InstallSongLoadHooks(App& app) {
    // The hooks are assigned into an existing object, so app.song.hooks.load must be set before
    // this runs.
    SongLoadHooks& h = *app.song.hooks.load;
    PlaybackState& s = app.play;
    h.SetTimerLed = [&app](bool on) { SetTimerLedEnabled(app, on); };
    h.UpdateListStopsAfterSong = [&app] { NoteSongFileFound(app); };
    h.CurrentSongList = [&app] { return app.lists.CurrentSongList; };
    h.SongListMelody = [&app] {
        // The index is checked before the lookup, so -1 or an index past the last list gives
        // false.
        const int list = app.lists.CurrentSongList;
        return list >= 0 && list < kSongListCount && app.lists.SongListMelody[static_cast<size_t>(list)];
    };
    // Reads and clears in one step: a second call gives false until the flag is set again.
    h.TakeMelodyWasMuted = [&s] {
        const bool was = s.MelodyWasMuted;
        s.MelodyWasMuted = false;
        return was;
    };
    h.ClearPlaybackFlags = [&app] {
        app.seq.peers.IsMidiGroove = false;
        app.media.IsAudioGroove = false;
        app.seq.peers.IsPaused = false;
    };
    h.IsMixing = [&app] { return static_cast<bool>(app.seq.peers.IsMixing); };
    h.StopSong = [&app] { StopPlayback(app); };
    // A MIDI-to-MIDI crossfade ends with the incoming song's load.
    h.MixingTimerOffForMixMode1 = [&app] {
        MixState& mix = app.mix;
        // An audio-to-MIDI mix loads its MIDI song at the start, so the timer is left alone in
        // every mode but 1.
        if (app.play.MixMode != 1 || !mix.MixingTimer) return;
        if (auto* t = app.core.services.timers.get()) t->Stop(mix.MixingTimer);
        mix.MixingTimer = 0;
    };
    h.SetCdgPresent = [&app](bool present) { app.seq.peers.CdgPresent = present; };
    h.SetSongKindMidi = [&app] { app.media.SongKind = kKindMidi; };
    h.SetSongKindNone = [&app] { app.media.SongKind = kKindNone; };
    h.CurrentSongType = [&s] { return s.CurrentSong.Type; };
    // Mix_now clears LoopAllowed to let a groove run out, so it is set again with each new groove.
    h.SetMidiGroove = [&app] {
        app.seq.peers.IsMidiGroove = true;
        app.seq.peers.LoopAllowed = true;
    };
    // A database song shows its title; a plain file its name without the
    // extension, and becomes the current song's file.
    h.ShowSongTitle = [&app](const std::string& path) {
        SongEntry& song = app.play.CurrentSong;
        std::string title = song.Title;
        if (song.ID == 0) {
            const std::string name = std::filesystem::path(path).filename().string();
            // Cuts the last four characters: "abc.mid" gives "abc", and a name of four characters
            // or fewer gives an empty title.
            title = name.size() > 4 ? name.substr(0, name.size() - 4) : std::string();
            song.File = path;
        }
        // The song's file is already stored by now, so a missing window costs only the captions.
        IPlaybackWindow* w = app.play.window.get();
        if (!w) return;
        w->SetTitleCaption(title);
        // The song row shows it as an audio song's does.
        w->SetCurrentCaption(title + " - " + w->InterpreterCaption());
    };
    h.ShowLocatorButtons = [&app] { ShowAllLocatorButtons(app); };
    // Autostart: also how an audio-to-MIDI crossfade starts its incoming song.
    h.StartPlayback = [&app] { PlaySong(app); };
}

}  // namespace zv
