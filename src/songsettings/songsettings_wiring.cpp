/*
 * Fills callback slots held by the song, media, playback, shell, sequencer and core parts with
 * lambdas that run the per-song settings functions or read the state in app.songset. Nothing is
 * loaded here; the work happens when those parts call their slots.
 */
#include "songsettings/songsettings_wiring.h"

#include "core/app.h"
#include "core/core_state.h"
#include "media/media_state.h"
#include "playback/playback_state.h"
#include "sequencer/sequencer_state.h"
#include "shell/shell_state.h"
#include "song/song_hooks.h"
#include "song/song_model.h"
#include "songsettings/channel_defaults.h"
#include "songsettings/song_settings.h"
#include "songsettings/songsettings_state.h"

namespace zv::songset {

// The lambdas in the slots keep a reference to app, so it must outlive them and stay at one
// address. Run this once: the assignments would merely be replaced, but the two list entries at
// the end would be added twice.
void InstallSongSettings(App& app) {
    app.song.hooks.load->LoadMidiSongParameters = [&app] { LoadMidiSongParameters(app); };
    app.media.hooks.LoadMediaSongParameters = [&app] { LoadMediaSongParameters(app); };
    app.media.hooks.RestoreEqSliders = [&app] { RestoreEqSliders(app); };
    app.media.hooks.SongAuthor = [&app] { return app.songset.SongAuthor; };
    app.media.hooks.SongInterpreter = [&app] { return app.songset.SongInterpreter; };
    auto& play = app.play.settings;
    play.ShowNextSongInfo = [&app] { ShowNextSongInfo(app); };
    play.NextSongInterpreter = [&app] { return app.songset.NextSongInterpreter; };
    play.NextSongAuthor = [&app] { return app.songset.NextSongAuthor; };
    play.SongMediaIsVideo = [&app] { return app.songset.SongMediaIsVideo; };
    play.LoadMediaSongParameters = [&app] { LoadMediaSongParameters(app); };
    play.SongAuthor = [&app] { return app.songset.SongAuthor; };
    play.SongInterpreter = [&app] { return app.songset.SongInterpreter; };
    // The view is fetched at call time, so one installed after this wiring is still found; before
    // that the pointer is null.
    app.shell.hooks.ResetChannelParameters = [&app] { ResetChannelParameters(app, app.songset.view.get()); };
    app.seq.hooks.ApplyDrumEditMap = [&app] { ApplyDrumEditMap(app); };
    app.core.hooks.startup.drumNoteNames.push_back({"BuildDrumNoteNames", [](App& a) { BuildDrumNoteNames(a); }});
    // The first display-option step: the channels, with the window's controls.
    auto& steps = app.core.hooks.displayOptionSteps;
    // Goes in at the front, ahead of the steps already registered.
    steps.insert(steps.begin(), {"ResetChannelParameters", [](App& a) { ResetChannelParameters(a, a.songset.view.get()); }});
}

}  // namespace zv::songset
