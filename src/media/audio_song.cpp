#include "media/audio_song.h"

#include "core/app.h"
#include "core/helpers.h"
#include "core/rounding.h"
#include "media/audio_controls.h"
#include "media/cdg/cdg.h"
#include "platform/audio/audio_decoder.h"
#include "platform/paths.h"
#include "sequencer/sequencer.h"
#include "song/lyric_engine.h"
#include "song/song_load.h"
#include "sequencer/song_bridge.h"
#include "core/core_state.h"
#include "media/media_state.h"
#include "song/song_entry.h"
#include "sequencer/sequencer_state.h"
#include "shell/shell_state.h"
#include "song/song_model.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <utility>

namespace zv {

namespace {

using platform::kSlotSecondTrack;

std::string Upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// The ".cdg" beside a song, found whatever its case.
std::string CdgBeside(const std::string& path) {
    if (path.size() < 3) return {};
    std::string cdg = path.substr(0, path.size() - 3) + "cdg";
    if (auto found = platform::FindSiblingNoCase(cdg)) return found->string();
    return {};
}

bool Exists(const std::string& path) {
    std::error_code ec;
    return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

int64_t NowMs(const App& app) { return app.core.services.clock ? app.core.services.clock->NowMs() : 0; }

// The sequencer's beat state of a MIDI song, reset for an audio song; the
// event table goes too unless a MIDI second track keeps it.
void ResetSequencerForAudio(App& app, bool clearEvents) {
    TickLockGuard guard(app.seq);
    SequencerState& s = app.seq;
    app.song.TicksPerMsFile = 0;
    s.BarCounter = 0;
    s.BeatInBar = 0;
    s.TickFactor.store(1.0);
    s.NextBeatTick = 0.0;
    s.TicksPerBeat = 0.0;
    if (clearEvents) ClearSongEvents(app.song);
}

// Waits the rest of the start delay, counting down in the status label;
// false when the performer pressed Esc. Painting goes on, user input waits.
bool WaitStartDelay(App& app, int64_t remainingMs) {
    Services& sv = app.core.services;
    // Without a clock and a wait there is nothing to count down with.
    if (!sv.clock || !sv.wait) return true;
    const int64_t end = sv.clock->NowMs() + remainingMs;
    const std::string& label = Ui(app.core.lang, 8);
    for (int64_t left = remainingMs; left > 0; left = end - sv.clock->NowMs()) {
        ShowStatus(sv, label + "  - " + std::to_string(left));
        if (sv.wait->Wait(static_cast<int>(std::min<int64_t>(left, 50)), true)) return false;
    }
    return true;
}

// The same window steps a MIDI song's start takes through the sequencer:
// the logo makes room, the CD+G picture shows when there is one, the
// song's background picture, the lyric rows to redraw, the song list out of
// the way.
void ShowPlayDisplay(App& app, bool cdg) {
    for (int row = 0; row < 4; ++row) SetKarRowDirty(app.song.lyric, row, true);
    SequencerWindow* w = app.seq.window.get();
    if (!w) return;
    w->HideLogo();
    if (cdg) w->ShowCdgPicture();
    w->ShowBackgroundPicture();
    w->HideSongListFrame();
}

// Loads a MIDI file as the second track without starting it; false when it
// holds no events.
bool LoadMidiSecondTrack(App& app, const std::string& path) {
    LoadSong(app, path, /*loadOnly=*/true, /*secondTrack=*/true);
    if (app.song.EvCount <= 0) return false;
    app.seq.MidiMasterVolume = app.media.SecondMidiVolume;
    SendChannelVolumes(app);
    return true;
}

}  // namespace

int64_t StartLocatorMs(const App& app) {
    const int n = app.song.StartLocator;
    if (n <= 0 || n >= static_cast<int>(app.song.SongLocators.size())) return 0;
    return app.song.SongLocators[static_cast<size_t>(n)].Position.load();
}

void MarkSongPlayed(App& app) {
    // ID 0 (a file from outside the library) is never marked.
    if (!app.media.hooks.CurrentSong) return;
    if (const std::int64_t id = app.media.hooks.CurrentSong().ID; id != 0) app.seq.SongPlayed.insert(id);
}

void ClearSongLyrics(App& app) {
    ClearLyrics(app.song);
    app.song.lyric.SyncLoaded = 0;
    ClearMelody(app.song);
}

void ResetAudioLyricsAt(App& app, int64_t positionMs) {
    ResetAudioLyrics(app, static_cast<int32_t>(std::clamp<int64_t>(positionMs, 0, INT32_MAX)));
}

std::string TempoLabel(double factor) {
    if (factor == 1.0) return "-";
    return std::to_string(roundHalfEvenTo<int64_t>(factor * 100.0)) + "%";
}

void LoadAudio(App& app, const std::string& path) {
    auto& m = app.media;
    auto& o = app.core.opt;
    auto* amp = m.Amp3dj.get();
    if (!amp) return;

    // 1. Refuse what cannot play before anything changes: the playing song
    // plays on.
    const bool stream = Upper(path.substr(0, 4)) == "HTTP";
    if (stream) {
        if (!platform::IsAllowedStreamUrl(path)) {
            ShowStatus(app.core.services, NotSupportedText(app, path));
            return;
        }
    } else {
        if (!Exists(path)) {
            ShowStatus(app.core.services, FileNotFoundText(app, path));
            return;
        }
        if (platform::ProbeMediaLength(path) < 0) {
            ShowStatus(app.core.services, NotSupportedText(app, path));
            return;
        }
    }
    m.IsHttpStream = stream;

    // 3-5.
    m.AudioStartMs = 0;
    m.AudioFilePath = path;
    m.IsAudioGroove = false;
    app.seq.peers.SongLoadTick = NowMs(app);
    if (!app.seq.peers.IsMixing.load()) StopSong(app);
    app.seq.peers.CdgPresent = !stream && !CdgBeside(path).empty();
    m.IsWavSong = path.size() >= 3 && Upper(path.substr(path.size() - 3)) == "WAV";

    // 6. The next song always goes to the deck that is not playing; the
    // song's stored settings are read for that deck.
    m.CurrentDeck = m.CurrentDeck == 0 ? 1 : 0;
    if (m.hooks.LoadMediaSongParameters) m.hooks.LoadMediaSongParameters();
    if (app.shell.view.VideoBackgroundActive) {
        m.CurrentDeck = 1;
        ApplyAudioPitch(app);
    }
    const int deck = m.CurrentDeck;

    // 7. The idle deck is reused only when it holds exactly this file,
    // loaded without error.
    int rc = platform::kLoadOk;
    if (stream) {
        rc = amp->LoadStream(deck, path);
    } else if (!(m.PreloadedNextAudio && m.PreloadedPath == path)) {
        rc = o.AudioFastLoad ? amp->LoadFast(deck, path) : amp->Load(deck, path);
    }
    if (rc != platform::kLoadOk) m.PendingNotices.push_back(NotSupportedText(app, path));

    // 8. Second track.
    if (app.seq.peers.SecondTrackIsAudio) {
        if (!LoadSecondTrackAudio(app, 0)) {
            app.seq.peers.SecondTrackIsAudio = false;
            m.PendingNotices.push_back(FileNotFoundText(app, m.SecondTrackPath));
        }
    } else if (app.seq.peers.SecondTrackIsMidi.load()) {
        if (!LoadSecondTrackMidi(app)) {
            app.seq.peers.SecondTrackIsMidi = false;
            m.PendingNotices.push_back(FileNotFoundText(app, m.SecondTrackPath));
        }
    }

    // 9. While mixing, the crossfade owns the volumes and the sequencer.
    if (!app.seq.peers.IsMixing.load()) {
        SetPlayerVolume(app, deck, std::clamp(o.AudioVol, 0, 100));
        ResetSequencerForAudio(app, !app.seq.peers.SecondTrackIsMidi.load());
    }
    // 10, 11.
    m.PreloadedNextAudio = false;
    m.PreloadedPath.clear();
    if (m.SafeMode) m.SafeModeBaseRate = amp->GetRate(deck);
    SetAudioTempo(app, m.AudioTempoFactor);
    SetVocalRemover(app, deck, m.VocalRemoverLevel);
    if (!app.core.derived.lockFiles.LockEq && m.hooks.RestoreEqSliders) m.hooks.RestoreEqSliders();

    // 12-14. Labels.
    m.LabelTotal = amp->LengthText(deck);
    m.LabelTempo = TempoLabel(m.AudioTempoFactor);
    m.AudioLengthMs = amp->GetLength(deck);
    SongEntry* song = m.hooks.CurrentSong ? &m.hooks.CurrentSong() : nullptr;
    if (song && song->ID != 0) {
        m.LabelTitle = song->Title;
    } else {
        std::string name = std::filesystem::path(path).filename().string();
        m.LabelTitle = name.size() > 4 ? name.substr(0, name.size() - 4) : std::string();
        if (song) song->File = path;
    }
    m.SongKind = 2;
    m.IsAudioGroove = song && Upper(song->Type) == "AGV";
    if (m.window) m.window->ShowAudioSongLabels();

    // 15.
    if (o.Autostart == 1) PlayAudio(app);
}

void PlayAudio(App& app) {
    auto& m = app.media;
    auto& o = app.core.opt;
    auto* amp = m.Amp3dj.get();
    if (!amp) return;
    const int deck = m.CurrentDeck;

    // 2. Start position.
    if (int64_t cue = app.media.TakePreListenCue(m.AudioFilePath); cue != 0) {
        m.AudioStartMs = cue;
    } else {
        if (int64_t loc = StartLocatorMs(app); loc != 0) m.AudioStartMs = loc;
        if (o.AudioSilenceSkip && m.AudioStartMs == 0 && !m.IsAudioGroove) {
            int64_t start = 0, end = 0;
            amp->SkipSilence(deck, 800, 0, start, end);
            m.AudioStartMs = start;
        }
    }
    // 3.
    if (!app.shell.view.SyncTypingActive) SeekAudio(app, m.AudioStartMs, -1);
    // 4. Start delay, counted from the load.
    const int64_t loadTick = app.seq.peers.SongLoadTick.load();
    if (loadTick != 0 && o.StartDelayMs != 0) {
        int64_t remaining = loadTick + o.StartDelayMs - NowMs(app);
        if (remaining > 0 && !WaitStartDelay(app, remaining)) {
            StopSong(app);
            return;
        }
    }
    app.seq.peers.SongLoadTick = 0;
    // 5 (the chord cursor comes with the chord bar), 6.
    if (amp->GetState(deck) != platform::kStatePlaying) {
        if (m.IsAudioGroove)
            amp->PlayLoop(deck);
        else
            amp->Play(deck);
    }
    // 7.
    if (app.seq.peers.SecondTrackIsAudio) {
        if (amp->GetState(kSlotSecondTrack) != platform::kStatePlaying) amp->Play(kSlotSecondTrack);
    } else if (app.seq.peers.SecondTrackIsMidi.load() && !m.SecondTrackPending) {
        StartClock(app);
    }
    // 8, 10.
    MarkSongPlayed(app);
    m.CdgShown = 0;
    if (app.seq.peers.CdgPresent) {
        OpenCdg(app, CdgBeside(m.AudioFilePath));
        m.CdgShown = -1;
    }
    // 11-13.
    ClearSongLyrics(app);
    m.PlayLengthMs = amp->GetLength(deck);
    // During a crossfade with frame skipping the crossfade loads them once
    // it ends.
    if (!m.IsHttpStream && !(app.seq.peers.IsMixing.load() && o.Frameskip))
        LoadAudioLyrics(app, m.AudioFilePath);
    LoadLyricSheet(app);
    // 17, 18.
    ResetAudioLyricsAt(app, m.AudioStartMs);
    // 9, 10 (the pictures), 15, 17 (the rows), 19. The played-songs log
    // entry comes with the log.
    ShowPlayDisplay(app, app.seq.peers.CdgPresent);
}

void QueueSong(App& app, const std::string& path) {
    auto& m = app.media;
    auto* amp = m.Amp3dj.get();
    if (!amp || path.size() < 3 || app.shell.view.VideoBackgroundActive) return;
    const int other = 1 - m.CurrentDeck;
    int rc;
    if (app.core.opt.AudioFastLoad) {
        rc = amp->LoadFast(other, path);
    } else {
        m.AudioOpening = true;
        rc = app.core.opt.AsyncPreload ? amp->LoadAsync(other, path) : amp->Load(other, path);
        if (rc != platform::kLoadOk && app.core.opt.AsyncPreload) m.AudioOpening = false;
    }
    // Only a load that started lets LoadAudio skip its own.
    m.PreloadedNextAudio = rc == platform::kLoadOk;
    m.PreloadedPath = rc == platform::kLoadOk ? path : std::string();
}

bool LoadSecondTrackAudio(App& app, int keyMode, int songTranspose) {
    auto& m = app.media;
    auto* amp = m.Amp3dj.get();
    if (!amp) return false;
    amp->Close(kSlotSecondTrack);
    if (!Exists(m.SecondTrackPath)) return false;
    if (app.core.opt.AudioFastLoad)
        amp->LoadFast(kSlotSecondTrack, m.SecondTrackPath);
    else
        amp->Load(kSlotSecondTrack, m.SecondTrackPath);
    SetPlayerVolume(app, kSlotSecondTrack, m.SecondAudioVolume - 1);  // a stored 1 plays silent
    m.SecondTrackLengthMs = amp->GetLength(kSlotSecondTrack);
    if (keyMode == -1 || keyMode == 0) {
        int k = keyMode == -1 ? songTranspose : m.AudioTranspose;
        amp->SetPitch(kSlotSecondTrack, static_cast<float>(k + app.core.opt.AudioTuning / 100.0));
    }
    return true;
}

bool LoadSecondTrackMidi(App& app) {
    auto& m = app.media;
    if (!Exists(m.SecondTrackPath)) return false;
    // During a crossfade the running tick still reads the outgoing event
    // table: the track waits until the crossfade has stopped that song.
    if (app.seq.peers.IsMixing.load()) {
        m.SecondTrackPending = true;
        return true;
    }
    m.SecondTrackPending = false;
    return LoadMidiSecondTrack(app, m.SecondTrackPath);
}

void LoadPendingSecondTrackMidi(App& app) {
    auto& m = app.media;
    auto* amp = m.Amp3dj.get();
    if (!m.SecondTrackPending || !amp) return;
    m.SecondTrackPending = false;
    if (!app.seq.peers.SecondTrackIsMidi.load() || !LoadMidiSecondTrack(app, m.SecondTrackPath)) return;
    const int deck = m.CurrentDeck;
    {
        TickLockGuard guard(app.seq);
        SeekToTickLocked(app, static_cast<int32_t>(amp->GetPosition(deck)), false, /*fromTick=*/false);
    }
    if (amp->GetState(deck) == platform::kStatePlaying) StartClock(app);
}

void ShowPendingAudioNotices(App& app) {
    auto notices = std::move(app.media.PendingNotices);
    app.media.PendingNotices.clear();
    for (auto& n : notices) ShowStatus(app.core.services, n);
}

}  // namespace zv
