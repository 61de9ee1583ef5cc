/*
 * Applies volume, pitch, tempo and position to the player slots, combining each request with the
 * options and media state in App. Most operations work without a player: they store the value
 * where there is one to store and skip the device calls. Seeking and stepping hold the tick lock
 * while the deck, an audio or MIDI second track, the lyrics and the CD+G picture move to the same
 * place. The second track is reached through the SecondTrackIsAudio and SecondTrackIsMidi flags,
 * so these must be right before a call.
 */
#include "media/audio_controls.h"

#include "core/app.h"
#include "core/rounding.h"
#include "media/audio_song.h"
#include "media/cdg/cdg.h"
#include "platform/paths.h"
#include "sequencer/sequencer.h"
#include "song/lyric_engine.h"
#include "sequencer/song_bridge.h"
#include "core/core_state.h"
#include "media/media_state.h"
#include "sequencer/sequencer_state.h"
#include "song/song_model.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace zv {

namespace {
using platform::kSlotSecondTrack;

platform::IAudioPlayer* Amp(App& app) { return app.media.Amp3dj.get(); }

// Falls back to "res" beside the program when no resource folder is set. If no file matches in any
// case, the plain path is returned so that the caller's error message can name it.
std::filesystem::path ResFile(App& app, const std::string& name) {
    std::filesystem::path dir = app.core.paths.ResFolder.empty()
                                    ? app.core.paths.ProgramFolder / "res"
                                    : app.core.paths.ResFolder;
    std::filesystem::path p = dir / name;
    if (auto found = platform::FindSiblingNoCase(p)) return *found;
    return p;
}
}  // namespace

std::string FileNotFoundText(const App& app, const std::string& path) {
    const std::string& text = Ui(app.core.lang, 149);
    return (text.empty() ? std::string("File Not Found.") : text) + " -" + path;
}
std::string NotSupportedText(const App& app, const std::string& path) {
    const std::string& text = Ui(app.core.lang, kUiTextNotSupportedFile);
    return (text.empty() ? std::string("Not supported file") : text) + " -" + path;
}

void SetPlayerVolume(App& app, int slot, double value) {
    auto* amp = Amp(app);
    int master;
    if ((slot >= 0 && slot <= 16) || slot == 18)
        master = app.core.opt.AudioMasterVolume;
    else if (slot == 17)
        master = app.core.opt.AudioMasterVolume2;
    else
        return;
    // Stored before the player test, so the own volume is known even with no player. The return
    // above also keeps other slot numbers from indexing OwnVolume.
    app.media.OwnVolume[static_cast<size_t>(slot)] = static_cast<int>(value);
    if (!amp) return;
    // Own volume 80 under a master of 50 is sent as 40. The player gets the fraction that the
    // stored whole number drops.
    float volume = static_cast<float>(value * master / 100.0);
    if (app.media.SafeMode)
        amp->SetVolumePlain(slot, volume, 0);
    else
        amp->SetVolume(slot, volume, 0);
}

void SetChannelGain(App& app, int slot, int value) {
    // Both formulas give 100 at value 100, so the gain does not jump where the steeper part
    // begins.
    if (auto* amp = Amp(app)) amp->SetGain(slot, value <= 100 ? value : 2 * value - 100, 0);
}

void ApplyAudioPitch(App& app) {
    auto* amp = Amp(app);
    if (!amp) return;
    auto& m = app.media;
    const int tuning = app.core.opt.AudioTuning;
    auto apply = [&](int slot) {
        // Tuning is in hundredths of a semitone: transpose 2 with tuning -25 sends 1.75. Without
        // tuning the whole-semitone call is enough.
        if (tuning != 0)
            amp->SetPitch(slot, static_cast<float>(m.AudioTranspose + tuning / 100.0));
        else
            amp->SetPitchSemitones(slot, m.AudioTranspose);
    };
    apply(m.CurrentDeck);
    if (app.seq.peers.SecondTrackIsAudio) apply(kSlotSecondTrack);
}

