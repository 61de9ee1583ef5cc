// The export render. One sequencer tick per clock period of audio: the tick
// sends into the private port (stamped with the port's own frame clock less
// each message's lateness), then that period's frames are rendered; with the
// block one period long, every message sounds at its own time in the song.

#include "sequencer/offline_render.h"

#include "platform/atomic_file.h"
#include "platform/audio/audio_sink.h"
#include "platform/audio/wav_file.h"
#include "platform/midi/gm_synth_port.h"
#include "sequencer/sequencer.h"
#include "sequencer/sequencer_state.h"
#include "song/song_model.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace zv {

OfflineMidiRenderer::OfflineMidiRenderer(std::vector<std::string> fontCandidates)
    : fonts_(std::move(fontCandidates)) {}

void OfflineMidiRenderer::CaptureLiveState(const SequencerState& live, const SongLoadOptions& load) {
    Captured c;
    c.settings = live.settings;
    for (std::size_t ch = 1; ch <= 16; ++ch) {
        c.mute[ch] = live.ChMute[ch];
        c.programByUser[ch] = live.ChProgramByUser[ch];
        c.program[ch] = live.ChProgram[ch];
        c.transpose[ch] = live.ChTranspose[ch];
        c.noTranspose[ch] = live.ChNoTranspose[ch];
    }
    c.songTranspose = live.SongTranspose;
    c.load = load;
    c.valid = true;
    std::lock_guard<std::mutex> g(mutex_);
    captured_ = c;
}

void OfflineMidiRenderer::ApplyCaptured(SequencerState& s, const Captured& c) const {
    if (!c.valid) return;
    s.settings = c.settings;
    for (std::size_t ch = 1; ch <= 16; ++ch) {
        s.ChMute[ch] = c.mute[ch];
        s.ChTranspose[ch] = c.transpose[ch];
        s.ChNoTranspose[ch] = c.noTranspose[ch];
        if (c.programByUser[ch]) {
            s.ChProgramByUser[ch] = c.programByUser[ch];
            s.ChProgram[ch] = c.program[ch];
        }
    }
    s.SongTranspose = c.songTranspose;
}

int OfflineMidiRenderer::RenderToPcm(const std::string& midiPath, std::vector<std::int16_t>& pcm,
                                     const std::function<void(int)>& progress) {
    pcm.clear();
    const int rc = Render(
        midiPath,
        [&](const std::int16_t* lr, int frames) {
            pcm.insert(pcm.end(), lr, lr + static_cast<std::ptrdiff_t>(frames) * 2);
            return true;
        },
        progress);
    if (rc != kRenderOk) pcm.clear();
    return rc;
}

