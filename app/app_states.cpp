// The composition root of the states: the one place that makes every
// subsystem's state and hands each to App's reference members. It sits with
// the wiring, above every layer, so the core names the states without
// depending on their subsystems, and a change to one state's header rebuilds
// only this file and the files that use that state. main(), the end-to-end
// harness and every test build their App through this constructor.

#include "core/app.h"

#include "core/core_state.h"
#include "database/database_state.h"
#include "karaoke/karaoke_state.h"
#include "library/import/import_state.h"
#include "media/media_state.h"
#include "media/video/video_state.h"
#include "mixer/mixer_state.h"
#include "playback/mix_state.h"
#include "playback/playback_state.h"
#include "playback/tempo_key_state.h"
#include "sequencer/sequencer_state.h"
#include "shell/shell_state.h"
#include "song/song_model.h"
#include "songlists/songlists_state.h"
#include "songsettings/songsettings_state.h"

namespace zv {

// Built and torn down in this order (the last first), as plain members would be.
struct App::States {
    CoreState core;
    SongModel song;
    SequencerState seq;
    MediaState media;
    VideoState video;
    PlaybackState play;
    TransportControlsState controls;
    KaraokeState kar;
    MixState mix;
    ShellState shell;
    SongListsState lists;
    DatabaseState db;
    SongSettingsState songset;
    MixerState mixer;
    // Last, so a run still going is stopped before the library closes.
    ImportState imp;
};

App::App()
    : states_(std::make_unique<States>()),
      core(states_->core),
      song(states_->song),
      seq(states_->seq),
      media(states_->media),
      video(states_->video),
      play(states_->play),
      controls(states_->controls),
      kar(states_->kar),
      mix(states_->mix),
      shell(states_->shell),
      lists(states_->lists),
      db(states_->db),
      songset(states_->songset),
      mixer(states_->mixer),
      imp(states_->imp) {}

App::~App() = default;

}  // namespace zv
