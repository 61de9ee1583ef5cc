#pragma once
// Shared by the sequencer's fuzz targets: a sequencer on a recording device
// and a manual clock, driven by a script of operations read from the input,
// with the invariants every run must keep.

#include "core/app.h"
#include "platform/clock/playback_clock.h"
#include "platform/midi/midi_recorder.h"
#include "sequencer/sequencer.h"
#include "sequencer/sequencer_state.h"
#include "song/song_model.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

namespace zv::fuzzseq {

struct Rig {
    platform::MidiRecorder rec{1 << 16, 1 << 20};
    std::unique_ptr<App> app = std::make_unique<App>();
    std::shared_ptr<platform::ManualClock> clock = std::make_shared<platform::ManualClock>();

    Rig() {
        SequencerState& s = app->seq;
        RefreshSequencerSettings(*app);
        s.clockOverride = clock;
        std::vector<std::unique_ptr<platform::MidiOutDevice>> devs;
        devs.push_back(std::make_unique<platform::RecordingMidiOut>(rec, 0, "Dev0"));
        InstallMidiOutDevices(s, std::move(devs));
        s.outs.open(0);
    }

    // No message with a data byte above 127 ever left.
    void CheckSent() const {
        for (const auto& e : rec.entries()) {
            if (e.kind != platform::MidiRecorder::Kind::Short) continue;
            const auto b = rec.bytesOf(e);
            for (std::size_t i = 1; i < b.size(); ++i)
                if (b[i] > 127) std::abort();
        }
    }
};

// Plays the loaded table under a script: each pair of bytes is an operation
// and its argument (ticks, seeks, rewinds, fast forwards, transpositions,
// mutes), then silences everything and checks the invariants.
inline void PlayScript(Rig& r, const std::uint8_t* ops, std::size_t n) {
    SequencerState& s = r.app->seq;
    SongModel& song = r.app->song;
    s.TicksPerPeriod = s.settings.ClockPeriod * s.TickFactor.load();
    SeekToTick(s, song, 0, true);
    StartClockFor(s, song);
    const std::int32_t end = song.EvCount > 0 ? song.EvTime[static_cast<std::size_t>(song.EvCount)] : 0;
    for (std::size_t i = 0; i + 1 < n && i < 256; i += 2) {
        const int arg = ops[i + 1];
        std::int32_t target = static_cast<std::int32_t>(static_cast<std::int64_t>(end) * arg / 200) - 50;
        switch (ops[i] % 8) {
            case 0: r.clock->fire(arg + 1); break;
            case 1: SeekToTick(s, song, target, (arg & 1) != 0); break;
            case 2: RewindTo(*r.app, target); break;
            case 3: FastForwardTo(*r.app, target); break;
            case 4: TransposeUp(s); break;
            case 5: TransposeDown(s); break;
            case 6: ApplyMuteList(s, std::to_string(arg % 18) + "," + std::to_string(arg / 18)); break;
            case 7:
                if (!ClockRunning(s)) StartClockFor(s, song);
                break;
        }
    }
    StopClock(s);
    SilenceAll(s);
    if (s.outs.soundingCount() != 0) std::abort();
    r.CheckSent();
    r.rec.clear();
}

}  // namespace zv::fuzzseq
