// Speed of the mixer strip, reported only. The display tick's refresh on the
// real widgets, offscreen: with nothing changed (budget 0.5 ms and no
// repaint, counted as paint events) and with all sixteen instrument names
// changed (budget 2 ms); and a mute click from the handler's entry to the
// recording device's time stamp of its last note-off (budget 1 ms idle).
// This file starts the QApplication the widgets need, so it defines main.

#include "core/app.h"
#include "core/core_state.h"
#include "mixer/mixer_state.h"
#include "mixer/strip.h"
#include "mixer/ui/strip_ui.h"
#include "platform/midi/midi_recorder.h"
#include "sequencer/sequencer.h"
#include "sequencer/sequencer_state.h"
#include "shell/ui/mainw.h"
#include "tests/shell/shell_fakes.h"

#include <QtCore/QEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace bench_strip {

using namespace zv;

// Counts the paint events of the strip's cells.
class PaintCounter : public QObject {
public:
    long paints = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++paints;
        return false;
    }
};

struct StripRig {
    QTemporaryDir dir;
    App app;
    test::CallLog log;
    test::RecordingShellCalls calls{log};
    test::RecordingShellHooks hooks{log};
    test::RecordingMenuPresenter menus;
    test::FakePointer pointer;
    test::FakeMonotonicClock clock;
    std::shared_ptr<test::ManualTimerService> timers = std::make_shared<test::ManualTimerService>(clock);
    std::unique_ptr<shell::Mainw> w;
    PaintCounter counter;
    StripRig() {
        app.core.paths.ProgramFolder = dir.path().toStdString();
        hooks.Install(app);
        app.core.services.timers = timers;
        w = std::make_unique<shell::Mainw>(app, &calls, &menus, &pointer);
        w->shell().controls().at("FrameMixer").visible = true;
        w->PushControls();
        w->show();
        mixer::ConnectMixerStrip(app, *w);
        for (int ch = 1; ch <= 16; ++ch) {
            app.mixer.SoundNames.InstrumentNames[static_cast<std::size_t>(ch)] = "INSTRUMENT " + std::to_string(ch);
            app.mixer.SoundNames.InstrumentNames[static_cast<std::size_t>(ch + 20)] = "OTHER " + std::to_string(ch);
            app.seq.ChProgram[ch] = ch;
        }
        for (QLabel* l : w->findChildren<QLabel*>()) l->installEventFilter(&counter);
        mixer::DRAW_MIDI_LED_INFO(app);
        QCoreApplication::processEvents();
    }
};

void BM_RefreshNothingChanged(benchmark::State& state) {
    StripRig r;
    r.counter.paints = 0;
    for (auto _ : state) {
        mixer::DRAW_MIDI_LED_INFO(r.app);
        state.PauseTiming();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["paints"] = static_cast<double>(r.counter.paints);
}
BENCHMARK(BM_RefreshNothingChanged)->Unit(benchmark::kMicrosecond);

void BM_RefreshAllNamesChanged(benchmark::State& state) {
    StripRig r;
    int flip = 0;
    for (auto _ : state) {
        state.PauseTiming();
        flip ^= 1;
        for (int ch = 1; ch <= 16; ++ch) r.app.seq.ChProgram[ch] = ch + (flip ? 20 : 0);
        state.ResumeTiming();
        mixer::DRAW_MIDI_LED_INFO(r.app);
    }
}
BENCHMARK(BM_RefreshAllNamesChanged)->Unit(benchmark::kMicrosecond);

// Handler entry to the recorder's stamp of the mute's last note-off.
void BM_MuteClickToMessage(benchmark::State& state) {
    platform::MidiRecorder rec;
    App app;
    std::vector<std::unique_ptr<platform::MidiOutDevice>> devs;
    devs.push_back(std::make_unique<platform::RecordingMidiOut>(rec, 0, "Recorder"));
    InstallMidiOutDevices(app.seq, std::move(devs));
    app.seq.outs.open(0);
    for (auto _ : state) {
        state.PauseTiming();
        app.seq.ChMute[3] = 0;
        SendNoteMarked(app.seq, 0x92, 60, 100, 2, 60 + 32, true);
        rec.clear();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now().time_since_epoch();
        mixer::ChVol_Click(app, 3);
        state.PauseTiming();
        if (!rec.entries().empty())
            state.SetIterationTime(static_cast<double>(rec.entries().back().tNs -
                                                       std::chrono::duration_cast<std::chrono::nanoseconds>(start).count()) *
                                   1e-9);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_MuteClickToMessage)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace bench_strip

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
