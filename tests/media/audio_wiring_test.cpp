// The audio engine as main() wires it into a fresh App: events reach the
// player-event handlers on the UI thread, MIDI device 0 sounds through
// slot 13, slot 14 exports through the sequencer's renderer, and a missing
// sound device leaves the program playing silently with one message.

#include "zv_paths.h"
#include "core/app.h"
#include "core/helpers.h"
#include "core/options.h"
#include "media/audio_song.h"
#include "media/audio_startup.h"
#include "media/audio_wiring.h"
#include "platform/atomic_file.h"
#include "platform/midi/gm_synth_port.h"
#include "playback/app_song_load_hooks.h"
#include "playback/app_media_hooks.h"
#include "sequencer/sequencer.h"
#include "tests/media/audio_test_util.h"
#include "tests/support/fake_services.h"
#include "core/core_state.h"
#include "media/media_state.h"
#include "sequencer/sequencer_state.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <mutex>

namespace zv::test {
namespace wiring_test {

const char* kFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";

// What reached the device: the loudest sample since the last reset and the
// frames written. Writes never block, so the mixer runs as fast as it can.
struct ProbeOutput {
    std::mutex m;
    float peak = 0;
    int64_t frames = 0;
    void Reset() {
        std::lock_guard<std::mutex> g(m);
        peak = 0;
    }
    float Peak() {
        std::lock_guard<std::mutex> g(m);
        return peak;
    }
    int64_t Frames() {
        std::lock_guard<std::mutex> g(m);
        return frames;
    }
};

class ProbeSink : public platform::AudioSink {
public:
    explicit ProbeSink(std::shared_ptr<ProbeOutput> out) : out_(std::move(out)) {}
    bool Write(const float* lr, int frames) override {
        float p = 0;
        for (int i = 0; i < frames * 2; ++i) p = std::max(p, std::fabs(lr[i]));
        std::lock_guard<std::mutex> g(out_->m);
        out_->peak = std::max(out_->peak, p);
        out_->frames += frames;
        return true;
    }
    int64_t QueuedFrames() override { return 0; }
    bool RealTime() const override { return false; }
    std::string Name() const override { return "probe"; }

private:
    std::shared_ptr<ProbeOutput> out_;
};

// The null sink's clock, running as fast as the mixer asks.
class RushingClock : public platform::IAudioClock {
public:
    int64_t NowNs() override { return now_.load(); }
    void SleepUntilNs(int64_t deadline) override {
        int64_t n = now_.load();
        while (n < deadline && !now_.compare_exchange_weak(n, deadline)) {
        }
    }

private:
    std::atomic<int64_t> now_{0};
};

void EnsureQtApp() {
    static int argc = 1;
    static char arg0[] = "zv_tests";
    static char* argv[] = {arg0};
    if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);  // lives for the binary
}

struct WiredApp {
    App app;
    TempDir dir;
    std::shared_ptr<ProbeOutput> out = std::make_shared<ProbeOutput>();
    std::shared_ptr<RecordingStatus> status = std::make_shared<RecordingStatus>();
    std::vector<platform::AudioEvent> events;
    std::vector<std::thread::id> eventThreads;

    explicit WiredApp(bool gmPort, bool deviceOpens = true) {
        EnsureQtApp();
        app.core.services.status = status;
        app.core.paths.ProgramFolder = dir.path();
        app.core.paths.ResFolder = dir / "res";
        app.core.lang.UiText.resize(150);
        app.core.lang.UiText[147] = "Audio Device not found";
        app.core.lang.UiText[149] = "File Not Found.";
        app.core.opt.MetronomeMethod = 0;

        AudioWiringOptions o;
        o.engine.listDevices = [] {
            return std::vector<std::pair<std::string, std::string>>{{"Probe out", "probe"}};
        };
        auto probe = out;
        o.engine.openSink = [probe, deviceOpens](int, const std::string&, int) -> std::unique_ptr<platform::AudioSink> {
            if (!deviceOpens) return nullptr;
            return std::make_unique<ProbeSink>(probe);
        };
        o.engine.clock = std::make_shared<RushingClock>();
        o.hostGmPort = gmPort;
        o.fontCandidates = {kFont};
        o.listMidiPorts = false;
        o.afterEvent = [this](const platform::AudioEvent& ev) {
            events.push_back(ev);
            eventThreads.push_back(std::this_thread::get_id());
        };
        // In main()'s order.
        InstallSongLoadHooks(app);
        InstallMediaHooks(app);
        WireAudio(app, o);
        RegisterSequencerHooks(app);
        // The main window's load opens the players and its exit shuts them.
        InitAudioPlayers(app);
    }
    ~WiredApp() { ShutdownAudio(app); }

