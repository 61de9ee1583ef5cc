#include "media/audio_song.h"

#include "core/app.h"
#include "core/helpers.h"
#include "core/rounding.h"
#include "media/audio_controls.h"
#include "platform/audio/audio_decoder.h"
#include "platform/paths.h"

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

}  // namespace

std::string TempoLabel(double factor) {
    if (factor == 1.0) return "-";
    return std::to_string(roundHalfEvenTo<int64_t>(factor * 100.0)) + "%";
}

void LoadAudio(App& app, const std::string& path) {
    auto& m = app.media;
    auto& o = app.core.opt;
    auto& peers = *m.peers;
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
    app.seq.peers.SongLoadTick = peers.NowMs();
    if (!app.seq.peers.IsMixing.load()) peers.StopSong();
    app.seq.peers.CdgPresent = !stream && !CdgBeside(path).empty();
    m.IsWavSong = path.size() >= 3 && Upper(path.substr(path.size() - 3)) == "WAV";

    // 6. The next song always goes to the deck that is not playing.
    m.CurrentDeck = m.CurrentDeck == 0 ? 1 : 0;
    peers.LoadMediaSongParameters(m.CurrentDeck);
    if (peers.VideoBackgroundActive()) {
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
        const bool clearEvents = !app.seq.peers.SecondTrackIsMidi.load();
        peers.WithPlaybackLock([&] { peers.ResetSequencerForAudioLocked(clearEvents); });
    }
    // 10, 11.
    m.PreloadedNextAudio = false;
    m.PreloadedPath.clear();
    if (m.SafeMode) m.SafeModeBaseRate = amp->GetRate(deck);
    SetAudioTempo(app, m.AudioTempoFactor);
    SetVocalRemover(app, deck, m.VocalRemoverLevel);
    peers.RestoreEqSliders();

    // 12-14. Labels.
    m.LabelTotal = amp->LengthText(deck);
    m.LabelTempo = TempoLabel(m.AudioTempoFactor);
    m.AudioLengthMs = amp->GetLength(deck);
    auto song = peers.CurrentSong();
    if (song.id != 0) {
        m.LabelTitle = song.title;
    } else {
        std::string name = std::filesystem::path(path).filename().string();
        m.LabelTitle = name.size() > 4 ? name.substr(0, name.size() - 4) : std::string();
        peers.SetCurrentSongFile(path);
    }
    m.SongKind = 2;
    m.IsAudioGroove = Upper(song.type) == "AGV";
    peers.ShowAudioSongLabels();

    // 15.
    if (o.Autostart == 1) PlayAudio(app);
}

void PlayAudio(App& app) {
    auto& m = app.media;
    auto& o = app.core.opt;
    auto& peers = *m.peers;
    auto* amp = m.Amp3dj.get();
    if (!amp) return;
    const int deck = m.CurrentDeck;

    // 2. Start position.
    if (int64_t cue = std::exchange(app.play.PreListenCueMs, 0); cue != 0) {
        m.AudioStartMs = cue;
    } else {
        if (int64_t loc = peers.StartLocatorMs(); loc != 0) m.AudioStartMs = loc;
        if (o.AudioSilenceSkip && m.AudioStartMs == 0 && !m.IsAudioGroove) {
            int64_t start = 0, end = 0;
            amp->SkipSilence(deck, 800, 0, start, end);
            m.AudioStartMs = start;
        }
    }
    // 3.
    if (!peers.SyncTypingActive()) SeekAudio(app, m.AudioStartMs, -1);
    // 4. Start delay, counted from the load.
    const int64_t loadTick = app.seq.peers.SongLoadTick.load();
    if (loadTick != 0 && o.StartDelayMs != 0) {
        int64_t remaining = loadTick + o.StartDelayMs - peers.NowMs();
        if (remaining > 0 && !peers.WaitStartDelay(remaining)) {
            peers.StopSong();
            return;
        }
    }
    app.seq.peers.SongLoadTick = 0;
    // 5, 6.
    peers.ResetChordCursor();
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
        peers.StartClock();
    }
    // 8, 10.
    peers.MarkSongPlayed();
    m.CdgShown = 0;
    if (app.seq.peers.CdgPresent) {
        peers.OpenCdg(CdgBeside(m.AudioFilePath));
        m.CdgShown = -1;
    }
    // 11-13.
    peers.ClearLyrics();
    m.PlayLengthMs = amp->GetLength(deck);
    // During a crossfade with frame skipping the crossfade loads them once
    // it ends.
    if (!m.IsHttpStream && !(app.seq.peers.IsMixing.load() && o.Frameskip))
        peers.LoadAudioLyrics(m.AudioFilePath);
    LoadLyricSheet(app);
    // 17, 18.
    peers.ResetAudioLyrics(m.AudioStartMs);
    // 9, 10 (the pictures), 15, 17 (the rows), 19.
    peers.ShowPlayDisplay(app.seq.peers.CdgPresent);
    if (!o.SiaeDoNotInsert) peers.AppendSiaeLogEntry();
}

void QueueSong(App& app, const std::string& path) {
    auto& m = app.media;
    auto* amp = m.Amp3dj.get();
    if (!amp || path.size() < 3 || m.peers->VideoBackgroundActive()) return;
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
    return m.peers->LoadMidiSecondTrack(m.SecondTrackPath);
}

void LoadPendingSecondTrackMidi(App& app) {
    auto& m = app.media;
    auto* amp = m.Amp3dj.get();
    if (!m.SecondTrackPending || !amp) return;
    m.SecondTrackPending = false;
    if (!app.seq.peers.SecondTrackIsMidi.load() || !m.peers->LoadMidiSecondTrack(m.SecondTrackPath)) return;
    const int deck = m.CurrentDeck;
    m.peers->WithPlaybackLock(
        [&] { m.peers->SeekToTickLocked(static_cast<int32_t>(amp->GetPosition(deck)), false); });
    if (amp->GetState(deck) == platform::kStatePlaying) m.peers->StartClock();
}

void ShowPendingAudioNotices(App& app) {
    auto notices = std::move(app.media.PendingNotices);
    app.media.PendingNotices.clear();
    for (auto& n : notices) ShowStatus(app.core.services, n);
}

}  // namespace zv
