// The mixer thread and its command queue: callers push commands, the mixer
// applies them at the start of its next block, renders every active slot
// into its device's bus and hands the buses to the sinks; offline, the same
// blocks are pulled by RenderOffline.
#include "platform/audio/amp3dj_impl.h"

#include <pthread.h>
#include <sched.h>

namespace zv::platform {

// Rendering goes block by block: RenderBlock drains the queue, skips slots with nothing left to
// sound or settle, and adds each remaining slot's stereo output to the bus of its device.
// MixerLoop repeats this on its own thread with smoothed block times, while RenderOffline calls it
// on the caller's thread and sums the buses. The applied count, published after each batch, links
// back to the callers: FreeRetired compares it with the mark stored beside each retired object to
// learn when the mixer has moved past it.
void Amp3dj::Impl::ApplyCommands() {
    Command c;
    uint64_t n = 0;
    while (commands.Pop(c)) {
        Apply(c);
        ++n;
    }
    if (n) applied.fetch_add(n, std::memory_order_release);
}

void Amp3dj::Impl::Apply(const Command& c) {
    switch (c.type) {
        case Cmd::SetSound:
        case Cmd::Play:
        case Cmd::PlayLoop:
        case Cmd::Resume:
        case Cmd::Pause:
        case Cmd::Stop:
        case Cmd::LeaveLoop:
        case Cmd::Seek:
        case Cmd::FadeIn:
        case Cmd::FadeOut:
        case Cmd::PlayFadeIn:
        case Cmd::Pitch:
        case Cmd::Tempo:
        case Cmd::TempoAlt:
        case Cmd::Rate:
            ApplyDeck(c);
            break;
        case Cmd::Volume:
        case Cmd::Gain:
        case Cmd::EnableGain:
        case Cmd::EqBand:
        case Cmd::Vocal:
        case Cmd::EffectAttach:
        case Cmd::EffectOn:
        case Cmd::EffectParams:
        case Cmd::Meter:
            ApplyChain(c);
            break;
        case Cmd::RealTime: break;  // read from the atomic every block
        case Cmd::Device: render[c.slot].device = static_cast<int>(c.i); break;
        case Cmd::WaveReset: break;
    }
}

void Amp3dj::Impl::RenderSlot(int s, SlotRender& r, float* out, int frames) {
    // The caller reuses one buffer for all slots, so the previous slot's samples must go before
    // this one mixes in.
    std::fill(out, out + frames * 2, 0.0f);
    bool sounding = false;
    if (s == kSlotSynth) {
        if (ISynthRenderSource* src = synth.load(std::memory_order_acquire)) {
            src->Render(out, frames);
            sounding = true;
        }
    }
    if (!r.playing && r.xfadeBufLen > 0) {
        // A stop's or pause's de-click tail.
        MixOutgoing(r, out, frames);
        sounding = true;
    }
    if (RenderDeck(s, r, out, frames)) sounding = true;
    RunChain(s, r, out, frames, sounding);
}

void Amp3dj::Impl::RenderBlock(int frames) {
    ApplyCommands();
    // Only the part this block uses is cleared; after a short offline block the rest of a bus
    // still holds older samples.
    for (auto& b : buses) std::fill(b.begin(), b.begin() + frames * 2, 0.0f);
    std::array<float, kBlock * 2> slotOut;
    for (int s = 0; s < kAudioSlotCount; ++s) {
        SlotRender& r = render[s];
        // A slot outlives its playback while a tail, echo, reverb or effect rings, while the meter
        // still owes its final zero, or while the volume is moving to its target.
        bool active = r.playing || r.xfadeBufLen > 0 || r.echoRing > 0 || r.reverbRing > 0 ||
                      (r.fx && (r.fxOn[1] || r.fxOn[4] || !r.fxShare[1].Idle() ||
                                !r.fxShare[4].Idle())) || (s == kSlotSynth && synth.load()) ||
                      (r.meter && !r.meterZeroSent) || r.vol != r.volTarget;
        if (!active) continue;
        RenderSlot(s, r, slotOut.data(), frames);
        int d = std::clamp(r.device, 0, kMaxDevices - 1);
        float* bus = buses[d].data();
        for (int i = 0; i < frames * 2; ++i) bus[i] += slotOut[i];
    }
}

void Amp3dj::Impl::MixerLoop() {
    // Real-time priority where the system grants it; ordinary otherwise.
    sched_param sp{};
    sp.sched_priority = sched_get_priority_min(SCHED_FIFO) + 20;
    pthread_setschedparam(pthread_self(), SCHED_FIFO, &sp);
    IAudioClock& clock = *timeClock;
    const int64_t period = int64_t{kBlock} * 1000000000LL / rate;
    while (running.load(std::memory_order_acquire)) {
        // Block start times, smoothed: the device paces us, our wake-ups
        // jitter around its beat.
        const int64_t now = clock.NowNs();
        const int64_t predicted = curBlockNs + period;
        prevBlockNs = curBlockNs;
        // A wake-up 800,000 ns late shifts the block start by only 50,000 ns. The first block, or
        // one over 2 ms off the prediction, takes the clock as it is, so a stall is not smoothed
        // over many blocks.
        curBlockNs = curBlockNs == 0 || std::llabs(now - predicted) > 2000000 ? now
                                                                              : predicted + (now - predicted) / 16;
        RenderBlock(kBlock);
        // No device to pace us: keep real time on the clock.
        if (!FeedSinks()) pacer->Write(buses[0].data(), kBlock);
    }
}

// The running flag must be set before the mixer thread starts, since its loop tests it first and
// would end at once. Zeroed block times make the first block after a restart take the clock
// directly.
void Amp3dj::Impl::StartThreads() {
    if (cfg.offline || running.load()) return;
    if (!timeClock) timeClock = cfg.clock ? cfg.clock : SteadyAudioClock();
    if (!pacer) pacer = std::make_unique<NullSink>(timeClock, rate);
    prevBlockNs = curBlockNs = 0;
    running.store(true);
    mixer = std::thread([this] { MixerLoop(); });
    notifier = std::thread([this] { NotifierLoop(); });
}

void Amp3dj::Impl::StopThreads() {
    running.store(false);
    if (mixer.joinable()) mixer.join();
    if (notifier.joinable()) notifier.join();
}

void Amp3dj::Impl::FreeRetired() {
    uint64_t done = applied.load(std::memory_order_acquire);
    // Offline the running flag stays false although blocks are rendered, so it cannot stand for
    // idleness there; only the applied count decides.
    bool idle = cfg.offline ? false : !running.load();
    for (auto& u : ui) {
        for (size_t i = 0; i < u.retired.size();) {
            if (idle || u.retiredAt[i] <= done) {
                // Both lists are erased at one index to stay paired, and i stays put because the
                // next entry moves into its place.
                u.retired.erase(u.retired.begin() + static_cast<long>(i));
                u.retiredAt.erase(u.retiredAt.begin() + static_cast<long>(i));
            } else {
                ++i;
            }
        }
    }
}

void Amp3dj::SetRealTimeProcessing(bool on) { d_->realTime.store(on); }
bool Amp3dj::RealTimeProcessing() { return d_->realTime.load(); }

void Amp3dj::RenderOffline(float* lr, int frames) {
    int done = 0;
    while (done < frames) {
        int n = std::min(kBlock, frames - done);
        d_->RenderBlock(n);
        float* out = lr + done * 2;
        std::fill(out, out + n * 2, 0.0f);
        // Summing all the buses makes the result independent of which device a slot is routed to.
        for (auto& b : d_->buses)
            for (int i = 0; i < n * 2; ++i) out[i] += b[i];
        done += n;
    }
}

}  // namespace zv::platform
