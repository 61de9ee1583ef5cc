// The mixer's timed paths not measured elsewhere: a control's change to its
// message on the output, idle and while a thread clock dispatches 128 note
// events a tick; the channel panel's 200 ms tick; the drum page's 100 ms
// tick with the view of 128 notes drawn; and the master MIDI fader, whose
// channel volumes end in a 5 ms pause. Each reports median, p99 and max in
// its counters (milliseconds).

#include "core/app.h"
#include "core/core_state.h"
#include "mixer/channel_manager.h"
#include "mixer/master.h"
#include "mixer/mixer_state.h"
#include "mixer/ui/channel_detail.h"
#include "platform/midi/midi_device.h"
#include "platform/time/blocking_wait.h"
#include "platform/time/monotonic_clock.h"
#include "sequencer/sequencer.h"
#include "sequencer/sequencer_state.h"
#include "song/song_model.h"
#include "songsettings/channel_defaults.h"
#include "songsettings/songsettings_state.h"

#include <benchmark/benchmark.h>

#include <QStackedWidget>
#include <QWidget>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <span>
#include <thread>
#include <vector>

namespace bench_mixer {

using namespace zv;
using BenchClock = std::chrono::steady_clock;

std::int64_t NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(BenchClock::now().time_since_epoch()).count();
}

void Report(benchmark::State& st, std::vector<double>& ms) {
    if (ms.empty()) return;
    std::sort(ms.begin(), ms.end());
    st.counters["median_ms"] = ms[ms.size() / 2];
    st.counters["p99_ms"] = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
    st.counters["max_ms"] = ms.back();
}

// An output that stamps the moment the watched controller reaches it.
class StampingOut : public platform::MidiOutDevice {
public:
    std::atomic<std::int64_t> stampNs{0};
    std::atomic<int> watchedStatus{-1}, watchedController{-1};
    std::string name() const override { return "Stamp"; }
    bool open() override { return true; }
    void close() override {}
    bool sendShort(const std::uint8_t* b, std::size_t len) override {
        if (len >= 2 && b[0] == watchedStatus.load() && b[1] == watchedController.load()) stampNs = NowNs();
        return true;
    }
    bool sendSysEx(std::span<const std::uint8_t>) override { return true; }
    void setScheduleLatency(std::int64_t) override {}
};

struct SendRig {
    App app;
    StampingOut* out = nullptr;
    SendRig() {
        RefreshSequencerSettings(app);
        SetChannelDefaults(app.seq, false);
        std::vector<std::unique_ptr<platform::MidiOutDevice>> devs;
        auto d = std::make_unique<StampingOut>();
        out = d.get();
        devs.push_back(std::move(d));
        InstallMidiOutDevices(app.seq, std::move(devs));
        app.seq.outs.open(0);
        out->watchedStatus = 0xB2;
        out->watchedController = 10;
    }
    // The pan of channel 3 moved: handler entry to the output, in ms.
    double PanToMessage(int v) {
        out->stampNs = 0;
        const std::int64_t t0 = NowNs();
        ChannelSliderValue(app, 3, ChannelSlider::Pan, v);
        const std::int64_t t1 = out->stampNs.load();
        return t1 > 0 ? static_cast<double>(t1 - t0) / 1e6 : 0.0;
    }
};

void BM_ControlToMessageIdle(benchmark::State& state) {
    SendRig r;
    std::vector<double> ms;
    int v = 0;
    for (auto _ : state) ms.push_back(r.PanToMessage(v++ % 128));
    Report(state, ms);
}
BENCHMARK(BM_ControlToMessageIdle)->Iterations(5000)->Unit(benchmark::kMicrosecond);

// A thread clock of 10 ms plays 64 note-ons and 64 note-offs a tick, from
// the start again whenever the song ends, while the pan moves every 2 ms.
void BM_ControlToMessageUnder128NotesATick(benchmark::State& state) {
    SendRig r;
    App& app = r.app;
    SongModel& song = app.song;
    int k = 1;
    for (int tick = 0; k + 128 <= kEvLastSlot; ++tick)
        for (int on = 1; on >= 0; --on)
            for (int n = 0; n < 64; ++n) {
                const auto slot = static_cast<std::size_t>(k++);
                song.EvStatus[slot] = static_cast<std::uint8_t>((on ? 0x90 : 0x80) + n % 16);
                song.EvData1[slot] = static_cast<std::uint8_t>(36 + (n / 16 * 7 + tick) % 60);
                song.EvData2[slot] = static_cast<std::uint8_t>(on ? 90 : 0);
                song.EvTime[slot] = tick * 10 + (on ? 0 : 5);
            }
    song.EvCount = k - 1;
    song.TempoCount = 1;
    song.TempoBpm[0] = 120;
    song.TempoMsPerQuarter[0] = 500.0;
    app.core.opt.ClockKind = 1;
    app.core.opt.ClockPeriod = 10;
    RefreshSequencerSettings(app);
    auto start = [&] {
        app.seq.TicksPerPeriod = 10.0;
        SeekToTick(app.seq, song, 0, true);
        StartClockFor(app.seq, song);
    };
    start();
    std::vector<double> ms;
    int v = 0;
    for (auto _ : state) {
        if (!app.seq.ClockRunning.load()) start();
        ms.push_back(r.PanToMessage(v++ % 128));
        state.PauseTiming();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        state.ResumeTiming();
    }
    StopClock(app.seq);
    SilenceAll(app.seq);
    Report(state, ms);
}
BENCHMARK(BM_ControlToMessageUnder128NotesATick)->Iterations(2000)->Unit(benchmark::kMicrosecond);

