// Onset timing: the tick runs once a clock period, yet every message leaves
// carrying its own due time, so the outputs that schedule play each event at
// its place in the song plus one fixed latency, however the events fall
// between the calls.

#include "tests/sequencer/seq_fixture.h"

#include "platform/midi/gm_synth_port.h"

#include <filesystem>

namespace zv::test {
namespace {

constexpr std::int64_t kMs = 1'000'000;
const std::vector<Ev> kIrregular = {{3, 0x90, 60, 100},  {17, 0x90, 62, 100}, {26, 0x90, 64, 100},
                                    {39, 0x90, 65, 100}, {41, 0x90, 67, 100}, {58, 0x90, 69, 100},
                                    {5000, 0x90, 71, 1}};

class Onset : public SeqTest {};

// A clock whose calls come at k periods plus a changing wake-up delay: the
// recording device's onsets sit at the song time plus the schedule latency.
TEST_F(Onset, RecordingDeviceOnsetsFollowTheSongNotTheCalls) {
    struct Row {
        double factor;
        std::int64_t jitterNs[3];
    } rows[] = {{1.0, {0, 0, 0}}, {1.0, {1'500'000, 40'000, 700'000}}, {2.0, {0, 900'000, 250'000}},
                {0.5, {300'000, 0, 1'200'000}}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.factor);
        SetSong(kIrregular);
        s.TickFactor = r.factor;
        StartAtZero();
        const std::int64_t latency = s.outs.scheduleLatency();
        EXPECT_EQ(latency, ScheduleLatencyNs(s.settings.ClockPeriod));
        std::int64_t now = 0;
        rec.setClock([&] { return now; });
        const int periodMs = s.settings.ClockPeriod;
        for (int k = 1; k <= 15; ++k) {
            const std::int64_t jitter = r.jitterNs[k % 3];
            now = k * periodMs * kMs + jitter;
            SequencerTick(s, song, jitter);
        }
        int notes = 0;
        for (const auto& e : rec.entries()) {
            if (e.ev < 0) continue;
            ++notes;
            const auto songNs = static_cast<std::int64_t>(e.evTime / r.factor * 1e6);
            EXPECT_NEAR(static_cast<double>(e.playNs - songNs), static_cast<double>(latency), 2.0) << e.evTime;
            EXPECT_LE(e.tNs, e.playNs) << "sent after its sounding time";
        }
        EXPECT_EQ(notes, 6);
        StopClock(s);
        rec.clear();
        rec.setClock([] { return std::int64_t{0}; });
    }
}

TEST_F(Onset, MessagesOutsideTheTickAreDueWhenSent) {
    SetSong(kIrregular);
    StartAtZero();
    std::int64_t now = 5 * kMs;
    rec.setClock([&] { return now; });
    SendMidiShort(s, 0xB0, 7, 100);
    ASSERT_EQ(rec.entries().size(), 1u);
    EXPECT_EQ(rec.entries()[0].playNs, now + s.outs.scheduleLatency());
    StopClock(s);
}

// The GM port's render, offline: each note starts at its own sample (the
// block is one clock period, the port's latency), not at a block start.
TEST_F(Onset, GmPortStartsEachNoteAtItsSample) {
    const char* font = "/usr/share/sounds/sf2/TimGM6mb.sf2";
    if (!std::filesystem::exists(font)) GTEST_SKIP() << "test SoundFont not installed";
    constexpr int kRate = 48000;
    const int period = s.settings.ClockPeriod;
    platform::GmSynthPort::Config cfg;
    cfg.fontCandidates = {font};
    cfg.sampleRate = kRate;
    cfg.blockFrames = period * kRate / 1000;
    cfg.mode = platform::GmSynthPort::Mode::Offline;
    cfg.externalRender = true;
    auto owned = std::make_unique<platform::GmSynthPort>(cfg);
    platform::GmSynthPort* port = owned.get();
    std::vector<std::pair<int, std::int64_t>> starts;  // note, frame
    port->setApplyObserver([&](const std::uint8_t* b, std::size_t len, std::int64_t frame) {
        if (len == 3 && (b[0] & 0xF0) == 0x90 && b[2] > 1) starts.push_back({b[1], frame});
    });
    std::vector<std::unique_ptr<platform::MidiOutDevice>> devs;
    devs.push_back(std::move(owned));
    InstallMidiOutDevices(s, std::move(devs));
    ASSERT_TRUE(s.outs.open(0));
    ASSERT_TRUE(port->waitReady());

    SetSong(kIrregular);
    s.TicksPerPeriod = period * s.TickFactor.load();
    SeekToTick(s, song, 0, true);
    std::vector<float> l(static_cast<std::size_t>(cfg.blockFrames)), r(l.size());
    for (int k = 0; k < 8; ++k) {
        SequencerTick(s, song);
        port->render(l.data(), r.data(), cfg.blockFrames);
    }
    const std::vector<std::pair<int, std::int64_t>> expected = {
        {60, 3 * 48}, {62, 17 * 48}, {64, 26 * 48}, {65, 39 * 48}, {67, 41 * 48}, {69, 58 * 48}};
    EXPECT_EQ(starts, expected);
}

}  // namespace
}  // namespace zv::test