    // Runs the UI thread's event loop until `done`; the limit only keeps a
    // broken engine from hanging the suite.
    bool WaitFor(const std::function<bool()>& done) {
        QElapsedTimer waited;
        waited.start();
        while (!done() && waited.elapsed() < 20000) {
            QEventLoop loop;
            QTimer::singleShot(2, &loop, &QEventLoop::quit);
            loop.exec();
        }
        return done();
    }
    int Count(int code, int slot) const {
        return static_cast<int>(std::count_if(events.begin(), events.end(), [&](const platform::AudioEvent& e) {
            return e.code == code && e.slot == slot;
        }));
    }
    // Waits until the device has been given `frames` more frames.
    bool WaitFrames(int64_t frames) {
        const int64_t until = out->Frames() + frames;
        return WaitFor([&] { return out->Frames() >= until; });
    }
    bool StatusHas(const std::string& text) const {
        return std::find(status->messages.begin(), status->messages.end(), text) != status->messages.end();
    }
};

TEST(AudioWiring, AnAudioSongPlaysToItsEndWithEventsOnTheUiThread) {
    WiredApp w(false);
    ASSERT_TRUE(w.app.media.Amp3dj);
    std::string song = WriteSine(w.dir / "song.wav", 440, 0.3, -6);
    // A second track that is missing: its message waits for the load's event.
    const std::string missing = (w.dir / "gone.wav").string();
    w.app.seq.peers.SecondTrackIsAudio = true;
    w.app.media.SecondTrackPath = missing;
    w.app.core.opt.Autostart = 1;
    w.app.core.opt.StartDelayMs = 0;

    LoadAudio(w.app, song);
    const int deck = w.app.media.CurrentDeck;
    EXPECT_FALSE(w.StatusHas("File Not Found. -" + missing));
    EXPECT_TRUE(w.events.empty());  // never inside the causing call

    ASSERT_TRUE(w.WaitFor([&] { return w.Count(platform::kEvEndOfSound, deck) == 1; }));
    ASSERT_GE(w.Count(platform::kEvLoaded, deck), 1);
    EXPECT_TRUE(w.StatusHas("File Not Found. -" + missing));
    EXPECT_GT(w.out->Peak(), 0.1f);  // it was heard
    for (auto id : w.eventThreads) EXPECT_EQ(id, std::this_thread::get_id());
    EXPECT_EQ(w.app.media.Amp3dj->GetState(deck), platform::kStateStopped);
    // The length probe is installed for the rest of the program.
    ASSERT_TRUE(w.app.media.MediaLength);
    EXPECT_EQ(GetMediaLength(w.app.media.MediaLength.get(), song), 300);
}

TEST(AudioWiring, MidiDeviceZeroSoundsThroughSlot13) {
    WiredApp w(true);
    OpenMidiOutputs(w.app);
    auto* port = dynamic_cast<platform::GmSynthPort*>(w.app.seq.outs.device(0));
    ASSERT_NE(port, nullptr);
    ASSERT_TRUE(port->waitReady());
    ASSERT_EQ(w.app.seq.outs.openFlag(0), 1);

    ASSERT_TRUE(w.WaitFrames(4800));
    w.out->Reset();
    ASSERT_TRUE(w.WaitFrames(4800));
    EXPECT_LT(w.out->Peak(), 1e-4f);  // nothing plays before the note (the reverb's floor aside)

    ASSERT_TRUE(w.app.seq.outs.sendShort(0, 0x90, 60, 110));
    ASSERT_TRUE(w.WaitFor([&] { return w.out->Peak() > 0.01f; }));

    // Slot 13's volume is the synthesizer's: at 0 the note is not heard.
    w.app.media.Amp3dj->SetVolume(platform::kSlotSynth, 0, 0);
    ASSERT_TRUE(w.WaitFrames(4800));
    w.out->Reset();
    ASSERT_TRUE(w.WaitFrames(4800));
    EXPECT_LT(w.out->Peak(), 1e-4f);
}

TEST(AudioWiring, Slot14ExportsAMidiFileThroughTheSequencerRenderer) {
    WiredApp w(false);
    const std::string wav = (w.dir / "export.wav").string();
    w.app.media.Amp3dj->RenderMidiToWave(platform::kSlotExport, std::string(ZV_TESTDATA_DIR) + "/midi/twinkle.kar",
                                         wav);
    ASSERT_TRUE(w.WaitFor([&] { return w.Count(platform::kEvRenderDone, platform::kSlotExport) == 1; }));
    auto done = std::find_if(w.events.begin(), w.events.end(),
                             [](const platform::AudioEvent& e) { return e.code == platform::kEvRenderDone; });
    EXPECT_EQ(done->a, 0);
    auto bytes = platform::ReadFileBytes(wav);
    ASSERT_TRUE(bytes);
    ASSERT_GT(bytes->size(), 44u * 1000);
    EXPECT_EQ(bytes->substr(0, 4), "RIFF");
    EXPECT_EQ(w.Count(platform::kEvRenderStarted, 0), 1);
}

TEST(AudioWiring, WithoutASoundDeviceTheProgramPlaysSilently) {
    WiredApp w(false, /*deviceOpens=*/false);
    ASSERT_TRUE(w.WaitFor([&] { return w.StatusHas("Audio Device not found - Probe out"); }));
    std::string song = WriteSine(w.dir / "quiet.wav", 440, 0.2, -6);
    w.app.core.opt.Autostart = 1;
    LoadAudio(w.app, song);
    const int deck = w.app.media.CurrentDeck;
    ASSERT_TRUE(w.WaitFor([&] { return w.Count(platform::kEvEndOfSound, deck) == 1; }));
    EXPECT_EQ(w.out->Frames(), 0);
    EXPECT_EQ(std::count(w.status->messages.begin(), w.status->messages.end(), "Audio Device not found - Probe out"),
              1);
}

// Applied options that change the audio devices restart the players (the
// restart opens the device again: its failure is reported again); other
// applied options leave them alone.
TEST(AudioWiring, AppliedDeviceOptionsRestartThePlayers) {
    WiredApp w(false, /*deviceOpens=*/false);
    const std::string missing = "Audio Device not found - Probe out";
    auto reports = [&] { return std::count(w.status->messages.begin(), w.status->messages.end(), missing); };
    ASSERT_TRUE(w.WaitFor([&] { return reports() == 1; }));
    w.app.core.derived.SettingsChanged = {false, false};
    ApplyDisplayOptions(w.app);
    w.app.core.derived.SettingsChanged = {true, false};
    ApplyDisplayOptions(w.app);
    ASSERT_TRUE(w.WaitFor([&] { return reports() >= 2; }));
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 300) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(reports(), 2);
}

}  // namespace wiring_test
}  // namespace zv::test
