#include "playback/player_events.h"

#include "core/app.h"
#include "playback/mp3_export.h"
#include "playback/running_order.h"
#include "playback/transport.h"
#include "sequencer/sequencer.h"

#include <algorithm>

namespace zv {

namespace {

constexpr int kFirstPadPlayer = 3, kLastPadPlayer = 12, kPreListenPlayer = 2, kBacktrackPlayer = 18;
constexpr int kUiTextRenderTitle = 510, kUiTextRenderProgress = 511;

bool IsDeck(int p) { return p == 0 || p == 1; }

// Only the deck of the current song ends the song on stage.
void EndOfSound(App& app, int p) {
    PlaybackState& s = app.play;
    IPlaybackPeers& peers = *s.peers;
    if (p >= kFirstPadPlayer && p <= kLastPadPlayer) {
        peers.PadInactive(p - 2);
        return;
    }
    if (p == kBacktrackPlayer) {
        if (peers.BacktrackPlaying()) peers.LoadNextBacktrack();
        return;
    }
    if (p == kPreListenPlayer) {
        peers.PreListenEnded();
        return;
    }
    if (!IsDeck(p)) return;
    if (peers.VideoBackgroundActive()) {
        // The audio song plays on deck 1 behind a video.
        if (p == 1 && !s.IsMixing) s.SongEnded.store(true);
        return;
    }
    if (p != s.CurrentDeck || s.IsMixing) return;
    // Under JustStopped only the end of a play begun before the Stop is stale.
    if (s.JustStopped && !s.DeckPlayBeganAfterStop[static_cast<size_t>(p)]) return;
    if (peers.DeckReverse(p) && peers.DjPanelVisible()) return;
    if (s.IsAudioGroove) {
        if (s.NothingFollows())
            peers.StopSong();
        else
            LoadNextInList(app);
        return;
    }
    s.SongEnded.store(true);
}

// A failed open of the queued next song leaves no dead deck behind.
void OpenFinished(App& app, int p, int result) {
    PlaybackState& s = app.play;
    if (result != 0 && IsDeck(p) && p != s.CurrentDeck) s.PreloadedNextAudio = false;
}

void Level(App& app, int p, int left, int right) {
    PlaybackState& s = app.play;
    if (p != s.CurrentDeck) return;
    const int l = std::clamp(left, 0, 31000), r = std::clamp(right, 0, 31000);
    s.AudioLevel = static_cast<int>(std::clamp<long>(RoundHalfEven((l + r) * 0.0016), 0, 99));
    if (s.IsMixing) return;
    // The editor stops the song half a second before its end; only a playing
    // deck is paused, so later levels never resume it.
    if (s.peers->SongEditorOpen() && app.media.AudioPosMs > app.media.PlayLengthMs - 500 &&
        s.peers->PlayerState(p) == 1)
        pause_resume(app);
}

}  // namespace

void OnPlayerEvent(App& app, const platform::AudioEvent& ev) {
    PlaybackState& s = app.play;
    IPlaybackPeers& peers = *s.peers;
    const int p = ev.slot;
    switch (ev.code) {
    case platform::kEvEndOfSound: EndOfSound(app, p); break;
    case platform::kEvStarted:
        if (p >= kFirstPadPlayer && p <= kLastPadPlayer) peers.PadActive(p - 2);
        if (IsDeck(p)) s.DeckPlayBeganAfterStop[static_cast<size_t>(p)] = s.JustStopped;
        break;
    case platform::kEvStopped:
        if (p >= kFirstPadPlayer && p <= kLastPadPlayer) peers.PadInactive(p - 2);
        break;
    case platform::kEvLoaded:
        peers.HideLabelSave();
        peers.DefaultMousePointer();
        s.AudioOpening = false;
        if (peers.DjPanelVisible() && IsDeck(p)) {
            peers.PlayerAnalyzeWave(p);
            peers.WaveViewReset(0);
            peers.WaveViewReset(1);
            s.DeckNeedsRefresh[static_cast<size_t>(p)] = true;
        }
        OpenFinished(app, p, ev.a);
        if (peers.Picture1Visible() && !peers.MediaExplorerVisible() && !peers.DjPanelVisible() &&
            p != kBacktrackPlayer && peers.MainWindowVisible())
            peers.FocusPicture1();
        break;
    case platform::kEvLoadedAsync:
        peers.DefaultMousePointer();
        peers.HideLabelSave();
        if (peers.DjPanelVisible() && IsDeck(p)) {
            peers.WaveViewReset(p);
            s.DeckNeedsRefresh[static_cast<size_t>(p)] = true;
            peers.PlayerAnalyzeWave(p);
        }
        s.AudioOpening = false;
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
    case platform::kEvAnalyzeDone:
        peers.DjAction(p + 1);
        peers.EditWaveAnalysisDone();
        break;
    case platform::kEvCueSet: s.PreListenCueMs = ev.b; break;
    case platform::kEvRenderStarted:
        if (!s.BatchRenderBusy)
            peers.ShowWaitWindow(Ui(app.core.lang, kUiTextRenderTitle), "..initialize Export..", false);
        break;
    case platform::kEvRenderProgress:
        if (!s.BatchRenderBusy && ev.a <= 100)
            peers.SetWaitSubtitle(Ui(app.core.lang, kUiTextRenderProgress) + " " + std::to_string(ev.a) + " %");
        s.BatchRenderPercent = ev.a;
        break;
    case platform::kEvRenderDone: OnRenderFinished(app, p, ev.a); break;
    default: break;
    }
}

}  // namespace zv