void SetAudioTempo(App& app, double factor) {
    auto* amp = Amp(app);
    auto& m = app.media;
    // The player takes a change in percent, so factor 1.25 becomes 25 and 0.8 becomes -20.
    int percent = static_cast<int>(roundHalfEvenTo<int64_t>(factor * 100.0) - 100);
    double checked = factor;
    // A factor out of range goes back to normal speed, not to the nearest limit: 1.9 gives 90 and
    // passes, 1.91 gives 91 and is replaced by 1.0.
    if (!std::isfinite(factor) || percent < -90 || percent > 90) {
        percent = 0;
        checked = 1.0;
    }
    // The checked factor is the one that acts everywhere, so the rate and
    // the label never disagree.
    m.AudioTempoFactor = checked;
    // The factor is already stored here, so it is kept even when there is no player to send it to.
    if (!amp) return;
    auto send = [&](int slot) {
        if (app.core.opt.NoDistTempoMp3)
            amp->SetTempo(slot, static_cast<float>(percent));
        else
            amp->SetTempoAlt(slot, static_cast<float>(percent));
    };
    send(m.CurrentDeck);
    if (app.seq.peers.SecondTrackIsAudio) send(kSlotSecondTrack);
    // A MIDI second track follows through the sequencer's tick factor, but not while it is still
    // pending or a mix is running. The lock keeps the change out of the middle of a tick.
    if (app.seq.peers.SecondTrackIsMidi.load() && !m.SecondTrackPending && !app.seq.peers.IsMixing.load()) {
        TickLockGuard guard(app.seq);
        app.seq.TickFactor.store(checked);
    }
    // Safe mode also sets the playing rate: a base rate of 44100 with factor 1.25 gives 55125.
    if (m.SafeMode)
        amp->SetRate(m.CurrentDeck, static_cast<int>(roundHalfEvenTo<int64_t>(checked * m.SafeModeBaseRate)));
}

void SetVocalRemover(App& app, int slot, int level) {
    auto& m = app.media;
    m.VocalRemoverLevel = level;
    auto* amp = Amp(app);
    if (!amp) return;
    // Level 0 switches the remover off and 1 to 100 switches it on. Other levels are stored, but
    // the slot stays as it was.
    if (level == 0) {
        amp->VocalRemoverOff(slot);
    } else if (level >= 1 && level <= 100) {
        // A base outside 1 to 20000 is replaced by 200 for this call; the stored setting is not
        // changed.
        int base = m.VocalRemoverBase <= 0 || m.VocalRemoverBase > 20000 ? 200 : m.VocalRemoverBase;
        amp->VocalRemoverOn(slot, level, 100, base);
    }
}

void SetupEqualizer(App& app) {
    if (auto* amp = Amp(app)) {
        for (int slot : {0, 1})
            for (float hz : {200.0f, 1500.0f, 10000.0f}) amp->SetEqBand(slot, hz, 24.0f, 0.0f);
    }
    // Runs without a player too, so the sliders are reset in either case.
    if (app.media.hooks.ResetEqualizerSliders) app.media.hooks.ResetEqualizerSliders();
}

void SetAudioPosition(App& app, int64_t position) {
    // Does not test whether the second track is audio; the caller has to know that.
    if (auto* amp = Amp(app)) amp->Seek(kSlotSecondTrack, position);
}

namespace {

// Moves the deck (with `move`) and an audio second track to the deck's new
// place, pausing both around it so they restart together.
void MoveDeckWithSecondTrack(App& app, const std::function<void()>& move,
                             const std::function<int64_t()> secondTrackTarget) {
    // Used without a null test, so callers must have checked that there is a player.
    auto* amp = Amp(app);
    auto& m = app.media;
    const int deck = m.CurrentDeck;
    if (app.seq.peers.SecondTrackIsAudio) {
        // Read before pausing, because only a deck that was playing may be resumed. A paused deck
        // is moved and stays paused.
        bool playing = amp->GetState(deck) == platform::kStatePlaying;
        if (playing) {
            amp->Pause(deck);
            amp->Pause(kSlotSecondTrack);
        }
        move();
        // The target is asked for after move(), since the place a step lands on is not known
        // earlier.
        SetAudioPosition(app, secondTrackTarget());
        if (playing) {
            amp->Resume(deck);
            amp->Resume(kSlotSecondTrack);
        }
    } else {
        move();
    }
}

}  // namespace

