#pragma once
// The running order's state: what is loaded, what follows, and the flags the
// loaders, the reservation, the transport, the fades and the audio player's
// events agree through instead of calling each other.
//
// The flags the sequencer tick reads or sets on its own thread (IsMixing,
// IsPaused, JustStopped, IsMidiGroove, LoopAllowed, SongLoadTick in
// app.seq.peers, SongEnded in app.seq) and what the audio song loader writes
// (SongKind, CurrentDeck, IsAudioGroove, PreloadedNextAudio, AudioOpening in
// app.media) are kept by those states alone; the running order reads them
// there.

#include "core/hook_check.h"
#include "media/song_kind.h"
#include "playback/mp3_export.h"
#include "playback/playback_window.h"
#include "playback/reading_desk.h"
#include "playback/song_entry.h"
#include "playback/song_type_labels.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace zv {

// The pairing of a running crossfade.
enum : int { kMixMidiMidi = 1, kMixMidiAudio = 2, kMixAudioAudio = 3, kMixAudioMidi = 4 };

// The loader a type code dispatches to.
enum class Loader { None, Song, Audio, Video, Text, Picture, Youtube };

// One row of the one table shared by the kind rule and the dispatch.
struct TypeCodeRow {
    const char* code;
    int kind;
    Loader loader;
};
// The row of a type code, compared in upper case; nullptr for an unknown or
// blank code.
const TypeCodeRow* FindTypeCode(const std::string& code);
// The kind of a type code, or `unchanged` when the code is unknown.
int KindOfTypeCode(const std::string& code, int unchanged);
// The type code of a path: its last three characters, upper-cased.
std::string TypeCodeOfPath(const std::string& path);

struct PlaybackState {
    PlaybackState();
    PlaybackState(const PlaybackState&) = delete;
    PlaybackState& operator=(const PlaybackState&) = delete;

    int NextSongKind = kKindNone;
    int MixMode = 0;
    bool ListStopsAfterSong = false;
    bool MelodyWasMuted = false;
    bool LoadingNextSong = false;
    SongEntry CurrentSong;
    SongEntry NextSong;
    SongEntry ExplorerSong;
    std::array<double, 2> DeckBpm{};
    std::array<int, 2> DeckWaveformPercent{};
    std::array<bool, 2> DeckNeedsRefresh{};
    int BatchRenderPercent = 0;
    bool BatchRenderBusy = false;
    bool InRenderFinished = false;
    bool ExportToMp3 = false;
    std::string ExportTargetFile;
    std::string ExportSourceFile;

    // "STOP" is reserved: nothing follows whatever NextSong still holds.
    // Starts set, as the next-song caption starts at "STOP".
    bool NextIsStop = true;
    bool NothingFollows() const { return NextIsStop || NextSong.File.size() <= 3; }
    // The caption of labelTitleNext, drawn from state.
    std::string NextTitleCaption() const { return NothingFollows() ? std::string("STOP") : NextSong.Title; }

    // Why the last render of a batch failed ("" when it did not); the batch
    // reports it.
    std::string BatchRenderError;
    // The MP3 encodings of exports (the engine's unless a test installs a fake).
    Mp3JobFactory MakeMp3Job;

    // What the loaded and the next song's title labels and type badges show.
    SongTypeLabels Labels;

    // Per deck: its play began while JustStopped was already set, so its end is
    // not a leftover of the Stop.
    std::array<bool, 2> DeckPlayBeganAfterStop{};

    // A LoadNextInList that arrived while TickLock was set, to run once when
    // it clears (at most one waits).
    bool LoadNextDeferred = false;

    // The per-song settings store, above the running order: the reserved
    // song's stored details, its names for the next-song labels, and
    // whether the song on stage has a background video (fades refuse then).
    struct SettingsCalls {
        std::function<void()> ShowNextSongInfo;
        std::function<std::string()> NextSongInterpreter;
        std::function<std::string()> NextSongAuthor;
        std::function<bool()> SongMediaIsVideo;
        // A text sheet's (or YouTube item's) stored settings, and the loaded
        // song's author and artist as its row gave them.
        std::function<void()> LoadMediaSongParameters;
        std::function<std::string()> SongAuthor;
        std::function<std::string()> SongInterpreter;
        void Check(HookCheck& c) const {
            c("PlaybackState.settings.LoadMediaSongParameters", LoadMediaSongParameters);
            c("PlaybackState.settings.SongAuthor", SongAuthor);
            c("PlaybackState.settings.SongInterpreter", SongInterpreter);
            c("PlaybackState.settings.ShowNextSongInfo", ShowNextSongInfo);
            c("PlaybackState.settings.NextSongInterpreter", NextSongInterpreter);
            c("PlaybackState.settings.NextSongAuthor", NextSongAuthor);
            c("PlaybackState.settings.SongMediaIsVideo", SongMediaIsVideo);
        }
    };
    SettingsCalls settings;

    // True while the import window is open for the loaded song (the main
    // window's import button sets it and clears it when the window closes).
    bool ExternalImportPending = false;
    // The library import, above the running order: the loaded song's file
    // (or YouTube item) imported through the import window, modal; returns
    // when that window has closed.
    struct ImportCalls {
        std::function<void(const std::string& path)> ImportOneFile;
        void Check(HookCheck& c) const { c("PlaybackState.import.ImportOneFile", ImportOneFile); }
    };
    ImportCalls import;

    // The random pick: a uniform number in [0, 1). Seeded once from the clock;
    // tests install a fixed sequence.
    std::function<double()> NextUniform;

    // The reading desks: the main window's and the karaoke monitor's twin
    // (none until their windows install them).
    std::shared_ptr<IReadingDesk> MainDesk;
    std::shared_ptr<IReadingDesk> MonitorDesk;

    // The main window's side (none until the window installs it: the running
    // order then reads an empty grid and draws nothing).
    std::shared_ptr<IPlaybackWindow> window;
};

}  // namespace zv
