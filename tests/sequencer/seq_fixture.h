/*
 * Lets a test drive the real sequencer by hand and read back what it sent. Build connects the
 * fakes to the app and opens the devices, a song is then put into the table, and StartAtZero seeks
 * and starts the clock; from there each firing of the manual clock runs the tick, whose output
 * collects in the recorder. The fakes are shared between the fixture and the app, so a test can
 * script or inspect them while the sequencer uses them. Settings have to be refreshed before the
 * start, because the period is computed from them.
 */
#pragma once
// A sequencer with recording outputs, a manual clock, recording hooks and a
// song table filled by hand (or from SMF bytes), for the sequencer's tests.

#include "core/app.h"
#include "core/core_state.h"
#include "platform/clock/playback_clock.h"
#include "platform/midi/midi_recorder.h"
#include "sequencer/sequencer.h"
#include "sequencer/sequencer_state.h"
#include "song/song_load.h"
#include "song/song_model.h"
#include "tests/support/fake_services.h"
#include "tests/support/recording_sequencer_hooks.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace zv::test {

// Records the milliseconds of every wait; Esc can be scripted per wait.
class RecordingWait : public platform::IBlockingWait {
public:
    std::vector<int> waits;
    std::vector<bool> escOnWait;  // answer of wait k (default false)
    // Runs after the wait is noted and before its answer is looked up, so a test can act in the
    // middle of a wait and even set the answer for it.
    std::function<void(int)> onWait;
    bool Wait(int ms, bool escAborts) override {
        waits.push_back(ms);
        if (onWait) onWait(ms);
        std::size_t k = waits.size() - 1;
        // A wait that Esc may not abort ignores its scripted answer, and waits past the end of the
        // script return false.
        return escAborts && k < escOnWait.size() && escOnWait[k];
    }
};

class NullSynth : public BuiltInSynth {
public:
    // One list for all methods, so a test can compare the order of calls across them; the first
    // word of an entry tells the method.
    std::vector<std::string> calls;
    void SendData(std::uint8_t st, std::uint8_t d1, std::uint8_t d2) override {
        // The temporary vector lives to the end of the full expression, so its data() stays valid
        // while Hex reads it.
        calls.push_back("data " + platform::MidiRecorder::Hex(std::vector<std::uint8_t>{st, d1, d2}.data(), 3));
    }
    void SendToSoundFontStream(std::uint8_t st, std::uint8_t d1, std::uint8_t d2) override {
        calls.push_back("stream " + platform::MidiRecorder::Hex(std::vector<std::uint8_t>{st, d1, d2}.data(), 3));
    }
    void SetDrumChannel(int ch, int on) override { calls.push_back("drum " + std::to_string(ch) + "," + std::to_string(on)); }
    void CloseStream() override { calls.push_back("close"); }
    void SendGsReset() override { calls.push_back("gsreset"); }
    void ApplyFineTuning(int p) override { calls.push_back("fine " + std::to_string(p)); }
    void SendStreamEvent(int a, int b, int c, int d, int e) override {
        calls.push_back("event " + std::to_string(a) + "," + std::to_string(b) + "," + std::to_string(c) + "," +
                        std::to_string(d) + "," + std::to_string(e));
    }
    void Zse_Set_RevSend(int reverb, int chorus) override {
        calls.push_back("revsend " + std::to_string(reverb) + "," + std::to_string(chorus));
    }
    void SendChannelEvent(int k, int v, int step, int ch) override {
        calls.push_back("chevent " + std::to_string(k) + "," + std::to_string(v) + "," + std::to_string(step) + "," +
                        std::to_string(ch));
    }
};

struct Ev {
    int time;
    int status;
    int d1 = 0;
    int d2 = 0;
    std::string text = {};
};

