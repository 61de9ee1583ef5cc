/*
 * Carries out the caller's side of a multi-slot audio player whose sound is made on a mixer
 * thread. Transport calls change the slot's atomics in SlotShared, so that queries answer at once,
 * and then queue a Command for the mixer to follow. Those that start, pause, stop or seek also
 * raise the slot's gen and send the new number along, while fade, pitch, tempo and rate settings
 * send 0. MIDI calls bypass the queue and go straight to the synth source. Threads are stopped or
 * joined before the state they use is rebuilt or freed.
 */
#include "platform/audio/amp3dj.h"

#include "platform/audio/audio_decoder.h"
#include "platform/audio/amp3dj_impl.h"

#include <cmath>
#include <filesystem>

namespace zv::platform {

// ---------------------------------------------------------------------------
// Construction

namespace {
// Fixed timing settings keep the stretcher's overlap buffers one size, and
// running it once at both ends of the tempo range grows its queues to what
// any tempo needs: later changes on the mixer thread never allocate.
void PrimeStretcher(soundtouch::SoundTouch& st) {
    st.setSetting(SETTING_SEQUENCE_MS, 40);
    st.setSetting(SETTING_SEEKWINDOW_MS, 15);
    st.setSetting(SETTING_OVERLAP_MS, 8);
    std::vector<float> zeros(static_cast<size_t>(kBlock) * 2, 0.0f), out(static_cast<size_t>(kBlock) * 2);
    // At 8 the stretcher takes in about eight frames for each one it gives, which fills the input
    // side; at 0.025 one frame in gives about forty out, which fills the output side.
    for (float tempo : {8.0f, 0.025f}) {
        st.setTempo(tempo);
        // Feeds silence until one block can be taken out; the limit of 400 blocks ends the loop if
        // that never happens.
        for (int i = 0; i < 400; ++i) {
            st.putSamples(zeros.data(), kBlock);
            if (st.numSamples() >= static_cast<unsigned>(kBlock)) break;
        }
        while (st.receiveSamples(out.data(), kBlock) > 0) {
        }
        // Drops the silence still inside, so that none of it comes out ahead of real sound.
        st.clear();
    }
    st.setTempo(1.0f);
}
}  // namespace

// Sets the defaults that depend on the sample rate. It leaves the stretcher and the crossfade
// buffer alone; the constructor and Reset see to those themselves.
void Amp3dj::Impl::InitSlot(SlotRender& r) {
    r.declick = len.declick;
    r.eq = EqualizerBank(rate);
    r.vocal = VocalRemover(rate);
    // A full ramp from 0 to 1 takes rate / 100 steps: 441 at 44100 Hz, which is 10 ms at one step
    // per frame.
    for (EffectRamp& share : r.fxShare) share.step = 1.0f / (static_cast<float>(rate) / 100.0f);
    for (int i = 0; i < 5; ++i) {
        static constexpr int kNums[5] = {kEffectCompressor, kEffectEcho, kEffectFlanger, kEffectParamEq,
                                         kEffectReverb};
        // The place in kNums is the effect's index in fxParams, so changing the order here changes
        // which effect each index means.
        r.fxParams[i] = EffectParams::Default(kNums[i]);
    }
}

Amp3dj::Amp3dj(AudioEngineConfig cfg) : d_(std::make_unique<Impl>(std::move(cfg))) {
    // Two floats per frame, for left and right.
    for (auto& b : d_->buses) b.assign(kBlock * 2, 0.0f);
    for (auto& r : d_->render) {
        r.st = std::make_unique<soundtouch::SoundTouch>();
        r.st->setChannels(2);
        r.st->setSampleRate(static_cast<unsigned>(d_->rate));
        PrimeStretcher(*r.st);
        // Holds the longest of the crossfades and ramps.
        r.xfadeBuf.assign(static_cast<size_t>(d_->len.stretchXfade) * 2, 0.0f);
        d_->InitSlot(r);
    }
    for (auto& a : d_->sinks) a.store(nullptr);
    for (auto& l : d_->lost) l.store(false);
    for (auto& q : d_->queued) q.store(0);
}

Amp3dj::~Amp3dj() {
    // The workers are joined as well, because destroying a std::thread that is still joinable ends
    // the program, and the render thread holds a plain pointer to the Impl.
    d_->StopThreads();
    for (auto& u : d_->ui) {
        u.cancel.store(true);
        if (u.worker.joinable()) u.worker.join();
    }
    if (d_->renderWorker.joinable()) d_->renderWorker.join();
}

// Brings the slots and devices back to their starting state, waiting for each slot's worker to
// end. The export render is not joined here, and Reset does not itself start the stopped threads
// again.
void Amp3dj::Reset() {
    d_->StopThreads();
    for (int s = 0; s < kAudioSlotCount; ++s) {
        SlotUi& u = d_->ui[s];
        u.cancel.store(true);
        if (u.worker.joinable()) u.worker.join();
        // Cleared only after the join, so the old worker cannot miss the request and the next one
        // does not start out cancelled.
        u.cancel.store(false);
    }
    // The mixer is stopped: its state may be rebuilt directly.
    Command c;
    while (d_->commands.Pop(c)) d_->applied.fetch_add(1);
    for (int s = 0; s < kAudioSlotCount; ++s) {
        SlotRender& r = d_->render[s];
        // The primed stretcher and its buffer are carried over the reassignment of r, which would
        // otherwise free them and call for new priming. InitSlot has to come after it, or its
        // defaults would be wiped.
        auto st = std::move(r.st);
        auto xf = std::move(r.xfadeBuf);
        r = SlotRender{};
        r.st = std::move(st);
        r.st->clear();
        r.xfadeBuf = std::move(xf);
        d_->InitSlot(r);
        SlotUi& u = d_->ui[s];
        u.sound.reset();
        u.retired.clear();
        u.retiredAt.clear();
        u.pending.reset();
        u.effects.reset();
        u.waveMin.clear();
        u.waveMax.clear();
        SlotShared& sh = d_->shared[s];
        sh.state.store(kStateStopped);
        sh.posMs.store(0);
        sh.volume.store(100);
        // Raised rather than set to 0, so the reset does not go back to a number that an earlier
        // command carried.
        sh.gen.fetch_add(1);
        sh.lengthMs.store(0);
        sh.rate.store(0);
        sh.loaded.store(false);
        sh.opening.store(false);
        sh.device.store(0);
    }
    for (int dv = 0; dv < kMaxDevices; ++dv) {
        d_->sinks[dv].store(nullptr);
        d_->sinkOwners[dv].reset();
        d_->lost[dv].store(false);
        d_->queued[dv].store(0);
    }
    d_->mixerAliases.fill(0);
    d_->devicesListed = false;
    d_->devices.clear();
    d_->realTime.store(true);
}

// ---------------------------------------------------------------------------
// Transport

void Amp3dj::Play(int slot) { PlayAfter(slot, 0); }

// Starts a loaded slot, or one still opening. From pause the command carries 1, otherwise 0; a
// slot already playing has its shown position set back to 0.
void Amp3dj::PlayAfter(int slot, int delayMs) {
    if (!IsValidSlot(slot)) return;
    SlotShared& sh = d_->shared[slot];
    if (!sh.loaded.load() && !sh.opening.load()) return;  // empty slot: nothing
    int prev = sh.state.exchange(kStatePlaying);
    // fetch_add returns the old value, so 1 is added to get the number now in force: with gen at
    // 7, the command carries 8.
    uint32_t g = sh.gen.fetch_add(1) + 1;
    if (prev == kStatePlaying) sh.posMs.store(0);
    Command c = Simple(Cmd::Play, slot, g, prev == kStatePaused ? 1 : 0);
    c.atNs = d_->StampNs();
    c.delayMs = std::clamp(delayMs, 0, 10000);
    d_->Push(c);
}

// Works like PlayAfter, but takes no delay and leaves the shown position as it is when the slot is
// already playing.
void Amp3dj::PlayLoop(int slot) {
    if (!IsValidSlot(slot)) return;
    SlotShared& sh = d_->shared[slot];
    if (!sh.loaded.load() && !sh.opening.load()) return;
    int prev = sh.state.exchange(kStatePlaying);
    uint32_t g = sh.gen.fetch_add(1) + 1;
    Command c = Simple(Cmd::PlayLoop, slot, g, prev == kStatePaused ? 1 : 0);
    c.atNs = d_->StampNs();
    d_->Push(c);
}

// Pause and resume act only from the one state they leave; the state flips
// at once for the caller, the mixer follows with the command.
static void SwitchSlotState(Amp3dj::Impl& d, int slot, int from, int to, Cmd cmd) {
    SlotShared& sh = d.shared[slot];
    // compare_exchange_strong writes the state it found into expect when it fails. As the test and
    // the change are one step, only one of two calls made at the same moment sends a command.
    int expect = from;
    if (!sh.state.compare_exchange_strong(expect, to)) return;
    uint32_t g = sh.gen.fetch_add(1) + 1;
    d.Push(Simple(cmd, slot, g));
}

void Amp3dj::Pause(int slot) {
    if (IsValidSlot(slot)) SwitchSlotState(*d_, slot, kStatePlaying, kStatePaused, Cmd::Pause);
}

void Amp3dj::Resume(int slot) {
    if (IsValidSlot(slot)) SwitchSlotState(*d_, slot, kStatePaused, kStatePlaying, Cmd::Resume);
}

void Amp3dj::Stop(int slot) {
    if (!IsValidSlot(slot)) return;
    SlotShared& sh = d_->shared[slot];
    int prev = sh.state.load();
    if (prev == kStateOpening) return;  // a background open has nothing to stop
    // From here on the command is sent even when the slot was already stopped.
    sh.state.store(kStateStopped);
    sh.posMs.store(0);
    uint32_t g = sh.gen.fetch_add(1) + 1;
    d_->Push(Simple(Cmd::Stop, slot, g));
}

// Sends the current gen without raising it, and changes neither state nor position: the slot goes
// on playing.
void Amp3dj::LeaveLoop(int slot) {
    if (!IsValidSlot(slot)) return;
    d_->Push(Simple(Cmd::LeaveLoop, slot, d_->shared[slot].gen.load()));
}

void Amp3dj::Seek(int slot, int64_t ms) {
    if (!IsValidSlot(slot)) return;
    SlotShared& sh = d_->shared[slot];
    if (sh.isStream.load()) return;  // live streams cannot seek
    int64_t len = sh.lengthMs.load();
    // The inner max keeps the upper limit at 0 or more, as std::clamp needs; with a length of 0
    // each seek goes to 0.
    ms = std::clamp<int64_t>(ms, 0, std::max<int64_t>(0, len));
    // Stored before the mixer acts, so quick steps can add up: from 10000 with a step of 3000, two
    // calls of StepForward ask for 13000 and then 16000.
    sh.posMs.store(ms);
    uint32_t g = sh.gen.fetch_add(1) + 1;
    d_->Push(Simple(Cmd::Seek, slot, g, ms));
}

void Amp3dj::StepForward(int slot) {
    if (!IsValidSlot(slot)) return;
    Seek(slot, GetPosition(slot) + static_cast<int64_t>(d_->shared[slot].stepMs.load()));
}

void Amp3dj::StepBack(int slot) {
    if (!IsValidSlot(slot)) return;
    Seek(slot, GetPosition(slot) - static_cast<int64_t>(d_->shared[slot].stepMs.load()));
}

void Amp3dj::SetStepMs(int slot, float ms) {
    if (!IsValidSlot(slot)) return;
    // NaN, infinity, zero and negative steps fall back to three seconds.
    if (!std::isfinite(ms) || ms <= 0) ms = 3000.0f;
    d_->shared[slot].stepMs.store(ms);
}

// ---------------------------------------------------------------------------
// Queries

int Amp3dj::GetState(int slot) {
    return IsValidSlot(slot) ? d_->shared[slot].state.load() : kStateStopped;
}

int64_t Amp3dj::GetPosition(int slot) {
    return IsValidSlot(slot) ? d_->shared[slot].posMs.load() : 0;
}

int64_t Amp3dj::GetLength(int slot) {
    return IsValidSlot(slot) ? d_->shared[slot].lengthMs.load() : 0;
}

std::string FormatLengthText(int64_t ms) {
    // Whole seconds, halves to even.
    int64_t s = ms / 1000, rem = ms % 1000;
    // 61500 ms has an odd 61 and goes up to 62, while 62500 ms stays at 62, so both read "1:02".
    if (rem > 500 || (rem == 500 && (s % 2) == 1)) ++s;
    char buf[32];
    // Tested after the rounding, so 3599600 ms reads "1:00:00" and not "60:00".
    if (s >= 3600)
        std::snprintf(buf, sizeof buf, "%lld:%02lld:%02lld", static_cast<long long>(s / 3600),
                      static_cast<long long>((s / 60) % 60), static_cast<long long>(s % 60));
    else
        std::snprintf(buf, sizeof buf, "%lld:%02lld", static_cast<long long>(s / 60),
                      static_cast<long long>(s % 60));
    return buf;
}

std::string Amp3dj::LengthText(int slot) {
    if (!IsValidSlot(slot)) return "0:00";
    SlotShared& sh = d_->shared[slot];
    // Asked before the loaded flag, so a stream shows dashes whether or not it is loaded.
    if (sh.isStream.load()) return "--:--";
    if (!sh.loaded.load()) return "0:00";
    return FormatLengthText(sh.lengthMs.load());
}

int Amp3dj::GetRate(int slot) { return IsValidSlot(slot) ? d_->shared[slot].rate.load() : 0; }

// Any fadeIn other than 0 picks the fade in. The last argument is ignored, and a negative time
// counts as 0.
void Amp3dj::SetFade(int slot, int fadeIn, int ms, int a, int) {
    if (!IsValidSlot(slot)) return;
    int v = a == 0 ? 0 : std::max(0, ms);  // fourth argument 0 disables
    d_->Push(Simple(fadeIn ? Cmd::FadeIn : Cmd::FadeOut, slot, 0, v));
}

void Amp3dj::SetPlayFadeIn(int slot, int ms) {
    if (!IsValidSlot(slot)) return;
    d_->Push(Simple(Cmd::PlayFadeIn, slot, 0, std::max(0, ms)));
}

// ---------------------------------------------------------------------------
// Key and tempo

void Amp3dj::SetPitch(int slot, float semitones) {
    if (!IsValidSlot(slot)) return;
    Command c = Simple(Cmd::Pitch, slot, 0);
    // NaN has to be replaced first, because std::clamp would let it through. The limits are two
    // octaves either way.
    c.f[0] = std::clamp(FiniteOr(semitones, 0.0f), -24.0f, 24.0f);
    d_->Push(c);
}

void Amp3dj::SetPitchSemitones(int slot, int semitones) {
    SetPitch(slot, static_cast<float>(semitones));
}

void Amp3dj::SetTempo(int slot, float percent) {
    if (!IsValidSlot(slot)) return;
    Command c = Simple(Cmd::Tempo, slot, 0);
    // The percentage is a change from normal speed: 50 gives 1.5, -50 gives 0.5, and the limits
    // give 0.1 and 1.9.
    c.f[0] = 1.0f + std::clamp(FiniteOr(percent, 0.0f), -90.0f, 90.0f) / 100.0f;
    d_->Push(c);
}

void Amp3dj::SetTempoAlt(int slot, float percent) {
    if (!IsValidSlot(slot)) return;
    // Same conversion as SetTempo, but sent as a command of its own.
    Command c = Simple(Cmd::TempoAlt, slot, 0);
    c.f[0] = 1.0f + std::clamp(FiniteOr(percent, 0.0f), -90.0f, 90.0f) / 100.0f;
    d_->Push(c);
}

void Amp3dj::SetRate(int slot, int hz) {
    if (!IsValidSlot(slot)) return;
    // The factor is worked out from the rate known at this moment. While that is 0, or when hz is
    // 0 or less, the factor stays 1.
    int native = d_->shared[slot].rate.load();
    float factor = 1.0f;
    if (hz > 0 && native > 0 && hz != native)
        factor = std::clamp(static_cast<float>(hz) / native, 0.1f, 4.0f);
    Command c = Simple(Cmd::Rate, slot, 0);
    c.f[0] = factor;
    d_->Push(c);
}

// ---------------------------------------------------------------------------
// Export render (slot 14)

void Amp3dj::RenderMidiToWave(int slot, const std::string& midiPath, const std::string& wavPath) {
    if (!IsValidSlot(slot)) return;
    // Waits for an earlier render to finish, which can hold up the caller; assigning to a thread
    // that is still joinable would end the program.
    if (d_->renderWorker.joinable()) d_->renderWorker.join();
    d_->PostEvent(kEvRenderStarted, 0);
    IMidiWaveRenderer* r = d_->midiRenderer;
    if (r) r->PrepareRender();
    Impl* d = d_.get();
    // The paths are copied, as the caller's strings may be gone before the thread reads them. The
    // plain pointer d stays valid because the destructor joins this thread.
    d_->renderWorker = std::thread([d, r, slot, midiPath, wavPath] {
        // Stays 1 when there is no renderer or the MIDI path is not a regular file; the done event
        // is posted in those cases too.
        int code = 1;
        std::error_code ec;
        if (r && std::filesystem::is_regular_file(midiPath, ec)) {
            code = r->RenderMidiFileToWav(midiPath, wavPath, [d](int pc) {
                d->PostEvent(kEvRenderProgress, 0, std::clamp(pc, 0, 100));
            });
        }
        d->PostEvent(kEvRenderDone, slot, code);
    });
}

// ---------------------------------------------------------------------------
// Sub-objects

void Amp3dj::WaveViewImpl::Reset(int slot) {
    if (!IsValidSlot(slot)) return;
    o_.d_->ui[slot].waveMin.clear();
    o_.d_->ui[slot].waveMax.clear();
}

void Amp3dj::SoundFontImpl::SendMidi(int slot, uint8_t status, uint8_t d1, uint8_t d2) {
    if (slot != kSlotSynth) return;
    if (ISynthRenderSource* s = o_.d_->synth.load()) {
        if (status < 0x80 || status >= 0xF0) return;  // short channel messages only
        // True for program change and channel pressure (0xC0 to 0xDF), which have a single data
        // byte; their second byte is sent as 0.
        bool two = status >= 0xC0 && status <= 0xDF;
        s->SendShort(status, d1 & 0x7f, two ? 0 : (d2 & 0x7f));
    }
}

void Amp3dj::SoundFontImpl::SendEvent(int slot, int code, int a, int, int, int) {
    if (slot != kSlotSynth) return;
    // Only this pair of values acts, as a GS reset. Others are just counted, while a reset with no
    // synth source set is dropped uncounted.
    if (code == 49 && a == 4) {
        if (ISynthRenderSource* s = o_.d_->synth.load()) s->GsReset();
        return;
    }
    o_.d_->ignoredCodes.fetch_add(1);
}

void Amp3dj::SoundFontImpl::SendChannelEvent(int slot, int code, int value, int step, int channel,
                                             int) {
    if (slot != kSlotSynth) return;
    if (code != 63 || step < 0 || step > 11 || channel < 0 || channel > 15) {
        o_.d_->ignoredCodes.fetch_add(1);
        return;
    }
    // 8192 is the middle: 0 gives -100, 8192 gives 0 and 16384 gives 100.
    value = std::clamp(value, 0, 16384);
    if (ISynthRenderSource* s = o_.d_->synth.load())
        s->ScaleTuning(channel, step, (value - 8192) / 81.92);
}

void Amp3dj::SoundFontImpl::CloseStream(int slot) {
    if (slot != kSlotSynth) return;
    // Silences the voices; the synth source itself stays set.
    if (ISynthRenderSource* s = o_.d_->synth.load()) s->AllVoicesOff();
}

// ---------------------------------------------------------------------------
// Hosting

void Amp3dj::SetSynthSource(ISynthRenderSource* source) { d_->synth.store(source); }
// The pointer is read once as a render starts, so a running render keeps the renderer it began
// with, and that object must outlive it.
void Amp3dj::SetMidiWaveRenderer(IMidiWaveRenderer* renderer) { d_->midiRenderer = renderer; }

// Unlike the destructor, this sets no cancel flag: the workers run to their own end, and the
// caller waits.
void Amp3dj::WaitForWorkers() {
    for (auto& u : d_->ui)
        if (u.worker.joinable()) u.worker.join();
    if (d_->renderWorker.joinable()) d_->renderWorker.join();
}

int Amp3dj::Rate() const { return d_->rate; }

int64_t Amp3dj::NonFiniteBlocks() const { return d_->nonFinite.load(); }
// Counts the calls that SendEvent and SendChannelEvent turned down; Reset does not clear it.
int64_t Amp3dj::IgnoredSynthCodes() const { return d_->ignoredCodes.load(); }

}  // namespace zv::platform
