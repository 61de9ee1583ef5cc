// The software GM port, rendered offline with the small test SoundFont.

#include "platform/midi/gm_synth_port.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <vector>

namespace zv::platform {
namespace {

const char* kFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";

class GmPort : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::filesystem::exists(kFont)) GTEST_SKIP() << "test SoundFont not installed";
        GmSynthPort::Config cfg;
        cfg.fontCandidates = {"/nonexistent.sf2", kFont};
        cfg.mode = GmSynthPort::Mode::Offline;
        cfg.blockFrames = 441;  // 10 ms at 44.1 kHz
        port = std::make_unique<GmSynthPort>(cfg);
        ASSERT_TRUE(port->open());
        ASSERT_TRUE(port->waitReady());
    }
    // Peak of `frames` rendered frames.
    float Render(int frames) {
        std::vector<float> l(static_cast<std::size_t>(frames)), r(static_cast<std::size_t>(frames));
        port->render(l.data(), r.data(), frames);
        float peak = 0;
        for (int i = 0; i < frames; ++i) peak = std::max({peak, std::fabs(l[static_cast<std::size_t>(i)]), std::fabs(r[static_cast<std::size_t>(i)])});
        return peak;
    }
    void Send(std::vector<std::uint8_t> b) { port->sendShort(b.data(), b.size()); }
    void SendSysEx(std::vector<std::uint8_t> b) { port->sendSysEx(b); }
    std::unique_ptr<GmSynthPort> port;
};

TEST_F(GmPort, SkipsAnUnusableFontAndPlaysAfterOneBlock) {
    EXPECT_EQ(port->fontPath(), kFont);
    Render(441);
    Send({0x90, 60, 110});
    EXPECT_LT(Render(441), 1e-5f);  // the note waits one block
    EXPECT_GT(Render(441 * 4), 0.001f);
}

TEST_F(GmPort, TwoByteProgramChangeReachesTheSynth) {
    Send({0xC1, 24});
    Render(882);
    EXPECT_EQ(port->programOf(1), 24);
}

TEST_F(GmPort, ResetsAndDrumParts) {
    const std::vector<std::vector<std::uint8_t>> resets = {
        {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7},
        {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7},
        {0xF0, 0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7},
        {0xF0, 0x7E, 0x7F, 0x09, 0x03, 0xF7},
        {0xF0, 0x7E, 0x7F, 0x09, 0x02, 0xF7}};
    for (const auto& r : resets) {
        Send({0xC2, 40});
        Send({0xB2, 7, 20});
        SendSysEx(r);
        Render(882);
        EXPECT_EQ(port->programOf(2), 0);
        EXPECT_EQ(port->ccOf(2, 7), 100);
        EXPECT_TRUE(port->isDrumChannel(9));
    }
    SendSysEx({0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x1A, 0x15, 0x02, 0x0F, 0xF7});
    Render(882);
    EXPECT_TRUE(port->isDrumChannel(10));
    SendSysEx({0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x1B, 0x15, 0x02, 0x00, 0xF7});  // bad checksum
    Render(882);
    EXPECT_FALSE(port->isDrumChannel(11));
}

TEST_F(GmPort, AllSoundOffSilencesAndTheNextNoteSounds) {
    Send({0x90, 60, 110});
    Render(4410);
    port->allSoundOffAndDrop();
    Render(441);
    // What is left after 10 ms is the effects' tail, far below the note.
    EXPECT_LT(Render(441), 0.01f);
    Send({0x90, 64, 110});
    EXPECT_GT(Render(441 * 4), 0.001f);
}

// Fundamental frequency of a held note: the autocorrelation peak of half a
// second of its sound, searched between 0.7 and 1.4 of the equal-tempered
// period (so neither an octave below nor above can win), refined by a
// parabola through the peak and its neighbours.
double HeldNoteFrequency(GmSynthPort& port, int note) {
    constexpr double kRate = 44100.0;
    std::vector<float> l(22050), r(22050);
    const std::uint8_t on[] = {0x90, static_cast<std::uint8_t>(note), 100};
    port.sendShort(on, 3);
    port.render(l.data(), r.data(), 8820);  // past the attack
    port.render(l.data(), r.data(), 22050);
    const std::uint8_t off[] = {0x90, static_cast<std::uint8_t>(note), 0};
    port.sendShort(off, 3);
    std::vector<float> scratch(44100);
    port.render(scratch.data(), scratch.data() + 22050, 22050);  // the release dies away
    const double nominal = kRate / (440.0 * std::pow(2.0, (note - 69) / 12.0));
    const int lo = static_cast<int>(nominal * 0.7), hi = static_cast<int>(nominal * 1.4) + 1;
    auto corr = [&](int lag) {
        double acc = 0;
        for (std::size_t i = 0; i + static_cast<std::size_t>(lag) < l.size(); ++i)
            acc += static_cast<double>(l[i]) * l[i + static_cast<std::size_t>(lag)];
        return acc / static_cast<double>(l.size() - static_cast<std::size_t>(lag));
    };
    int best = lo;
    double bestValue = corr(lo);
    for (int lag = lo + 1; lag <= hi; ++lag)
        if (const double c = corr(lag); c > bestValue) {
            bestValue = c;
            best = lag;
        }
    const double a = corr(best - 1), b = bestValue, c = corr(best + 1);
    const double denom = a - 2 * b + c;
    const double shift = denom != 0 ? 0.5 * (a - c) / denom : 0.0;
    return kRate / (best + shift);
}

