#pragma once
// The application object: it owns one instance of every subsystem's state.
// Production code reaches state through the one App made in main(); every
// test builds its own fresh App. There are no other mutable globals.
//
// The states are only named here: they are made by the composition root
// (app/app_states.cpp, which defines App's constructor and destructor), so
// the core depends on no subsystem above it and a change to one state's
// header rebuilds only the files that use that state: a file that reads
// `app.seq` includes "sequencer/sequencer_state.h" itself.

#include <memory>

namespace zv {

struct CoreState;
struct SongModel;
struct SequencerState;
struct MediaState;
struct VideoState;
struct PlaybackState;
struct TransportControlsState;
struct KaraokeState;
struct MixState;
struct ShellState;
struct SongListsState;
struct DatabaseState;
struct SongSettingsState;
struct MixerState;
struct ImportState;

struct App {
    // Makes every state (app/app_states.cpp).
    App();
    ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

private:
    // Holds every state by value, in the order below; built before the
    // references that name its parts.
    struct States;
    std::unique_ptr<States> states_;

public:
    CoreState& core;                  // settings model, language table, hook lists, services
    SongModel& song;                  // event table, tempo map, lyrics, chords
    SequencerState& seq;              // channel tables, playback position, outputs
    MediaState& media;                // audio player slots, effects, second track
    VideoState& video;                // CD+G graphics, video songs, background videos
    PlaybackState& play;              // running order and transport
    TransportControlsState& controls; // tempo and key buttons, position slider, locator buttons
    KaraokeState& kar;                // lyric display: main window, display tick, monitor
    MixState& mix;                    // crossfade, fade-out and their presets
    ShellState& shell;                // the main window's flags, the view flags, the shell's hooks
    SongListsState& lists;            // the song grid's contents, the list shown, the quick list
    DatabaseState& db;                // the song library: its connections, busy state, replaced-file hooks
    SongSettingsState& songset;       // the per-song settings store: the song's row values, drum edits
    MixerState& mixer;                // equaliser bands, gain, the next song's melody button
    ImportState& imp;                 // the library import: the run in progress, the import flags
};

}  // namespace zv
