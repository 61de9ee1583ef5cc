/*
 * Turns the position slider and the locator buttons into seeks in the current song. A press sets
 * SliderSeekPending, which keeps playback from moving the slider; a change or a commit clears it
 * after the seek, while losing focus drops it without one. The slider works in percent, scaled by
 * the length for the song's kind: event time for MIDI, milliseconds for audio and video.
 */
#include "playback/slider_locators.h"

#include "core/app.h"
#include "editor/locators.h"
#include "media/audio_controls.h"
#include "media/video/video_songs.h"
#include "song/lyric_engine.h"
#include "sequencer/song_bridge.h"
#include "media/media_state.h"
#include "playback/playback_state.h"
#include "playback/tempo_key_state.h"
#include "song/song_model.h"

#include <cmath>
#include <cstddef>

namespace zv {

namespace {

void ShowLoopLocatorButtons(App& app) {
    if (ITransportControlsWindow* w = app.controls.window.get()) w->ShowLoopLocatorButtons();
}

// The time of the MIDI song's last event: its length in song time.
std::int64_t MidiSongLength(const App& app) {
    const std::int32_t n = app.song.EvCount;
    // EvCount is itself the index of the last event, so with 3 events EvTime needs at least 4
    // entries; a shorter table or no events gives length 0.
    if (n <= 0 || static_cast<std::size_t>(n) >= app.song.EvTime.size()) return 0;
    return app.song.EvTime[static_cast<std::size_t>(n)];
}

}  // namespace

std::int64_t SliderSeekTarget(int sliderValue, std::int64_t songLength) {
    const std::int16_t v = static_cast<std::int16_t>(sliderValue);
    // At 25 percent of 1001 the result is 250.25, floored to 250. A negative slider value gives 0.
    const double t = std::floor(v / 100.0 * static_cast<double>(songLength));
    return t > 0 ? static_cast<std::int64_t>(t) : 0;
}

void SliderTime_Press(App& app) { app.controls.SliderSeekPending.store(true); }

void SliderTime_LostFocus(App& app) { app.controls.SliderSeekPending.store(false); }

void SliderTime_Change(App& app) {
    IPlaybackWindow* w = app.play.window.get();
    ITransportControlsWindow* controls = app.controls.window.get();
    // No seek is made while the logo shows, but the pending flag is still cleared and the focus
    // returned.
    if (!(w && w->LogoVisible())) {
        const int value = controls ? controls->SliderValue() : 0;
        switch (app.media.SongKind) {
        case kKindMidi:
            SeekToTick(app, static_cast<std::int32_t>(SliderSeekTarget(value, MidiSongLength(app))), true);
            break;
        case kKindAudio:
            SeekAudio(app, SliderSeekTarget(value, app.media.AudioLengthMs), 0);
            break;
        case kKindVideo:
            SeekVideo(app, SliderSeekTarget(value, app.media.AudioLengthMs));
            break;
        default:
            break;
        }
    }
    app.controls.SliderSeekPending.store(false);
    FocusPicture1(w);
}

void CommitSliderSeek(App& app) {
    if (!app.controls.SliderSeekPending.load()) return;
    SliderTime_Change(app);
}

void ShowSongPositionOnSlider(App& app, int percent) {
    if (app.controls.SliderSeekPending.load()) return;
    if (ITransportControlsWindow* w = app.controls.window.get()) w->SetSliderValue(percent);
}

void CmdLoc1_MouseDown(App& app, int index, int button) {
    // Buttons 0 to 9 stand for locators 1 to 10, which leaves 0 free to mean no locator in the
    // loop choices below.
    if (index >= 0 && index <= 9) {
        if (button == kMouseLeft)
            GotoLocator(app, index + 1, false);
        else if (button == kMouseRight)
            RequestLocatorJump(app, index + 1);
    }
    FocusPicture1(app.play.window.get());
}

void CmdLoc2_MouseDown(App& app, int index, int button) {
    if (index >= 0 && index <= 9 && (button == kMouseLeft || button == kMouseRight)) {
        const auto n = static_cast<std::uint8_t>(index + 1);
        std::uint8_t& chosen = button == kMouseLeft ? app.song.LoopStartLocator : app.song.LoopEndLocator;
        // A second click on the same button clears its role: button 2 stores 3, then 0. If the
        // start is 3 and the end also becomes 3, both drop to 0 below.
        chosen = chosen == n ? 0 : n;
        ShowLoopLocatorButtons(app);
        // One locator cannot be both start and end: choosing it for the
        // second role clears both.
        if (app.song.LoopStartLocator == app.song.LoopEndLocator) {
            app.song.LoopStartLocator = 0;
            app.song.LoopEndLocator = 0;
            ShowLoopLocatorButtons(app);
        }
    }
    FocusPicture1(app.play.window.get());
}

}  // namespace zv
