/*
 * Routes audio player events by their code into playback and media state, and into the main window
 * where there is one. The end of the current deck's sound normally raises SongEnded, which the
 * running order clears when it loads from a list; an audio groove instead loads the next song or
 * stops at once. The start of a play records whether JustStopped was set, and the later end event
 * relies on that record to tell a new play from a stopped one.
 */
#include "playback/player_events.h"

#include "core/app.h"
#include "core/core_state.h"
#include "media/media_state.h"
#include "playback/mp3_export.h"
#include "playback/playback_state.h"
#include "playback/running_order.h"
#include "playback/transport.h"
#include "sequencer/sequencer.h"
#include "sequencer/sequencer_state.h"
#include "songlists/pre_listen.h"

#include <algorithm>

namespace zv {

namespace {

constexpr int kBacktrackPlayer = 18;
constexpr int kUiTextRenderTitle = 510, kUiTextRenderProgress = 511;

// Slots 0 and 1 index the per-deck arrays, so this test comes before each of those accesses.
bool IsDeck(int p) { return p == 0 || p == 1; }

bool VideoBackground(App& app) { return app.play.window && app.play.window->VideoBackgroundActive(); }

// Only the deck of the current song ends the song on stage; the pre-listen
// player's end goes to its panel alone. The pads and the backtrack player
// have owners that are not built: their ends change nothing here.
void EndOfSound(App& app, int p) {
    PlaybackState& s = app.play;
    if (p == kPreListenSlot) {
        PreListenEnded(app);
        return;
    }
    if (!IsDeck(p)) return;
    // With a background video the CurrentDeck and JustStopped tests below do not apply: deck 1
    // alone can end the song, and the end of deck 0 is dropped.
    if (VideoBackground(app)) {
        // The audio song plays on deck 1 behind a video.
        if (p == 1 && !app.seq.peers.IsMixing) app.seq.SongEnded.store(true);
        return;
    }
    // During a crossfade the ends of both decks are dropped, so an outgoing song that runs out
    // cannot end the incoming one.
    if (p != app.media.CurrentDeck || app.seq.peers.IsMixing) return;
    // Under JustStopped only the end of a play begun before the Stop is stale.
    if (app.seq.peers.JustStopped && !s.DeckPlayBeganAfterStop[static_cast<size_t>(p)]) return;
    if (app.media.IsAudioGroove) {
        if (s.NothingFollows())
            StopPlayback(app);
        else
            LoadNextInList(app);
        return;
    }
    app.seq.SongEnded.store(true);
}

// A failed open of the queued next song leaves no dead deck behind.
void OpenFinished(App& app, int p, int result) {
    if (result != 0 && IsDeck(p) && p != app.media.CurrentDeck) app.media.PreloadedNextAudio = false;
}

// Adds both channels and scales them to 0..99: left 20000 and right 10000 give 30000 * 0.0016 =
// 48. Two full channels give 99.2, which rounds to 99.
void Level(App& app, int p, int left, int right) {
    if (p != app.media.CurrentDeck) return;
    const int l = std::clamp(left, 0, 31000), r = std::clamp(right, 0, 31000);
    app.media.AudioLevel = static_cast<int>(std::clamp<long>(RoundHalfEven((l + r) * 0.0016), 0, 99));
}

}  // namespace

void OnPlayerEvent(App& app, const platform::AudioEvent& ev) {
    PlaybackState& s = app.play;
    IPlaybackWindow* w = s.window.get();
    const int p = ev.slot;
    switch (ev.code) {
    case platform::kEvEndOfSound: EndOfSound(app, p); break;
    case platform::kEvStarted:
        // A play begun under JustStopped stores true and its end counts; one begun earlier stores
        // false, so an end that arrives after the Stop is ignored.
        if (IsDeck(p)) s.DeckPlayBeganAfterStop[static_cast<size_t>(p)] = app.seq.peers.JustStopped;
        break;
    case platform::kEvStopped: break;
    case platform::kEvLoaded:
        if (w) {
            w->HideLabelSave();
            w->DefaultMousePointer();
        }
        app.media.AudioOpening = false;
        OpenFinished(app, p, ev.a);
        if (w && w->Picture1Visible() && !w->MediaExplorerVisible() && p != kBacktrackPlayer &&
            w->MainWindowVisible())
            w->FocusPicture1();
        break;
    case platform::kEvLoadedAsync:
        if (w) {
            w->DefaultMousePointer();
            w->HideLabelSave();
        }
        app.media.AudioOpening = false;
        if (ev.a != 0) {
            const std::string path = app.media.PreloadedPath.empty() ? s.NextSong.File : app.media.PreloadedPath;
            ShowStatus(app.core.services, "error while reading - :" + path);
        }
        OpenFinished(app, p, ev.a);
        break;
    case platform::kEvLevels: Level(app, p, ev.a, ev.b); break;
    case platform::kEvBpm:
        if (IsDeck(p)) s.DeckBpm[static_cast<size_t>(p)] = ev.value;  // as detected, unscaled
        break;
    case platform::kEvAnalyzeStarted:
        if (IsDeck(p)) s.DeckWaveformPercent[static_cast<size_t>(p)] = 0;
        break;
    case platform::kEvAnalyzeProgress:
        if (IsDeck(p)) s.DeckWaveformPercent[static_cast<size_t>(p)] = ev.a;
        break;
    case platform::kEvAnalyzeDone: break;
    case platform::kEvCueSet: app.media.PreListenCueMs = ev.b; break;
    case platform::kEvRenderStarted:
        if (!s.BatchRenderBusy && w)
            w->ShowWaitWindow(Ui(app.core.lang, kUiTextRenderTitle), "..initialize Export..", false);
        break;
    case platform::kEvRenderProgress:
        // Values above 100 stay off the wait window but are still stored below, and a batch render
        // updates the percentage without touching this window.
        if (!s.BatchRenderBusy && ev.a <= 100 && w)
            w->SetWaitSubtitle(Ui(app.core.lang, kUiTextRenderProgress) + " " + std::to_string(ev.a) + " %");
        s.BatchRenderPercent = ev.a;
        break;
    case platform::kEvRenderDone: OnRenderFinished(app, p, ev.a); break;
    default: break;
    }
}

}  // namespace zv
