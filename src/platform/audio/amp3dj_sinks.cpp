// Devices and sinks: the device list, mixer aliases, opening a device's
// sink (ALSA, or what the configuration opens), and feeding each device's bus
// to its sink every block; a device that fails goes to the null sink with
// one message until a reset.
#include "platform/audio/amp3dj_impl.h"

#include "platform/audio/audio_devices.h"

namespace zv::platform {

// A device index is the common key here: it selects the list entry, the sink, the lost flag, the
// queued count and the mixer's bus. Init resolves the caller's numbers and records a route per
// slot; InitDevices then opens the sinks for those routes and starts the threads, so Init has to
// come first for its choice to count. From there FeedSinks writes the buses on the mixer thread,
// and a device marked lost is passed over by both OpenDevice and FeedSinks.
void Amp3dj::Impl::ListDevices() {
    if (devicesListed) return;
    devicesListed = true;
    if (cfg.listDevices) {
        devices = cfg.listDevices();
    } else {
        for (auto& d : ListAudioDevices()) devices.emplace_back(d.name, d.alsaName);
    }
    // ResolveDevice falls back to index 0, so the list must never be empty.
    if (devices.empty()) devices.emplace_back("Default", "default");
    if (devices.size() > kMaxDevices) devices.resize(kMaxDevices);
}

// Numbers from kMixerAliasBase up are aliases. Their entries hold the device index plus one, so 3
// means device 2 and 0 means a free entry. Unknown aliases and numbers out of range give device 0.
int Amp3dj::Impl::ResolveDevice(int deviceOrMixer) {
    ListDevices();
    if (deviceOrMixer >= kMixerAliasBase) {
        int idx = deviceOrMixer - kMixerAliasBase;
        if (idx < static_cast<int>(mixerAliases.size()) && mixerAliases[idx] > 0)
            return mixerAliases[idx] - 1;
        return 0;
    }
    if (deviceOrMixer < 0 || deviceOrMixer >= static_cast<int>(devices.size())) return 0;
    return deviceOrMixer;
}

void Amp3dj::Impl::OpenDevice(int d) {
    // A device that failed stays on the null sink (one message) until a reset.
    if (cfg.offline || sinks[d].load() || lost[d].load()) return;
    std::unique_ptr<AudioSink> sink;
    const std::string& alsa = devices[d].second;
    if (cfg.openSink)
        sink = cfg.openSink(d, alsa, bufferMs.load());
    else
        sink = OpenAlsaSink(alsa, bufferMs.load(), rate);
    if (!sink) {
        lost[d].store(true);
        EngineEvent e;
        e.internal = kDeviceLost;
        // For this event the slot field carries a device index.
        e.ev.slot = d;
        Post(e);
        return;
    }
    lost[d].store(false);
    sinkOwners[d] = std::move(sink);
    // Published last, with release, so that the mixer's acquire load in FeedSinks sees a finished
    // sink. The pointer does not own it; sinkOwners keeps it alive.
    sinks[d].store(sinkOwners[d].get(), std::memory_order_release);
}

bool Amp3dj::Impl::FeedSinks() {
    bool anyReal = false;
    for (int d = 0; d < kMaxDevices; ++d) {
        AudioSink* sink = sinks[d].load(std::memory_order_acquire);
        if (!sink || lost[d].load(std::memory_order_relaxed)) continue;
        if (!sink->Write(buses[d].data(), kBlock)) {
            // The flag keeps later blocks from writing to this device, which also limits the
            // failure to one event.
            lost[d].store(true);
            EngineEvent e;
            e.internal = kDeviceLost;
            e.ev.slot = d;
            Post(e);
            continue;
        }
        queued[d].store(sink->QueuedFrames(), std::memory_order_relaxed);
        anyReal = true;
    }
    // False means no device took this block, and MixerLoop then writes to its pacer instead.
    return anyReal;
}

void Amp3dj::SetOutputMode(int) {}  // stored by the caller; output is always ordinary

// Only stored here; OpenDevice reads it when it opens a sink.
void Amp3dj::SetBufferMs(int ms) { d_->bufferMs.store(std::clamp(ms, 20, 1000)); }
int Amp3dj::BufferMs() { return d_->bufferMs.load(); }

void Amp3dj::Init(int, uintptr_t, int devA, int devB, int devC, int devD) {
    d_->ListDevices();
    int a = d_->ResolveDevice(devA), b = d_->ResolveDevice(devB);
    // A negative third device follows the first one instead of falling back to device 0: with devA
    // resolved to 2 and devC at -1, slot 2 plays on device 2.
    int c = devC < 0 ? a : d_->ResolveDevice(devC), dd = d_->ResolveDevice(devD);
    d_->initDevices = {a, b, c, dd};
    for (int s = 0; s < kAudioSlotCount; ++s) {
        int dev = s == 0 ? a : s == 1 ? b : s == 2 ? c : dd;
        // The route is kept twice: the shared copy is what InitDevices reads, the command updates
        // the mixer's own copy at its next block.
        d_->shared[s].device.store(dev);
        Command cmd;
        cmd.type = Cmd::Device;
        cmd.slot = static_cast<int8_t>(s);
        cmd.i = dev;
        d_->Push(cmd);
    }
}

void Amp3dj::InitDevices(int, uintptr_t, int, int, int, int) {
    d_->ListDevices();
    // Slots may share a device; OpenDevice returns at once for one already open. Opening before
    // the threads start lets the first block find its sinks.
    for (int s = 0; s < kAudioSlotCount; ++s) d_->OpenDevice(d_->shared[s].device.load());
    d_->StartThreads();
}

void Amp3dj::SetSlotDevice(int slot, int deviceOrMixer) {
    if (!IsValidSlot(slot)) return;
    int dev = d_->ResolveDevice(deviceOrMixer);
    d_->shared[slot].device.store(dev);
    // Opened before the command is queued, so the sink is in place when the slot moves to that
    // bus. Before the threads run, opening is left to InitDevices.
    if (d_->running.load()) d_->OpenDevice(dev);
    Command c;
    c.type = Cmd::Device;
    c.slot = static_cast<int8_t>(slot);
    c.i = dev;
    d_->Push(c);
}

int Amp3dj::DeviceKind(int device) {
    d_->ListDevices();
    return device >= 0 && device < static_cast<int>(d_->devices.size()) ? 0 : -1;
}

int Amp3dj::DeviceCount() {
    d_->ListDevices();
    return static_cast<int>(d_->devices.size());
}

std::string Amp3dj::DeviceName(int device) {
    d_->ListDevices();
    if (device < 0 || device >= static_cast<int>(d_->devices.size())) return {};
    return d_->devices[device].first;
}

bool Amp3dj::OutputMixerImpl::Exists(int id) {
    int idx = id - kMixerAliasBase;
    return idx >= 0 && idx < static_cast<int>(o_.d_->mixerAliases.size()) &&
           o_.d_->mixerAliases[idx] > 0;
}

void Amp3dj::OutputMixerImpl::Remove(int id) {
    if (!Exists(id)) return;
    int idx = id - kMixerAliasBase;
    int dev = o_.d_->mixerAliases[idx] - 1;
    o_.d_->mixerAliases[idx] = 0;
    // Slots routed through it go back to its device.
    (void)dev;
}

// An alias may be passed as the device; it is resolved first, so aliases never chain.
int Amp3dj::OutputMixerImpl::Create(int device) {
    int dev = o_.d_->ResolveDevice(device);
    for (size_t i = 0; i < o_.d_->mixerAliases.size(); ++i) {
        if (o_.d_->mixerAliases[i] == 0) {
            o_.d_->mixerAliases[i] = dev + 1;
            return kMixerAliasBase + static_cast<int>(i);
        }
    }
    return kMixerAliasBase;
}

void Amp3dj::OutputMixerImpl::Start(int, int, int, int) {}

}  // namespace zv::platform
