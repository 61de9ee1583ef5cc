#pragma once
// The application object: it owns one instance of every subsystem's state.
// Production code reaches state through the one App made in main(); every
// test builds its own fresh App. There are no other mutable globals.

#include "core/core_state.h"
#include "song/song_model.h"
#include "sequencer/sequencer_state.h"
#include "media/media_state.h"
#include "media/video/video_state.h"
#include "playback/playback_state.h"
#include "playback/mix_state.h"
#include "playback/tempo_key_state.h"
#include "karaoke/karaoke_state.h"
#include "shell/shell_state.h"
#include "songlists/songlists_state.h"

namespace zv {

struct App {
    CoreState core;          // settings model, language table, hook lists, services
    SongModel song;          // event table, tempo map, lyrics, chords
    SequencerState seq;      // channel tables, playback position, outputs
    MediaState media;        // audio player slots, effects, second track
    VideoState video;        // CD+G graphics, video songs, background videos
    PlaybackState play;            // running order and transport
    TransportControlsState controls;  // tempo and key buttons, position slider, locator buttons
    KaraokeState kar;        // lyric display: main window, display tick, monitor
    MixState mix;                  // crossfade, fade-out and their presets
    ShellState shell;        // the main window's flags, the view flags, the shell's hooks
    SongListsState lists;    // the song grid's contents, the list shown, the quick list

    App() = default;
    App(const App&) = delete;
    App& operator=(const App&) = delete;
};

}  // namespace zv
