// Events: any thread posts to a bounded queue without waiting; the notifier
// thread wakes the UI thread's glue, which calls DeliverEvents to hand them
// to the receiver (and the level readings, at most one per slot a pass).
#include "platform/audio/amp3dj_impl.h"

#include <chrono>

namespace zv::platform {

// Callers of any thread; the mixer never waits: with the ring full
// (the UI thread stalled) an event is dropped and counted.
void Amp3dj::Impl::Post(const EngineEvent& e) {
    if (!events.TryPush(e)) droppedEvents.fetch_add(1, std::memory_order_relaxed);
    eventsPending.store(true, std::memory_order_release);
}

void Amp3dj::Impl::PostEvent(int code, int slot, int a, int b, int c, float v, uint32_t gen) {
    EngineEvent e;
    e.ev = AudioEvent{code, slot, a, b, c, v};
    e.gen = gen;
    Post(e);
}

void Amp3dj::Impl::NotifierLoop() {
    while (running.load(std::memory_order_acquire)) {
        if (eventsPending.exchange(false, std::memory_order_acq_rel) && wake) wake();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

void Amp3dj::SetEventReceiver(IAudioEvents* receiver) { d_->receiver = receiver; }
void Amp3dj::SetEventWakeup(std::function<void()> wake) { d_->wake = std::move(wake); }
void Amp3dj::SetDeviceMessage(std::function<void(const std::string&)> show) {
    d_->deviceMessage = std::move(show);
}

void Amp3dj::DeliverEvents() {
    EngineEvent e;
    while (d_->events.Pop(e)) {
        SlotShared* sh = IsValidSlot(e.ev.slot) ? &d_->shared[e.ev.slot] : nullptr;
        if (e.internal == kDeviceLost) {
            int dv = e.ev.slot;
            std::string name = dv >= 0 && dv < static_cast<int>(d_->devices.size())
                                   ? d_->devices[dv].first
                                   : std::string();
            if (d_->deviceMessage) d_->deviceMessage(name);
            continue;
        }
        if (e.internal == kAsyncDone) {
            if (d_->FinishAsyncOpen(e) && d_->receiver) d_->receiver->OnAudioEvent(e.ev);
            continue;
        }
        if (e.ev.code == kEvEndOfSound && sh && sh->gen.load() != e.gen) continue;  // overtaken
        if (d_->receiver) d_->receiver->OnAudioEvent(e.ev);
    }
    for (int s = 0; s < kAudioSlotCount; ++s) {
        SlotShared& sh = d_->shared[s];
        if (sh.levelPending.exchange(false)) {
            AudioEvent ev{kEvLevels, s, sh.levelL.load(), sh.levelR.load(), 0, 0};
            if (d_->receiver) d_->receiver->OnAudioEvent(ev);
        }
    }
    d_->FreeRetired();
}

}  // namespace zv::platform
