#include "playback/tempo_key.h"

#include "core/app.h"
#include "core/rounding.h"
#include "media/audio_controls.h"
#include "playback/transport.h"
#include "sequencer/sequencer.h"
#include "playback/key_transpose.h"
#include "core/core_state.h"
#include "media/media_state.h"
#include "playback/playback_state.h"
#include "playback/tempo_key_state.h"
#include "sequencer/sequencer_state.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>

namespace zv {

namespace {

std::string Caption(App& app, const std::string& label) {
    ITransportControlsWindow* w = app.controls.window.get();
    return w ? w->Caption(label) : std::string();
}

void SetCaption(App& app, const std::string& label, const std::string& text) {
    if (ITransportControlsWindow* w = app.controls.window.get()) w->SetCaption(label, text);
}

// The whole caption read as a number (blanks around it allowed); nothing for
// an empty caption or one with anything else in it.
std::optional<double> CaptionNumber(const std::string& text) {
    std::size_t b = text.find_first_not_of(" \t");
    if (b == std::string::npos) return std::nullopt;
    std::size_t e = text.find_last_not_of(" \t");
    const std::string t = text.substr(b, e - b + 1);
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(t.c_str(), &end);
    if (end != t.c_str() + t.size() || errno == ERANGE || !std::isfinite(v)) return std::nullopt;
    return v;
}

std::string WholeText(double v) { return std::to_string(roundHalfEvenTo<std::int64_t>(v)); }
std::string PercentText(double factor) { return WholeText(factor * 100.0) + "%"; }

// LbLtempo2 and its copy in the media state, which the audio loader fills.
void ShowPlayingTempo(App& app, const std::string& text) {
    app.media.LabelTempo = text;
    SetCaption(app, "LbLtempo2", text);
}

// TickFactor first: the tick reads only TicksPerPeriod, so it sees the new
// advance whole at its next period.
void SetTickFactor(App& app, double factor) {
    app.seq.TickFactor.store(factor);
    app.seq.TicksPerPeriod.store(app.seq.settings.ClockPeriod.load() * factor);
}

void StepMidiTempo(App& app, int dir) {
    double f = app.seq.TickFactor.load();
    if (dir < 0 ? !(f > 0.4) : !(f < 2.0)) return;
    f += dir < 0 ? -0.02 : 0.02;
    SetTickFactor(app, f);
    // A caption that is no number leaves the playing tempo as it was.
    if (auto bpm = CaptionNumber(Caption(app, "LblTempo"))) ShowPlayingTempo(app, WholeText(*bpm * f));
}

// The audio factor is single precision and meets single-precision limits, so
// from 1.0 it stops at 0.39 and 1.81.
void StepAudioTempo(App& app, int dir) {
    float f = static_cast<float>(app.media.AudioTempoFactor);
    if (dir < 0 ? !(f > 0.4f) : !(f < 1.8f)) return;
    f = static_cast<float>(static_cast<double>(f) + (dir < 0 ? -0.01 : 0.01));
    app.media.AudioTempoFactor = f;
    SetAudioTempo(app, f);
    ShowPlayingTempo(app, PercentText(f));
}

void TempoClick(App& app, int dir) {
    if (app.media.SongKind == kKindMidi)
        StepMidiTempo(app, dir);
    else if (app.media.SongKind == kKindAudio)
        StepAudioTempo(app, dir);
    FocusPicture1IfVisible(app.play.window.get());
}

// The next song steps down by 0.01 whatever its kind, and up by 0.02 (MIDI)
// or 0.01 (audio), in double precision.
void NextTempoClick(App& app, int dir) {
    const int kind = app.play.NextSongKind;
    if (kind == kKindMidi || kind == kKindAudio) {
        double& f = app.controls.NextSongTempoFactor;
        const double upLimit = kind == kKindMidi ? 2.0 : 1.8;
        const bool canStep = dir < 0 ? f > 0.4 : f < upLimit;
        if (canStep) {
            f += dir < 0 ? -0.01 : (kind == kKindMidi ? 0.02 : 0.01);
            std::string text;
            if (kind == kKindMidi)
                text = WholeText(CaptionNumber(Caption(app, "LblTempo_2")).value_or(0.0) * f);
            else
                text = PercentText(f);
            SetCaption(app, "LblTempo2_2", text);
        }
    }
    FocusPicture1IfVisible(app.play.window.get());
}

void NextToneClick(App& app, int dir) {
    std::int32_t& t = app.controls.NextSongTranspose;
    if (dir < 0 ? t > -12 : t < 12) {
        t += dir;
        SetCaption(app, "Labeltonalita2", std::to_string(t));
        // LabelKey2's chord name moves with the chord notation of the chord bar.
    }
    FocusPicture1(app.play.window.get());
}

}  // namespace

void TempoDown_Click(App& app) { TempoClick(app, -1); }
void TempoUp_Click(App& app) { TempoClick(app, +1); }
void TempoDown2_Click(App& app) { NextTempoClick(app, -1); }
void TempoUp2_Click(App& app) { NextTempoClick(app, +1); }
void ButtonToneM2_Click(App& app) { NextToneClick(app, -1); }
void ButtonToneP2_Click(App& app) { NextToneClick(app, +1); }

void ButtonToneM_Click(App& app) {
    TransposeDown(app);
    FocusPicture1(app.play.window.get());
}

void ButtonToneP_Click(App& app) {
    TransposeUp(app);
    FocusPicture1(app.play.window.get());
}

void ResetTempo(App& app) {
    app.seq.TickFactor.store(1.0);
    app.media.AudioTempoFactor = 1.0;
    app.seq.TicksPerPeriod.store(static_cast<double>(app.seq.settings.ClockPeriod.load()));
    SetAudioTempo(app, 1.0);
    ShowPlayingTempo(app, "-");
}

// The chord names follow the key with the chord bar; the song editor's
// score strip and the score sheets follow it with theirs.
void ResetTone(App& app) {
    switch (app.media.SongKind) {
    case kKindMidi: {
        {
            // No tick sends a note between the release and the new key.
            TickLockGuard lock(app.seq);
            ReleaseAllNotes(app.seq);
            app.seq.SongTranspose.store(0);
        }
        SetCaption(app, "labelTonalita", "0");
        // The audio second track follows the MIDI song back to its written key,
        // keyed the way its load keys it.
        if (app.seq.peers.SecondTrackIsAudio && app.media.Amp3dj)
            app.media.Amp3dj->SetPitch(platform::kSlotSecondTrack,
                                       static_cast<float>(app.core.opt.AudioTuning / 100.0));
        break;
    }
    case kKindAudio:
    case kKindVideo: {
        const bool video = app.media.SongKind == kKindVideo;
        app.media.AudioTranspose = 0;
        SetCaption(app, "labelTonalita", "0");
        // A video changes key while it is paused.
        if (video) pause_resume(app);
        ApplyAudioPitch(app);
        if (video) pause_resume(app);
        break;
    }
    default:
        break;
    }
}

}  // namespace zv
