#include "playback/fade.h"

#include "core/app.h"
#include "core/core_state.h"
#include "core/rounding.h"
#include "media/audio_controls.h"
#include "media/media_state.h"
#include "playback/crossfade.h"
#include "playback/mix_presets.h"
#include "playback/mix_state.h"
#include "playback/playback_state.h"
#include "playback/running_order.h"
#include "playback/transport.h"
#include "sequencer/sequencer_state.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace zv {

namespace {

void StopFadeTimer(App& app) {
    MixState& mix = app.mix;
    if (mix.FadeOutTimer && app.core.services.timers) app.core.services.timers->Stop(mix.FadeOutTimer);
    mix.FadeOutTimer = 0;
}

// Volume and velocity back to the song's own level.
void RestoreLevels(App& app) {
    const int kind = app.media.SongKind;
    if (kind == kKindAudio || kind == kKindVideo)
        SetPlayerVolume(app, app.media.CurrentDeck, std::clamp(app.core.opt.AudioVol, 0, 100));
    SetAllVelocityScales(app, 1.0);
}

}  // namespace

int ScaledDeckVolume(double level, int base) {
    const double l = std::clamp(level, 0.0, 100.0);
    const int b = std::clamp(base, 0, 100);
    return static_cast<int>(std::clamp<long long>(roundHalfEven(l * b / 100.0), 0, 100));
}

void SetAllVelocityScales(App& app, double scale) {
    const double s = std::isfinite(scale) ? std::clamp(scale, 0.0, 1.0) : 1.0;
    for (int ch = 1; ch <= 16; ++ch) app.seq.ChVelScale[static_cast<std::size_t>(ch)] = s;
}

bool FadeRunning(const App& app) {
    const auto& timers = app.core.services.timers;
    const bool timerOn = app.mix.FadeOutTimer && timers && timers->IsActive(app.mix.FadeOutTimer);
    return timerOn || app.seq.peers.IsFading;
}

void Fade_now(App& app) {
    MixState& mix = app.mix;
    const int kind = app.media.SongKind;
    if (kind == kKindSheet || kind == kKindYoutube) return;
    if (app.seq.peers.IsMixing) return;
    if (FadeRunning(app)) return;
    // The song on stage has a background video: it is not faded.
    if (app.play.settings.SongMediaIsVideo && app.play.settings.SongMediaIsVideo()) return;
    // A fade always runs over the whole time: a leftover from an earlier,
    // longer preset would start it past its end.
    app.core.opt.MixTimeMs = ValidMixTime(app.core.opt.MixTimeMs);
    mix.MixRemainingMs = app.core.opt.MixTimeMs;
    mix.OutgoingBase = std::clamp(app.core.opt.AudioVol, 0, 100);
    if (auto& timers = app.core.services.timers)
        mix.FadeOutTimer = timers->Start(kFadeStepMs, true, [&app] { FadeStep(app); });
}

void FadeStep(App& app) {
    MixState& mix = app.mix;
    app.seq.peers.IsFading = true;
    mix.MixRemainingMs -= kFadeStepMs;
    const int p = MixProgress(mix.MixRemainingMs, app.core.opt.MixTimeMs);
    ShowMixMessage(app, kFadingText + std::to_string(p) + "%", false);
    switch (app.media.SongKind) {
    case kKindMidi: SetAllVelocityScales(app, 1.0 - p / 100.0); break;
    case kKindAudio:
    case kKindVideo:
        SetPlayerVolume(app, app.media.CurrentDeck, ScaledDeckVolume(100 - p, mix.OutgoingBase));
        break;
    default:
        StopFadeTimer(app);
        mix.MixRemainingMs = app.core.opt.MixTimeMs;
        app.seq.peers.IsFading = false;
        return;
    }
    if (p < 100) return;
    StopFadeTimer(app);
    // Over: the stop below must not bring the level back while the deck
    // still sounds; the level returns once it has stopped.
    app.seq.peers.IsFading = false;
    if (!app.play.NothingFollows()) {
        LoadNextInList(app);
    } else {
        StopPlayback(app);
        // Played again, the song sounds at its own level.
        RestoreLevels(app);
    }
    mix.MixRemainingMs = app.core.opt.MixTimeMs;
    ShowMixMessage(app, kFadedText, true);
    app.seq.peers.IsFading = false;
}

void StopFade(App& app) {
    MixState& mix = app.mix;
    if (!FadeRunning(app)) return;
    StopFadeTimer(app);
    app.seq.peers.IsFading = false;
    mix.MixRemainingMs = app.core.opt.MixTimeMs;
    RestoreLevels(app);
}

}  // namespace zv