class SeqTest : public ::testing::Test {
protected:
    platform::MidiRecorder rec;  // before the app: the outputs record their close into it
    App app;
    // Refers into app, so app must be declared first. The reference also survives a rebuild of
    // app.seq in place, since the storage stays the same.
    SequencerState& s = app.seq;
    SongModel& song = app.song;
    std::shared_ptr<platform::ManualClock> clock = std::make_shared<platform::ManualClock>();
    std::shared_ptr<seq_hooks_fake::RecordingSequencerNeighbours> hooks =
        std::make_shared<seq_hooks_fake::RecordingSequencerNeighbours>();
    std::shared_ptr<RecordingWait> wait = std::make_shared<RecordingWait>();
    std::shared_ptr<RecordingStatus> status = std::make_shared<RecordingStatus>();

    void SetUp() override { Build(1); }

    // Fresh outputs: `n` recording devices, all open, recorder emptied.
    void Build(int n) {
        app.core.services.wait = wait;
        app.core.services.status = status;
        RefreshSequencerSettings(app);
        s.clockOverride = clock;
        hooks->Fill(s.hooks);
        s.window = hooks;
        s.deviceMenu = hooks;
        std::vector<std::unique_ptr<platform::MidiOutDevice>> devs;
        for (int d = 0; d < n; ++d)
            devs.push_back(std::make_unique<platform::RecordingMidiOut>(rec, d, "Dev" + std::to_string(d)));
        InstallMidiOutDevices(s, std::move(devs));
        for (int d = 0; d < n; ++d) s.outs.open(d);
        rec.clear();
    }

    // A song table with 120 BPM in entry 0 and the given events (slot 1 on).
    void SetSong(const std::vector<Ev>& evs, std::vector<int> bpms = {120}) {
        for (std::size_t i = 0; i < evs.size(); ++i) {
            // Events fill slots 1 to n, so EvCount is both their number and the last slot used.
            // Slots above it keep what an earlier, longer song left there.
            const int k = static_cast<int>(i) + 1;
            song.EvStatus[k] = static_cast<std::uint8_t>(evs[i].status);
            song.EvData1[k] = static_cast<std::uint8_t>(evs[i].d1);
            song.EvData2[k] = static_cast<std::uint8_t>(evs[i].d2);
            song.EvTime[k] = evs[i].time;
            song.EvText.Set(k, evs[i].text);
        }
        song.EvCount = static_cast<int>(evs.size());
        song.TempoCount = static_cast<int>(bpms.size());
        for (std::size_t i = 0; i < bpms.size(); ++i) {
            song.TempoBpm[i] = bpms[i];
            // 120 BPM gives 500 ms a quarter. The division is in floating point, so a tempo of 0
            // gives infinity instead of trapping; the zero-tempo test relies on this.
            song.TempoMsPerQuarter[i] = 60000.0 / bpms[i];
        }
        song.BeatsPerBar = 4;
        song.BeatUnitNote = 4;
        song.BeatUnit = 1.0;
    }

    bool LoadBytes(const std::string& bytes) {
        SongLoadOptions opt;
        LoadReport rep;
        return LoadSongFromBytes(song, bytes, opt, rep);
    }

    // The play start of the tests: seek to 0, then the clock.
    void StartAtZero() {
        s.TicksPerPeriod = s.settings.ClockPeriod * s.TickFactor.load();
        SeekToTick(s, song, 0, true);
        // Clears after the seek, so whatever the seek sent stays out of the results, and before
        // the clock start, so whatever the start sends is kept.
        rec.clear();
        ASSERT_TRUE(StartClockFor(s, song));
    }

    // Messages with the tick call that sent them (call = SongPos / period).
    std::vector<std::pair<int, std::string>> Timed() const {
        std::vector<std::pair<int, std::string>> out;
        for (const auto& e : rec.entries()) {
            if (e.kind != platform::MidiRecorder::Kind::Short && e.kind != platform::MidiRecorder::Kind::SysEx)
                continue;
            auto b = rec.bytesOf(e);
            // Adding 0.5 rounds to the nearest call: with a period of 10, position 19.999 gives 2,
            // not 1. The period is the one in force when Timed is called, so a tempo change during
            // the song rescales earlier entries too.
            out.push_back({static_cast<int>(e.songPos / s.TicksPerPeriod.load() + 0.5),
                           platform::MidiRecorder::Hex(b.data(), b.size())});
        }
        return out;
    }

    std::vector<std::string> Msgs() const { return rec.messages(); }
};

}  // namespace zv::test
