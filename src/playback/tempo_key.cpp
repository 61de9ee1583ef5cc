#include "playback/tempo_key.h"

#include "core/app.h"
#include "core/rounding.h"
#include "sequencer/sequencer.h"
#include "playback/key_transpose.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>

namespace zv {

namespace {

ITransportControlsPeers& Peers(App& app) { return *app.controls.peers; }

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
    Peers(app).SetCaption("LbLtempo2", text);
}

void FocusIfVisible(App& app) {
    if (Peers(app).MainWindowVisible()) Peers(app).FocusPicture1();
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
    if (auto bpm = CaptionNumber(Peers(app).Caption("LblTempo"))) ShowPlayingTempo(app, WholeText(*bpm * f));
}

// The audio factor is single precision and meets single-precision limits, so
// from 1.0 it stops at 0.39 and 1.81.
void StepAudioTempo(App& app, int dir) {
    float f = static_cast<float>(app.media.AudioTempoFactor);
    if (dir < 0 ? !(f > 0.4f) : !(f < 1.8f)) return;
    f = static_cast<float>(static_cast<double>(f) + (dir < 0 ? -0.01 : 0.01));
    app.media.AudioTempoFactor = f;
    Peers(app).SetAudioTempo(f);
    ShowPlayingTempo(app, PercentText(f));
}

void TempoClick(App& app, int dir) {
    if (app.play.SongKind == kKindMidi)
        StepMidiTempo(app, dir);
    else if (app.play.SongKind == kKindAudio)
        StepAudioTempo(app, dir);
    FocusIfVisible(app);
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
                text = WholeText(CaptionNumber(Peers(app).Caption("LblTempo_2")).value_or(0.0) * f);
            else
                text = PercentText(f);
            Peers(app).SetCaption("LblTempo2_2", text);
        }
    }
    FocusIfVisible(app);
}

void NextToneClick(App& app, int dir) {
    std::int32_t& t = app.controls.NextSongTranspose;
    if (dir < 0 ? t > -12 : t < 12) {
        t += dir;
        ITransportControlsPeers& p = Peers(app);
        p.SetCaption("Labeltonalita2", std::to_string(t));
        p.SetCaption("LabelKey2", p.TransposeChordName(p.Caption("LabelKey2"), dir));
    }
    Peers(app).FocusPicture1();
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
    Peers(app).FocusPicture1();
}

void ButtonToneP_Click(App& app) {
    TransposeUp(app);
    Peers(app).FocusPicture1();
}

void ResetTempo(App& app) {
    app.seq.TickFactor.store(1.0);
    app.media.AudioTempoFactor = 1.0;
    app.seq.TicksPerPeriod.store(static_cast<double>(app.seq.settings.ClockPeriod.load()));
    Peers(app).SetAudioTempo(1.0);
    ShowPlayingTempo(app, "-");
}

void ResetTone(App& app) {
    ITransportControlsPeers& p = Peers(app);
    switch (app.play.SongKind) {
    case kKindMidi: {
        const int shift = app.seq.SongTranspose.load();
        {
            // No tick sends a note between the release and the new key.
            TickLockGuard lock(app.seq);
            p.ReleaseAllNotesLocked();
            app.seq.SongTranspose.store(0);
        }
        p.TransposeChordNames(-shift);
        p.SetCaption("labelTonalita", "0");
        if (p.EditViewVisible()) p.RefreshEditorScore();
        if (p.ScoreSheetVisible()) {
            const int mon = app.core.opt.MelodyBarMON;
            if (mon == 0 || mon == 2) p.InitScoreSheet(0);
            if (mon == 1 || mon == 2) p.InitScoreSheet(1);
        }
        // The audio second track follows the MIDI song back to its written key,
        // keyed the way its load keys it.
        if (app.seq.peers.SecondTrackIsAudio) p.SetSecondTrackPitch(app.core.opt.AudioTuning / 100.0);
        break;
    }
    case kKindAudio:
    case kKindVideo: {
        const bool video = app.play.SongKind == kKindVideo;
        p.TransposeChordNames(-app.media.AudioTranspose);
        app.media.AudioTranspose = 0;
        p.SetCaption("labelTonalita", "0");
        // A video changes key while it is paused.
        if (video) p.PauseResume();
        p.ApplyAudioPitch();
        if (video) p.PauseResume();
        break;
    }
    default:
        break;
    }
}

}  // namespace zv
