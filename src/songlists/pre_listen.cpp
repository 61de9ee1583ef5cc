/*
 * Plays the booked next song on a second player slot and keeps a cue point for it. Showing the
 * panel starts a repeating tick that displays the position; PLAY loads the file if needed, seeks
 * to the cue and starts the sound; hiding closes the slot and stops the tick. The cue is stored in
 * the media state with the file it was set for, so it lapses when another song is booked. The
 * panel's labels are kept in PreListenState and passed on when a view exists, and the Shown flag
 * makes the show and hide steps run once each.
 */
#include "songlists/pre_listen.h"

#include "core/app.h"
#include "core/core_state.h"
#include "core/services.h"
#include "karaoke/lyric_text.h"
#include "media/audio_controls.h"
#include "media/media_state.h"
#include "platform/audio/audio_player.h"
#include "platform/paths.h"
#include "playback/playback_state.h"
#include "shell/shell_state.h"
#include "songlists/songlists_state.h"

#include <algorithm>
#include <cctype>
#include <limits>

namespace zv {

namespace {

std::string UpperText(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

PreListenState& St(App& app) { return app.lists.preListen; }
platform::IAudioPlayer* Amp(App& app) { return app.media.Amp3dj.get(); }
IPreListenView* View(App& app) { return St(app).view.get(); }

// q = a / b rounded half to even, for a >= 0 and b > 0 (no overflow for the
// values of a slot: a is at most a length in ms times 100).
std::int64_t DivHalfEven(std::int64_t a, std::int64_t b) {
    const std::int64_t q = a / b, r = a % b;
    // Ties go to the even quotient: 5 / 2 stays at 2, while 7 / 2 goes from 3 to 4.
    if (2 * r > b || (2 * r == b && (q % 2) != 0)) return q + 1;
    return q;
}

// The cue belongs to the song it was chosen for: once the booking changed,
// the next song has none yet.
std::int64_t CueOfNextSong(App& app) {
    const MediaState& m = app.media;
    return m.PreListenCueFile == app.play.NextSong.File ? m.PreListenCueMs : 0;
}

// Storing the file with the cue is what lets CueOfNextSong tell a current cue from an old one. The
// text is kept even without a view.
void SetCue(App& app, std::int64_t cueMs, std::string text) {
    app.media.PreListenCueMs = cueMs;
    app.media.PreListenCueFile = app.play.NextSong.File;
    St(app).CueText = std::move(text);
    if (auto* v = View(app)) v->ShowCueText(St(app).CueText);
}

void ShowPositionNow(App& app, std::string text, int percent) {
    PreListenState& s = St(app);
    s.TimeText = std::move(text);
    s.Percent = percent;
    if (auto* v = View(app)) v->ShowPosition(s.TimeText, s.Percent);
}

// Timer is zeroed in any case, so a repeated call has nothing left to stop.
void StopTimer(App& app) {
    PreListenState& s = St(app);
    if (s.Timer && app.core.services.timers) app.core.services.timers->Stop(s.Timer);
    s.Timer = 0;
}

// Hides the panel and runs the hide steps (once, whoever hid it).
void HidePanel(App& app) {
    // The view's own hide event may already run the hide steps; the call below then finds Shown
    // false and returns.
    if (auto* v = View(app)) v->HidePanel();
    OnPreListenHidden(app);
}

}  // namespace

// --- rules and arithmetic ---------------------------------------------------

bool IsPreListenType(const std::string& type) {
    const std::string t = UpperText(type);
    return t == "MP3" || t == "CDG" || t == "WAV";
}

std::string PreListenSourceFile(const std::string& file) {
    // The length test comes first because a name under four characters would make the substr start
    // wrap around.
    if (file.size() < 4 || UpperText(file.substr(file.size() - 4)) != ".CDG") return file;
    const std::string mp3 = file.substr(0, file.size() - 3) + "mp3";
    if (auto found = platform::FindSiblingNoCase(mp3)) return found->string();
    return mp3;
}

std::int64_t CueEarlier(std::int64_t cueMs) {
    // From 120 the cue goes to 70, then 20, and stays there: it never reaches 0 or below by
    // stepping.
    return cueMs > kPreListenCueStepMs ? cueMs - kPreListenCueStepMs : cueMs;
}

std::int64_t CueLater(std::int64_t cueMs, std::int64_t lengthMs) {
    // With a length of 1,000 a cue of 949 moves to 999 and one of 950 stays. A length of 0 never
    // lets it move.
    return cueMs < lengthMs - kPreListenCueStepMs ? cueMs + kPreListenCueStepMs : cueMs;
}

int PositionPercent(std::int64_t positionMs, std::int64_t lengthMs) {
    if (lengthMs <= 0) return 0;
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max() / 100;
    // Bounded so that the multiplication by 100 below can't overflow. 3,000 of 8,000 ms is 37.5
    // and gives 38; 1,000 of 8,000 is 12.5 and gives 12.
    const std::int64_t pos = std::clamp<std::int64_t>(positionMs, 0, kMax);
    return static_cast<int>(std::clamp<std::int64_t>(DivHalfEven(pos * 100, lengthMs), 0, 100));
}

std::int64_t SliderSeekMs(std::int64_t lengthMs, int value) {
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max() / 100;
    const std::int64_t len = std::clamp<std::int64_t>(lengthMs, 0, kMax);
    return DivHalfEven(len * std::clamp(value, 0, 100), 100);
}

int PreListenSlotState(App& app) {
    auto* amp = Amp(app);
    if (!amp) return platform::kStateStopped;
    const int state = amp->GetState(kPreListenSlot);
    // Because opening counts as stopped, PLAY loads the file again in that state and the upkeep
    // shows "-" rather than a position.
    return state == platform::kStateOpening ? platform::kStateStopped : state;
}

std::string PreListenTimeText(std::int64_t ms) {
    // Clamped before the narrowing, since a larger value would not fit the 32 bits FormatTime is
    // given.
    const auto v = static_cast<std::int32_t>(std::clamp<std::int64_t>(ms, 0, std::numeric_limits<std::int32_t>::max()));
    return FormatTime(v, true, false);
}

// --- the panel's public methods ---------------------------------------------

void PreListenREW(App& app) {
    const std::int64_t cue = CueEarlier(CueOfNextSong(app));
    SetCue(app, cue, PreListenTimeText(cue));
}

void PreListenFW(App& app) {
    auto* amp = Amp(app);
    // Without a player the length is 0, so CueLater returns the cue unchanged.
    const std::int64_t length = amp ? amp->GetLength(kPreListenSlot) : 0;
    const std::int64_t cue = CueLater(CueOfNextSong(app), length);
    SetCue(app, cue, PreListenTimeText(cue));
}

void PreListenFREW(App& app) {
    if (auto* amp = Amp(app)) amp->StepBack(kPreListenSlot);
}

void PreListenFFW(App& app) {
    if (auto* amp = Amp(app)) amp->StepForward(kPreListenSlot);
}

// The order is load, seek, play, so the sound begins at the cue. The type is put in upper case in
// the booking itself, not in a copy. A type that can't be pre-listened drops the cue and hides the
// panel.
void PreListenPLAY(App& app) {
    SongEntry& next = app.play.NextSong;
    next.Type = UpperText(next.Type);
    if (!IsPreListenType(next.Type)) {
        PreListenDiscard(app);
        return;
    }
    auto* amp = Amp(app);
    if (!amp) return;
    PreListenState& s = St(app);
    const std::string file = PreListenSourceFile(next.File);
    const int state = PreListenSlotState(app);
    // A slot left with the song booked before is loaded again: the
    // performer hears the song that will follow.
    if (state == platform::kStateStopped || s.LoadedFile != file) {
        const int rc = amp->Load(kPreListenSlot, file);
        if (rc != platform::kLoadOk) {
            // Forgetting the file makes the next PLAY try the load again instead of taking the
            // slot as ready.
            s.LoadedFile.clear();
            ShowStatus(app.core.services, NotSupportedText(app, file));
            ShowPositionNow(app, "-", 0);
            return;
        }
        s.LoadedFile = file;
        // Set after each successful load; FREW and FFW pass no distance of their own.
        amp->SetStepMs(kPreListenSlot, static_cast<float>(kPreListenStepMs));
    }
    amp->Seek(kPreListenSlot, CueOfNextSong(app));
    // Play on a playing slot starts it over from the top: the seek alone
    // goes on from the cue.
    if (PreListenSlotState(app) != platform::kStatePlaying) amp->Play(kPreListenSlot);
}

void PreListenSTOPPLAY(App& app) {
    if (auto* amp = Amp(app)) {
        amp->Stop(kPreListenSlot);
        amp->Play(kPreListenSlot);
    }
}

void PreListenDiscard(App& app) {
    auto* amp = Amp(app);
    // Stops the slot only if this panel loaded it or it is busy. This precedes HidePanel, whose
    // hide steps close the slot and clear LoadedFile.
    if (amp && (!St(app).LoadedFile.empty() || PreListenSlotState(app) != platform::kStateStopped))
        amp->Stop(kPreListenSlot);
    app.media.PreListenCueMs = 0;
    app.media.PreListenCueFile.clear();
    HidePanel(app);
}

void PreListenSETLOC(App& app) {
    auto* amp = Amp(app);
    // A negative position, or no player at all, puts the cue at the start of the song.
    const std::int64_t pos = amp ? std::max<std::int64_t>(0, amp->GetPosition(kPreListenSlot)) : 0;
    SetCue(app, pos, PreListenTimeText(pos));
}

void PreListenFINISHED(App& app) { HidePanel(app); }

void PreListenPAUSEPLAY(App& app) {
    auto* amp = Amp(app);
    if (!amp) return;
    // A stopped or opening slot is left alone; starting it is PLAY's task, which also loads the
    // file.
    switch (PreListenSlotState(app)) {
    case platform::kStatePlaying: amp->Pause(kPreListenSlot); break;
    case platform::kStatePaused: amp->Play(kPreListenSlot); break;
    default: break;
    }
}

// --- showing, hiding and upkeep ---------------------------------------------

void ShowPreListen(App& app) {
    if (auto* v = View(app)) v->ShowPanel();
    OnPreListenShown(app);
}

void OnPreListenShown(App& app) {
    PreListenState& s = St(app);
    if (s.Shown) return;
    // Set before the type is checked, because the discard below ends in OnPreListenHidden, which
    // does nothing unless Shown is true.
    s.Shown = true;
    SongEntry& next = app.play.NextSong;
    next.Type = UpperText(next.Type);
    // The type alone decides, whatever kind the booking gave the song.
    if (!IsPreListenType(next.Type)) {
        PreListenDiscard(app);
        return;
    }
    // An earlier timer goes first, so at most one tick runs for the panel.
    StopTimer(app);
    if (app.core.services.timers)
        s.Timer = app.core.services.timers->Start(kPreListenTickMs, true, [&app] { PreListenUpkeep(app); });
    app.shell.view.PreListenActive = true;
}

void OnPreListenHidden(App& app) {
    PreListenState& s = St(app);
    if (!s.Shown) return;
    s.Shown = false;
    app.shell.view.PreListenActive = false;
    // The slot is closed only when this panel loaded something into it.
    if (!s.LoadedFile.empty()) {
        if (auto* amp = Amp(app)) amp->Close(kPreListenSlot);
        s.LoadedFile.clear();
    }
    StopTimer(app);
    if (auto* v = View(app)) v->FocusPicture1();
}

void PreListenUpkeep(App& app) {
    auto* amp = Amp(app);
    // A paused slot still shows its position; only a stopped or opening one, or no player, falls
    // to "-" and 0.
    if (amp && PreListenSlotState(app) != platform::kStateStopped) {
        const std::int64_t pos = amp->GetPosition(kPreListenSlot);
        ShowPositionNow(app, PreListenTimeText(pos), PositionPercent(pos, amp->GetLength(kPreListenSlot)));
    } else {
        ShowPositionNow(app, "-", 0);
    }
}

void PreListenEnded(App& app) {
    // Nothing plays on slot 2 any more: the panel says so at once rather
    // than at its next tick.
    if (St(app).Shown) PreListenUpkeep(app);
}

void PreListenSliderMoved(App& app, int value) {
    auto* amp = Amp(app);
    if (!amp) return;
    // At value 25 a file of 240,000 ms is sought to 60,000. Only the position is changed here: no
    // load and no play.
    amp->Seek(kPreListenSlot, SliderSeekMs(amp->GetLength(kPreListenSlot), value));
}

void PreListenGain(App& app, int value) {
    PreListenState& s = St(app);
    // Kept within range and stored even when there is no player to apply it to.
    s.Gain = std::clamp(value, 0, 200);
    // Enabled by the audio start-up; the factor is linear, 200 giving +6 dB.
    if (auto* amp = Amp(app)) amp->SetGain(kPreListenSlot, s.Gain, 0);
}

void PreListenButton(App& app, bool listFrameVisible) {
    // A negative device number means no second output is chosen, and the button then does nothing.
    if (listFrameVisible || app.core.opt.SecondAudioDevice < 0) return;
    // Shown first, so the display tick is already running when PLAY starts the sound.
    ShowPreListen(app);
    PreListenPLAY(app);
}

}  // namespace zv