int OfflineMidiRenderer::Render(const std::string& midiPath, const FrameSink& out,
                                const std::function<void(int)>& progress) {
    Captured cap;
    {
        std::lock_guard<std::mutex> g(mutex_);
        cap = captured_;
    }

    auto bytes = platform::ReadFileBytes(midiPath, 64ull << 20);
    if (!bytes) return kRenderUnreadableFile;
    auto song = std::make_unique<SongModel>();
    LoadReport report;
    if (!LoadSongFromBytes(*song, *bytes, cap.load, report, false) || song->EvCount < 2) return kRenderNotASong;
    bytes.reset();
    // A song longer than the limit is refused before the synthesizer even
    // loads (the event times are in ms once loaded).
    const int count = std::clamp(song->EvCount, 0, kEvLastSlot);
    const double songMs = static_cast<double>(song->EvTime[static_cast<std::size_t>(count)]);
    if (songMs > maxSeconds_ * 1000.0) return kRenderTooLong;

    auto s = std::make_unique<SequencerState>();
    ApplyCaptured(*s, cap);
    // The private context has one output, the private port: every channel,
    // the metronome and the default port lead there, and nothing here may
    // reach the built-in synthesizer or the drummer.
    s->settings.DefaultPort = 0;
    s->settings.MetronomeDevice = 0;
    s->settings.UseZseSynth = false;
    s->settings.AllowMultiMidiOut = false;
    s->settings.MetronomeShift = 0;
    s->settings.ClockPeriod = std::clamp(s->settings.ClockPeriod.load(), 5, 100);
    for (std::size_t ch = 1; ch <= 16; ++ch) {
        s->ChannelPort[ch] = 0;
        s->ChPortByUser[ch] = 0;
    }
    s->MetronomeOn = 0;
    const int period = s->settings.ClockPeriod;

    platform::GmSynthPort::Config cfg;
    cfg.fontCandidates = fonts_.empty() ? platform::GmSynthPort::DefaultFontCandidates() : fonts_;
    cfg.sampleRate = kSampleRate;
    cfg.blockFrames = period * kSampleRate / 1000;
    cfg.mode = platform::GmSynthPort::Mode::Offline;
    cfg.externalRender = true;
    auto portOwned = std::make_unique<platform::GmSynthPort>(cfg);
    platform::GmSynthPort* port = portOwned.get();
    std::vector<std::unique_ptr<platform::MidiOutDevice>> devs;
    devs.push_back(std::move(portOwned));
    InstallMidiOutDevices(*s, std::move(devs));
    if (!s->outs.open(0) || !port->waitReady() || s->outs.openFlag(0) != 1) return kRenderNoSoundFont;

    // A clean start, as a live play gives the song: the reset, then the
    // programs the performer chose, then the chase to the start.
    if (s->settings.ResetGsBeforeSong) SendResetSysEx(*s, 0);
    for (int ch = 1; ch <= 16; ++ch)
        if (s->ChProgramByUser[ch] && s->ChProgram[ch] >= 0 && s->ChProgram[ch] < 128)
            SendMidiShort(*s, 0xC0 + ch - 1, s->ChProgram[ch], 0);
    s->EvCursor = 0;
    s->TempoIndex = 0;
    s->TicksPerBeat = song->TempoMsPerQuarter[0];
    s->TicksPerPeriod.store(period * s->TickFactor.load());
    SeekToTick(*s, *song, 0, false);

    const double last = std::max(1.0, songMs);
    const std::int64_t maxFrames = static_cast<std::int64_t>(maxSeconds_ * kSampleRate);
    const std::int64_t periodScaled = static_cast<std::int64_t>(period) * kSampleRate;  // frames × 1000

    std::vector<float> l, r;
    std::vector<std::int16_t> lr;
    l.reserve(static_cast<std::size_t>(cfg.blockFrames + 1));
    r.reserve(static_cast<std::size_t>(cfg.blockFrames + 1));
    lr.reserve(static_cast<std::size_t>(cfg.blockFrames + 1) * 2);
    std::int64_t done = 0;
    auto renderFrames = [&](int frames) {
        l.assign(static_cast<std::size_t>(frames), 0.0f);
        r.assign(static_cast<std::size_t>(frames), 0.0f);
        port->render(l.data(), r.data(), frames);
        lr.resize(static_cast<std::size_t>(frames) * 2);
        for (std::size_t i = 0; i < static_cast<std::size_t>(frames); ++i) {
            lr[2 * i] = platform::ToPcm16(l[i]);
            lr[2 * i + 1] = platform::ToPcm16(r[i]);
        }
        done += frames;
        return out(lr.data(), frames);
    };

    int lastPc = -1;
    s->ClockRunning = true;  // no clock: the loop below is the clock
    for (std::int64_t n = 0; s->ClockRunning.load(); ++n) {
        // Still a guard: the performer's tempo can make a song play longer
        // than its length.
        if (done > maxFrames) {
            s->outs.close(0);
            return kRenderTooLong;
        }
        SequencerTick(*s, *song);
        // Period boundaries rounded from the start, so a period that is not a
        // whole number of frames does not drift.
        const std::int64_t end = ((n + 1) * periodScaled + 500) / 1000;
        if (!renderFrames(static_cast<int>(end - done))) {
            s->outs.close(0);
            return kRenderWriteFailed;
        }
        const int pc = std::clamp(static_cast<int>(s->SongPos.load() / last * 100.0), 0, 99);
        if (progress && pc != lastPc) progress(pc);
        lastPc = pc;
    }
    const std::int64_t tail = static_cast<std::int64_t>(tailSeconds_ * kSampleRate);
    for (std::int64_t left = tail; left > 0;) {
        const int n = static_cast<int>(std::min<std::int64_t>(left, cfg.blockFrames));
        if (!renderFrames(n)) {
            s->outs.close(0);
            return kRenderWriteFailed;
        }
        left -= n;
    }
    s->outs.close(0);
    if (progress) progress(100);
    return kRenderOk;
}

int OfflineMidiRenderer::RenderMidiFileToWav(const std::string& midiPath, const std::string& wavPath,
                                             const std::function<void(int)>& progress) {
    // Through a temporary file and a rename: a failed export leaves no half
    // file and never destroys an older export of the same name. The file is
    // opened only once the song is known to render, so a refused song never
    // touches the folder.
    platform::WavFileWriter wav(wavPath, 2, kSampleRate);
    bool opened = false;
    const int rc = Render(
        midiPath,
        [&](const std::int16_t* lr, int frames) {
            if (!opened) {
                opened = true;
                if (!wav.Open()) return false;
            }
            return wav.Write(lr, frames);
        },
        progress);
    if (rc != kRenderOk) {
        wav.Discard();
        return rc;
    }
    if (!opened && !wav.Open()) return kRenderWriteFailed;
    return wav.Commit() ? kRenderOk : kRenderWriteFailed;
}

}  // namespace zv