// What the panel asks of the window: a shown mixer, nothing more.
class BenchPanelHost : public mixer::IChannelPanelHost {
public:
    QStackedWidget* place = nullptr;
    bool MixerShown() const override { return true; }
    bool PanelShown() const override { return place->isVisible(); }
    void ShowPanel(bool shown) override { place->setVisible(shown); }
    void SetPanelWidth(int pixels) override { place->resize(pixels, place->height()); }
    void FocusKeySink() override {}
    std::string InstrumentCellText(int) const override { return "PIANO"; }
    std::string PopUp(const std::string&, int, int) override { return {}; }
    std::string PopUpAtCursor(const std::string&) override { return {}; }
};

struct PanelRig {
    App app;
    QWidget window;
    QStackedWidget* place = new QStackedWidget(&window);
    BenchPanelHost host;
    std::unique_ptr<mixer::ChannelDetailInterface> panel;
    PanelRig() {
        RefreshSequencerSettings(app);
        SetChannelDefaults(app.seq, false);
        songset::BuildDrumNoteNames(app.songset);
        songset::ResetDrumMapsLocked(app.seq);
        songset::SetDefaultDrumEdit(app.songset.DrumEdits);
        window.resize(900, 500);
        place->setGeometry(0, 0, 500, 400);
        host.place = place;
        window.show();
        panel = std::make_unique<mixer::ChannelDetailInterface>(app, place, host);
        app.mixer.SelectedChannel = 5;
        panel->UserControl_FirstPage();
        panel->SetVisible(true);
    }
};

// The 200 ms tick with the channel's values changing under it.
void BM_PanelTick(benchmark::State& state) {
    PanelRig r;
    SequencerState& s = r.app.seq;
    std::vector<double> ms;
    int i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ++i;
        s.ChPan[5] = i % 128;
        s.ChUserVolume[5] = 20 + i % 80;
        s.ChTranspose[5] = i % 24 - 12;
        s.ChMute[5] = static_cast<std::int16_t>(i % 2 ? -1 : 0);
        s.ChProgram[5] = i % 128;
        state.ResumeTiming();
        const auto t0 = BenchClock::now();
        r.panel->CheckTimer_Tick();
        ms.push_back(std::chrono::duration<double, std::milli>(BenchClock::now() - t0).count());
    }
    Report(state, ms);
}
BENCHMARK(BM_PanelTick)->Iterations(2000)->Unit(benchmark::kMicrosecond);

// The drum page's tick over a song using all 128 notes, a third of them hit
// since the last one, and the view painted.
void BM_DrumViewRedraw(benchmark::State& state) {
    PanelRig r;
    SongModel& song = r.app.song;
    for (int n = 0; n < 128; ++n) {
        const auto slot = static_cast<std::size_t>(n + 1);
        song.EvStatus[slot] = 0x99;
        song.EvData1[slot] = static_cast<std::uint8_t>(n);
        song.EvData2[slot] = 100;
        song.EvTime[slot] = n;
    }
    song.EvCount = 128;
    song.SongLoadCount.fetch_add(1);
    r.panel->CmdDrumEdit_Click();
    QWidget* view = r.panel->Control("DrumView");
    std::vector<double> ms;
    for (auto _ : state) {
        state.PauseTiming();
        for (std::size_t n = 0; n < 128; n += 3) r.app.seq.DrumNoteHit[n] = 255;
        state.ResumeTiming();
        const auto t0 = BenchClock::now();
        r.panel->CheckTimer2_Tick();
        view->repaint();
        ms.push_back(std::chrono::duration<double, std::milli>(BenchClock::now() - t0).count());
    }
    Report(state, ms);
}
BENCHMARK(BM_DrumViewRedraw)->Iterations(1000)->Unit(benchmark::kMicrosecond);

// The master MIDI fader moved: sixteen channel volumes and the 5 ms pause
// the synthesizers need after them.
void BM_SliderMidiVolToChannelVolumes(benchmark::State& state) {
    SendRig r;
    platform::SteadyMonotonicClock clock;
    r.app.core.services.wait = std::make_shared<platform::EventLoopBlockingWait>(clock, nullptr);
    r.out->watchedStatus = 0xBF;  // the last channel's volume ends the sends
    r.out->watchedController = 7;
    std::vector<double> ms, sends;
    int v = 1;
    for (auto _ : state) {
        r.out->stampNs = 0;
        const std::int64_t t0 = NowNs();
        mixer::SliderMidiVol_Change(r.app, 1 + v++ % 100);
        const std::int64_t t1 = NowNs();
        ms.push_back(static_cast<double>(t1 - t0) / 1e6);
        if (r.out->stampNs.load() > 0) sends.push_back(static_cast<double>(r.out->stampNs.load() - t0) / 1e6);
    }
    Report(state, ms);
    if (!sends.empty()) {
        std::sort(sends.begin(), sends.end());
        state.counters["sends_median_ms"] = sends[sends.size() / 2];
    }
}
BENCHMARK(BM_SliderMidiVolToChannelVolumes)->Iterations(300)->Unit(benchmark::kMillisecond);

}  // namespace bench_mixer
