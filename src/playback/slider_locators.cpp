#include "playback/slider_locators.h"

#include "core/app.h"
#include "editor/locators.h"

#include <cmath>
#include <cstddef>

namespace zv {

namespace {

ITransportControlsPeers& Peers(App& app) { return *app.controls.peers; }

// The time of the MIDI song's last event: its length in song time.
std::int64_t MidiSongLength(const App& app) {
    const std::int32_t n = app.song.EvCount;
    if (n <= 0 || static_cast<std::size_t>(n) >= app.song.EvTime.size()) return 0;
    return app.song.EvTime[static_cast<std::size_t>(n)];
}

}  // namespace

std::int64_t SliderSeekTarget(int sliderValue, std::int64_t songLength) {
    const std::int16_t v = static_cast<std::int16_t>(sliderValue);
    const double t = std::floor(v / 100.0 * static_cast<double>(songLength));
    return t > 0 ? static_cast<std::int64_t>(t) : 0;
}

void SliderTime_Press(App& app) { app.controls.SliderSeekPending.store(true); }

void SliderTime_LostFocus(App& app) { app.controls.SliderSeekPending.store(false); }

void SliderTime_Change(App& app) {
    ITransportControlsPeers& p = Peers(app);
    if (!p.LogoVisible()) {
        const int value = p.SliderValue();
        switch (app.play.SongKind) {
        case kKindMidi:
            p.SeekToTick(static_cast<std::int32_t>(SliderSeekTarget(value, MidiSongLength(app))), true);
            break;
        case kKindAudio:
            p.SeekAudio(SliderSeekTarget(value, app.media.AudioLengthMs), false);
            break;
        case kKindVideo:
            p.SeekVideo(SliderSeekTarget(value, app.media.AudioLengthMs));
            break;
        default:
            break;
        }
    }
    app.controls.SliderSeekPending.store(false);
    p.FocusPicture1();
}

void CommitSliderSeek(App& app) {
    if (!app.controls.SliderSeekPending.load()) return;
    SliderTime_Change(app);
}

void ShowSongPositionOnSlider(App& app, int percent) {
    if (app.controls.SliderSeekPending.load()) return;
    Peers(app).SetSliderValue(percent);
}

void CmdLoc1_MouseDown(App& app, int index, int button) {
    if (index >= 0 && index <= 9) {
        if (button == kMouseLeft)
            GotoLocator(app, index + 1, false);
        else if (button == kMouseRight)
            RequestLocatorJump(app, index + 1);
    }
    Peers(app).FocusPicture1();
}

void CmdLoc2_MouseDown(App& app, int index, int button) {
    if (index >= 0 && index <= 9 && (button == kMouseLeft || button == kMouseRight)) {
        const auto n = static_cast<std::uint8_t>(index + 1);
        std::uint8_t& chosen = button == kMouseLeft ? app.song.LoopStartLocator : app.song.LoopEndLocator;
        chosen = chosen == n ? 0 : n;
        Peers(app).ShowLoopLocatorButtons();
        // One locator cannot be both start and end: choosing it for the
        // second role clears both.
        if (app.song.LoopStartLocator == app.song.LoopEndLocator) {
            app.song.LoopStartLocator = 0;
            app.song.LoopEndLocator = 0;
            Peers(app).ShowLoopLocatorButtons();
        }
    }
    Peers(app).FocusPicture1();
}

}  // namespace zv