TEST_F(GmPort, ScaleTuningOfAHundredCentsRaisesAHeldNoteBySemitone) {
    Send({0xC0, 73});  // a flute: nearly one partial
    Render(882);
    const double plain = HeldNoteFrequency(*port, 57);
    EXPECT_NEAR(plain, 220.0, 220.0 * 0.01);
    for (int noteClass = 0; noteClass < 12; ++noteClass) port->setScaleTuning(noteClass, 0, 100.0);
    const double tuned = HeldNoteFrequency(*port, 57);
    EXPECT_NEAR(tuned / plain, std::pow(2.0, 100.0 / 1200.0), std::pow(2.0, 100.0 / 1200.0) * 0.003);
}

TEST(GmPortLoad, NoteOnsBeforeTheFontAreDroppedOtherMessagesKept) {
    if (!std::filesystem::exists(kFont)) GTEST_SKIP();
    GmSynthPort::Config cfg;
    cfg.fontCandidates = {kFont};
    cfg.mode = GmSynthPort::Mode::Offline;
    GmSynthPort port(cfg);
    ASSERT_TRUE(port.open());
    const std::uint8_t pc[] = {0xC3, 30};
    EXPECT_TRUE(port.sendShort(pc, 2));
    ASSERT_TRUE(port.waitReady());
    std::vector<float> l(2048), r(2048);
    port.render(l.data(), r.data(), 2048);
    EXPECT_EQ(port.programOf(3), 30);
}

TEST(GmPortLoad, NoUsableFontFailsTheOpenWithAReport) {
    GmSynthPort::Config cfg;
    cfg.fontCandidates = {"/nonexistent.sf2"};
    cfg.mode = GmSynthPort::Mode::Offline;
    GmSynthPort port(cfg);
    std::string reported;
    port.setLoadFailedHandler([&](const std::string& f) { reported = f; });
    port.open();
    EXPECT_FALSE(port.waitReady());
    EXPECT_EQ(reported, "/nonexistent.sf2");
    EXPECT_FALSE(port.open());
}

// A live host whose thread wakes late for some blocks, or stalls and catches
// up: every note still starts at the frame its due time gives on the stream
// (one block plus the schedule latency after it was sent), never earlier
// and never later.
TEST(GmPortLive, ALateWakeUpMovesNoNote) {
    if (!std::filesystem::exists(kFont)) GTEST_SKIP();
    constexpr int kRate = 48000, kBlock = 256;
    constexpr std::int64_t kBlockNs = std::int64_t{kBlock} * 1'000'000'000 / kRate;
    std::int64_t now = 1'000'000'000;
    GmSynthPort::Config cfg;
    cfg.fontCandidates = {kFont};
    cfg.sampleRate = kRate;
    cfg.blockFrames = kBlock;
    cfg.externalRender = true;
    GmSynthPort port(cfg);
    port.setClock([&] { return now; });
    ASSERT_TRUE(port.open());
    ASSERT_TRUE(port.waitReady());
    std::vector<std::int64_t> starts;
    port.setApplyObserver([&](const std::uint8_t* b, std::size_t len, std::int64_t frame) {
        if (len == 3 && (b[0] & 0xF0) == 0x90 && b[2] > 0) starts.push_back(frame);
    });
    std::vector<float> l(kBlock), r(kBlock);
    const std::int64_t origin = now;
    auto renderBlock = [&](int k, std::int64_t lateNs) {
        now = origin + k * kBlockNs + lateNs;
        port.render(l.data(), r.data(), kBlock);
    };
    renderBlock(0, 0);
    struct Case {
        std::int64_t sentAfterNs;  // after the start of block k - 1
        std::int64_t lateNs;       // how late block k's render wakes
    } cases[] = {{1'007'000, 0}, {1'007'000, 3'000'000}, {4'007'000, 3'000'000},
                 {207'000, 5'000'000}, {2'507'000, 1'500'000}};
    int k = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(k);
        renderBlock(k, 0);  // block k - 1 of the note's schedule
        now = origin + k * kBlockNs + c.sentAfterNs;
        const std::uint8_t on[3] = {0x90, 60, 100}, off[3] = {0x80, 60, 0};
        port.sendShort(on, 3);
        const std::int64_t due = now + port.latencyNs() - origin;
        starts.clear();
        renderBlock(k + 1, c.lateNs);
        renderBlock(k + 2, 0);
        ASSERT_EQ(starts.size(), 1u);
        EXPECT_EQ(starts[0], due * kRate / 1'000'000'000);
        port.sendShort(off, 3);
        renderBlock(k + 3, 0);
        k += 4;
    }

    // A thread stalled for 60 ms renders the blocks it missed in a burst:
    // a stall, not a restarted stream, so the note keeps its frame.
    renderBlock(k, 0);
    now = origin + k * kBlockNs + 1'007'000;
    const std::uint8_t on[3] = {0x90, 62, 100};
    port.sendShort(on, 3);
    const std::int64_t due = now + port.latencyNs() - origin;
    starts.clear();
    now = origin + (k + 1) * kBlockNs + 60'000'000;
    for (int b = 0; b < 12; ++b) port.render(l.data(), r.data(), kBlock);
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0], due * kRate / 1'000'000'000);
}

}  // namespace
}  // namespace zv::platform
