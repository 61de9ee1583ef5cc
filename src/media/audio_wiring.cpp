#include "media/audio_wiring.h"

#include "core/app.h"
#include "core/core_state.h"
#include "media/audio_event_pump.h"
#include "media/audio_media_length.h"
#include "media/audio_song.h"
#include "media/audio_startup.h"
#include "media/gm_port_source.h"
#include "media/media_state.h"
#include "platform/audio/audio_decoder.h"
#include "platform/midi/gm_synth_port.h"
#include "sequencer/offline_render.h"
#include "sequencer/sequencer.h"
#include "sequencer/sequencer_state.h"
#include "sequencer/ui_texts.h"
#include "song/song_load.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>

#include <memory>
#include <utility>

namespace zv {

namespace {

// The export of a MIDI file (slot 14): the sequencer's offline renderer
// with the performer's mutes, programs and key copied at the start.
class ExportRenderer : public platform::IMidiWaveRenderer {
public:
    ExportRenderer(App& app, std::vector<std::string> fonts) : app_(app), renderer_(std::move(fonts)) {}
    void PrepareRender() override { renderer_.CaptureLiveState(app_.seq, ReadSongLoadOptions(app_)); }
    int RenderMidiFileToWav(const std::string& midiPath, const std::string& wavPath,
                            const std::function<void(int)>& progress) override {
        return renderer_.RenderMidiFileToWav(midiPath, wavPath, progress);
    }

private:
    App& app_;
    OfflineMidiRenderer renderer_;
};

}  // namespace

// Everything the program hangs on the component. Released before the
// component (MediaState declares it after), it first stops the engine so
// no thread can reach the pieces it frees.
class AudioHost : public platform::IAudioEvents {
public:
    AudioHost(App& app, std::shared_ptr<platform::Amp3dj> amp,
              std::function<void(const platform::AudioEvent&)> afterEvent)
        : app_(app), amp_(std::move(amp)), afterEvent_(std::move(afterEvent)) {}

    ~AudioHost() override {
        amp_->Reset();           // mixer, notifier and loads stopped
        amp_->WaitForWorkers();  // an export still rendering ends first
        amp_->SetSynthSource(nullptr);
        amp_->SetMidiWaveRenderer(nullptr);
        amp_->SetEventWakeup({});
        amp_->SetEventReceiver(nullptr);
        amp_->SetDeviceMessage({});
    }

    void OnAudioEvent(const platform::AudioEvent& ev) override {
        if (app_.media.hooks.PlayerEvent) app_.media.hooks.PlayerEvent(ev);
        // Messages a load left behind come after its event hid the label.
        if (ev.code == platform::kEvLoaded || ev.code == platform::kEvLoadedAsync) ShowPendingAudioNotices(app_);
        if (afterEvent_) afterEvent_(ev);
    }

    App& app_;
    std::shared_ptr<platform::Amp3dj> amp_;
    std::function<void(const platform::AudioEvent&)> afterEvent_;
    QObject context;  // lives on the UI thread; queued deliveries die with it
    std::unique_ptr<AudioEventPump> pump;
    std::unique_ptr<GmPortSource> synth;
    std::unique_ptr<ExportRenderer> exporter;
};

void WireAudio(App& app, AudioWiringOptions options) {
    auto amp = std::make_shared<platform::Amp3dj>(std::move(options.engine));
    auto host = std::make_shared<AudioHost>(app, amp, std::move(options.afterEvent));

    // Events: the notifier thread wakes the pump, the UI thread delivers.
    platform::Amp3dj* ampPtr = amp.get();
    host->pump = std::make_unique<AudioEventPump>(&host->context, [ampPtr] { ampPtr->DeliverEvents(); });
    AudioEventPump* pump = host->pump.get();
    amp->SetEventWakeup([pump] { pump->Wake(); });
    amp->SetEventReceiver(host.get());
    App* appPtr = &app;
    amp->SetDeviceMessage([appPtr](const std::string& deviceName) {
        ShowStatus(appPtr->core.services, Ui(appPtr->core.lang, 147) + " - " + deviceName);
    });

    // The GM port renders inside the engine, so MIDI songs sound wherever
    // audio songs do, and through slot 13's volume, effects and meter.
    if (options.hostGmPort) {
        platform::GmSynthPort::Config cfg;
        cfg.fontCandidates = options.fontCandidates;
        cfg.sampleRate = platform::kEngineRate;
        cfg.blockFrames = platform::Amp3dj::kBlockFrames;
        cfg.mode = platform::GmSynthPort::Mode::Live;
        cfg.externalRender = true;
        auto gm = std::make_unique<platform::GmSynthPort>(cfg);
        WatchGmSoundFontLoad(app, *gm);
        host->synth = std::make_unique<GmPortSource>(*gm);
        std::vector<std::unique_ptr<platform::MidiOutDevice>> devices;
        devices.push_back(std::move(gm));
        if (options.listMidiPorts) {
            auto system = SystemMidiOutDevices(app);  // its own device 0 is replaced by ours
            for (size_t i = 1; i < system.size(); ++i) devices.push_back(std::move(system[i]));
        }
        if (options.extraMidiDevices)
            for (auto& d : options.extraMidiDevices(static_cast<int>(devices.size()))) devices.push_back(std::move(d));
        InstallMidiOutDevices(app.seq, std::move(devices));
        amp->SetSynthSource(host->synth.get());
    }

    host->exporter = std::make_unique<ExportRenderer>(app, options.fontCandidates);
    amp->SetMidiWaveRenderer(host->exporter.get());

    app.media.Amp3dj = amp;
    app.media.host = host;
    app.media.MediaLength = std::make_shared<AudioMediaLength>();
    // Applied options that change the audio devices or engines restart the
    // players (before the video windows are set up again).
    app.core.hooks.displayOptionSteps.push_back({"ReinitAudioPlayers", [](App& a) {
                                                     if (a.core.derived.SettingsChanged[0]) ReinitAudioPlayers(a);
                                                 }});
}

}  // namespace zv
