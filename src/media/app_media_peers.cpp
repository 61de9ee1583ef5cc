/*
 * Forwards the audio song code's requests to the sequencer, song model, lyric, CD+G and service
 * functions, all acting on the one App held by reference. Methods ending in Locked take no lock
 * here, so their caller supplies it, normally by running them inside WithPlaybackLock. Optional
 * parts such as the clock, the wait service and the sequencer window are tested before use, and a
 * missing one gives a neutral result.
 */
#include "media/app_media_peers.h"

#include "core/app.h"
#include "media/audio_song.h"
#include "media/cdg/cdg.h"
#include "sequencer/sequencer.h"
#include "sequencer/sequencer_hooks.h"
#include "sequencer/song_bridge.h"
#include "song/lyric_engine.h"
#include "song/song_load.h"

#include <algorithm>

namespace zv {

void AppMediaPeers::WithPlaybackLock(const std::function<void()>& fn) {
    // The guard lives until fn has returned, so several changes made in one fn count as one step
    // for the tick.
    TickLockGuard guard(app_.seq);
    fn();
}

void AppMediaPeers::SeekToTickLocked(int32_t target, bool skipOtherControllers) {
    zv::SeekToTickLocked(app_, target, skipOtherControllers, /*fromTick=*/false);
}

void AppMediaPeers::SetTickFactor(double factor) { app_.seq.TickFactor.store(factor); }

void AppMediaPeers::ResetAudioLyrics(int64_t positionMs) {
    // Clamped before narrowing: 3000000000 becomes 2147483647 instead of wrapping, and a negative
    // position becomes 0.
    zv::ResetAudioLyrics(app_, static_cast<int32_t>(std::clamp<int64_t>(positionMs, 0, INT32_MAX)));
}

// The zv:: prefix is needed, since inside the class the plain name finds this method and hides the
// free function.
void AppMediaPeers::SeekCdg() { zv::SeekCdg(app_); }

IMediaPeers::SongInfo AppMediaPeers::CurrentSong() {
    const SongEntry& e = app_.play.CurrentSong;
    return {e.ID, e.Type, e.Title};
}

void AppMediaPeers::SetCurrentSongFile(const std::string& path) { app_.play.CurrentSong.File = path; }

void AppMediaPeers::StopSong() { zv::StopSong(app_); }

void AppMediaPeers::ResetSequencerForAudioLocked(bool clearEvents) {
    SequencerState& s = app_.seq;
    app_.song.TicksPerMsFile = 0;
    s.BarCounter = 0;
    s.BeatInBar = 0;
    s.TickFactor.store(1.0);
    s.NextBeatTick = 0.0;
    s.TicksPerBeat = 0.0;
    if (clearEvents) ClearSongEvents(app_.song);
}

bool AppMediaPeers::LoadMidiSecondTrack(const std::string& path) {
    LoadSong(app_, path, /*loadOnly=*/true, /*secondTrack=*/true);
    // Success is judged by the events now in the song model; without any, the MIDI master volume
    // stays as it was.
    if (app_.song.EvCount <= 0) return false;
    app_.seq.MidiMasterVolume = app_.media.SecondMidiVolume;
    SendChannelVolumes(app_);
    return true;
}

void AppMediaPeers::StartClock() { zv::StartClock(app_); }

int64_t AppMediaPeers::StartLocatorMs() {
    const int n = app_.song.StartLocator;
    // Locator 0 means no start locator, so entry 0 of the list is never used and the song starts
    // at 0.
    if (n <= 0 || n >= static_cast<int>(app_.song.SongLocators.size())) return 0;
    return app_.song.SongLocators[static_cast<size_t>(n)].Position.load();
}

bool AppMediaPeers::WaitStartDelay(int64_t remainingMs) {
    Services& sv = app_.core.services;
    // Without a clock and a wait there is nothing to count down with.
    if (!sv.clock || !sv.wait) return true;
    // The end time is fixed once and the rest is read from the clock, so slow painting does not
    // lengthen the delay. With 120 ms left the waits are about 50, 50 and 20 ms.
    const int64_t end = sv.clock->NowMs() + remainingMs;
    const std::string& label = Ui(app_.core.lang, 8);
    for (int64_t left = remainingMs; left > 0; left = end - sv.clock->NowMs()) {
        ShowStatus(sv, label + "  - " + std::to_string(left));
        // Painting goes on, user input waits; Esc comes from the key tracker.
        if (sv.wait->Wait(static_cast<int>(std::min<int64_t>(left, 50)), true)) return false;
    }
    // Also reached at once when remainingMs is 0 or less; false is returned just for a wait that
    // was broken off.
    return true;
}

int64_t AppMediaPeers::NowMs() {
    return app_.core.services.clock ? app_.core.services.clock->NowMs() : 0;
}

void AppMediaPeers::OpenCdg(const std::string& cdgPath) { zv::OpenCdg(app_, cdgPath); }

void AppMediaPeers::ClearLyrics() {
    zv::ClearLyrics(app_.song);
    app_.song.lyric.SyncLoaded = 0;
    ClearMelody(app_.song);
}

void AppMediaPeers::LoadAudioLyrics(const std::string& path) { zv::LoadAudioLyrics(app_, path); }

void AppMediaPeers::MarkSongPlayed() { app_.seq.SongPlayed.insert(app_.play.CurrentSong.ID); }

// The same window steps a MIDI song's start takes through the sequencer.
void AppMediaPeers::ShowPlayDisplay(bool cdg) {
    SequencerWindow* h = app_.seq.window.get();
    // Without a window the lyric rows are not marked dirty either.
    if (!h) return;
    h->HideLogo();
    if (cdg) h->ShowCdgPicture();
    h->ShowBackgroundPicture();
    for (int row = 0; row < 4; ++row) SetKarRowDirty(app_.song.lyric, row, true);
    h->HideSongListFrame();
}

}  // namespace zv