void SeekAudio(App& app, int64_t position, int keepLyrics) {
    auto* amp = Amp(app);
    if (!amp) return;
    auto& m = app.media;
    // Held to the end, so no tick runs between moving the deck and moving the MIDI track and
    // lyrics.
    TickLockGuard guard(app.seq);
    // The chord cursor's reset comes with the chord bar.
    if (m.AudioTempoFactor == 0) m.AudioTempoFactor = 1.0;
    const int deck = m.CurrentDeck;
    MoveDeckWithSecondTrack(app, [&] { amp->Seek(deck, position); }, [&] { return position; });
    if (app.seq.peers.SecondTrackIsMidi.load() && !m.SecondTrackPending)
        SeekToTickLocked(app, static_cast<int32_t>(position), false, /*fromTick=*/false);
    if (keepLyrics == 0) ResetAudioLyricsAt(app, position);
    // Only a jump back needs the CD+G reset: from 60000 to 30000 it happens, from 60000 to 90000
    // it does not.
    if (position < m.AudioPosMs && app.seq.peers.CdgPresent) SeekCdg(app);
}

namespace {

// The row of the current line shows that line's whole text again.
void RefreshCurrentLyricRow(LyricState& l) {
    if (l.KarRowCount <= 0 || l.KarCurLine < 0 || l.KarCurLine >= static_cast<int32_t>(l.KarLines.size())) return;
    const auto row = static_cast<std::size_t>(l.KarCurLine % l.KarRowCount);
    if (row < l.KarRowText.size()) l.KarRowText[row] = l.KarLines[static_cast<std::size_t>(l.KarCurLine)];
}

void StepAudio(App& app, bool forward) {
    auto* amp = Amp(app);
    if (!amp) return;
    auto& m = app.media;
    TickLockGuard guard(app.seq);
    const int deck = m.CurrentDeck;
    // The player decides how far a step goes, so the second track's target is read back from the
    // deck.
    MoveDeckWithSecondTrack(
        app, [&] { forward ? amp->StepForward(deck) : amp->StepBack(deck); },
        [&] { return amp->GetPosition(deck); });
    if (app.seq.peers.SecondTrackIsMidi.load() && !m.SecondTrackPending)
        SeekToTickLocked(app, static_cast<int32_t>(amp->GetPosition(deck)), false, /*fromTick=*/false);
    // A rewind's chord cursor back at 1 comes with the chord bar.
    RefreshCurrentLyricRow(app.song.lyric);
    ResetAudioLyricsAt(app, amp->GetPosition(deck));
    // A step forward leaves the CD+G picture alone, as a forward seek does.
    if (!forward && app.seq.peers.CdgPresent) SeekCdg(app);
}

}  // namespace

void FastForwardAudio(App& app) { StepAudio(app, true); }
void RewindAudio(App& app) { StepAudio(app, false); }

void LoadMetronomeSamples(App& app) {
    auto* amp = Amp(app);
    if (!amp) return;
    struct Sample {
        int slot;
        const char* file;
        int velocity;
    } samples[] = {{15, "mstk1.rsc", app.core.opt.MetronomeClickVelocity},
                   {16, "mstk2.rsc", app.core.opt.MetronomeBellVelocity}};
    bool reported = false;
    for (const auto& s : samples) {
        std::string path = ResFile(app, s.file).string();
        int rc = amp->Load(s.slot, path);
        if (rc != platform::kLoadOk && !reported) {
            // One message for a broken pair; the MIDI metronome is unaffected.
            reported = true;
            ShowStatus(app.core.services, rc == platform::kLoadCannotOpen ? FileNotFoundText(app, path)
                                                                          : NotSupportedText(app, path));
        }
        // Clamping to the MIDI range first keeps the result within 0 to 100: velocity 64 gives 50
        // and 127 gives 100. The volume is set even if the sample did not load.
        int velocity = std::clamp(s.velocity, 0, 127);
        SetPlayerVolume(app, s.slot, static_cast<double>(roundHalfEvenTo<int64_t>(velocity / 1.27)));
    }
}

}  // namespace zv
