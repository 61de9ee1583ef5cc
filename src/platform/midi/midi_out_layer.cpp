/*
 * Routes MIDI messages to numbered output devices and keeps a table of notes marked as sounding.
 * One mutex covers the device list and every call into a device's open, close or send, while
 * flags, marks and counters are atomics that can be read without it. A send reaches a device only
 * after open() has set its flag. The sends do not touch the note table, so a caller that wants
 * both in one step takes lock() and uses the Locked forms. The mutex is not recursive: calling a
 * public send while holding lock() would deadlock.
 */
#include "platform/midi/midi_out_layer.h"

namespace zv::platform {

MidiOutLayer::MidiOutLayer() {
    for (auto& f : openFlag_) f.store(0);
    for (auto& row : sounding_)
        for (auto& s : row) s.store(false);
}

MidiOutLayer::~MidiOutLayer() {
    std::lock_guard<std::mutex> g(mutex_);
    for (std::size_t i = 0; i < devices_.size(); ++i)
        if (openFlag_[i + 1].load()) devices_[i]->close();
}

// The old devices are closed while their flags still tell which ones are open, and before the
// assignment destroys them. The flags are then zeroed, so a new device is not taken for open
// because its predecessor at that number was; each one needs its own open().
void MidiOutLayer::setDevices(std::vector<std::unique_ptr<MidiOutDevice>> devices) {
    std::lock_guard<std::mutex> g(mutex_);
    for (std::size_t i = 0; i < devices_.size(); ++i)
        if (openFlag_[i + 1].load()) devices_[i]->close();
    for (auto& f : openFlag_) f.store(0);
    if (devices.size() > kMaxMidiOuts) devices.resize(kMaxMidiOuts);
    devices_ = std::move(devices);
    for (auto& d : devices_) d->setScheduleLatency(latencyNs_.load());
}

// Storing the value and passing it on happen under the same lock as setDevices, so a list swapped
// in at the same moment cannot miss the new latency.
void MidiOutLayer::setScheduleLatency(std::int64_t ns) {
    std::lock_guard<std::mutex> g(mutex_);
    latencyNs_.store(ns);
    for (auto& d : devices_) d->setScheduleLatency(ns);
}

int MidiOutLayer::count() const {
    // mutex_ is not mutable, so a const method has to cast constness away to lock it.
    auto& self = const_cast<MidiOutLayer&>(*this);
    std::lock_guard<std::mutex> g(self.mutex_);
    return static_cast<int>(devices_.size());
}

std::string MidiOutLayer::deviceName(int dev) const {
    auto& self = const_cast<MidiOutLayer&>(*this);
    std::lock_guard<std::mutex> g(self.mutex_);
    if (dev < 0 || dev >= static_cast<int>(devices_.size())) return {};
    return devices_[static_cast<std::size_t>(dev)]->name();
}

// The layer keeps ownership. The pointer outlives the lock taken here, but setDevices destroys the
// object behind it, so do not keep it across that call.
MidiOutDevice* MidiOutLayer::device(int dev) {
    std::lock_guard<std::mutex> g(mutex_);
    if (dev < 0 || dev >= static_cast<int>(devices_.size())) return nullptr;
    return devices_[static_cast<std::size_t>(dev)].get();
}

bool MidiOutLayer::open(int dev) {
    std::lock_guard<std::mutex> g(mutex_);
    if (dev < 0 || dev >= static_cast<int>(devices_.size())) return false;
    // An open device is not opened a second time. After a failed open the flag stays 0, so a later
    // call tries again.
    if (openFlag_[static_cast<std::size_t>(dev) + 1].load()) return true;
    bool ok = devices_[static_cast<std::size_t>(dev)]->open();
    openFlag_[static_cast<std::size_t>(dev) + 1].store(ok ? 1 : 0);
    return ok;
}

void MidiOutLayer::close(int dev) {
    std::lock_guard<std::mutex> g(mutex_);
    if (dev < 0 || dev > kMaxMidiOuts) return;
    if (dev < static_cast<int>(devices_.size()) && openFlag_[static_cast<std::size_t>(dev) + 1].load())
        devices_[static_cast<std::size_t>(dev)]->close();
    openFlag_[static_cast<std::size_t>(dev) + 1].store(0);
}

// Takes no lock. Number -1 is accepted and maps to entry 0, which open() never sets, so it reads
// as closed.
int MidiOutLayer::openFlag(int dev) const {
    if (dev < -1 || dev > kMaxMidiOuts) return 0;
    return openFlag_[static_cast<std::size_t>(dev + 1)].load();
}

bool MidiOutLayer::sendShort(int dev, std::uint8_t status, std::uint8_t d1, std::uint8_t d2) {
    std::lock_guard<std::mutex> g(mutex_);
    return sendShortLocked(dev, status, d1, d2);
}

bool MidiOutLayer::sendSysEx(int dev, std::span<const std::uint8_t> bytes) {
    std::lock_guard<std::mutex> g(mutex_);
    return sendSysExLocked(dev, bytes);
}

bool MidiOutLayer::sendShortLocked(int dev, std::uint8_t status, std::uint8_t d1, std::uint8_t d2) {
    // A data byte above 127 would be read by the receiver as a new status and
    // corrupt the stream, so nothing of such a message leaves.
    if (d1 > 0x7F || d2 > 0x7F) {
        refused_.fetch_add(1, std::memory_order_relaxed);
        return false;
    }
    // The data bytes were checked first, so a bad message to a closed device counts as refused and
    // not as dropped.
    if (dev < 0 || dev >= static_cast<int>(devices_.size()) ||
        !openFlag_[static_cast<std::size_t>(dev) + 1].load(std::memory_order_relaxed)) {
        dropped_.fetch_add(1, std::memory_order_relaxed);
        return false;
    }
    // All three bytes are laid out, but the status decides how many count: C0h 05h 00h goes out
    // with length 2, 90h 3Ch 64h with length 3.
    const std::uint8_t b[3] = {status, d1, d2};
    bool ok = devices_[static_cast<std::size_t>(dev)]->sendShort(b, ShortMessageLength(status));
    if (!ok) dropped_.fetch_add(1, std::memory_order_relaxed);
    return ok;
}

bool MidiOutLayer::sendSysExLocked(int dev, std::span<const std::uint8_t> bytes) {
    if (dev < 0 || dev >= static_cast<int>(devices_.size()) ||
        !openFlag_[static_cast<std::size_t>(dev) + 1].load(std::memory_order_relaxed)) {
        dropped_.fetch_add(1, std::memory_order_relaxed);
        return false;
    }
    bool ok = devices_[static_cast<std::size_t>(dev)]->sendSysEx(bytes);
    if (!ok) dropped_.fetch_add(1, std::memory_order_relaxed);
    return ok;
}

bool MidiOutLayer::sounding(int row, int slot) const {
    if (row < 0 || row >= 16 || slot < 0 || slot >= kNoteSlots) return false;
    return sounding_[static_cast<std::size_t>(row)][static_cast<std::size_t>(slot)].load(
        std::memory_order_relaxed);
}

// Needs the send mutex held. A slot is the note plus 32, so note 60 on channel 1 is row 0, slot
// 92; anything outside the table is ignored.
void MidiOutLayer::markLocked(int row, int slot, bool on) {
    if (row < 0 || row >= 16 || slot < 0 || slot >= kNoteSlots) return;
    sounding_[static_cast<std::size_t>(row)][static_cast<std::size_t>(slot)].store(
        on, std::memory_order_relaxed);
}

void MidiOutLayer::clearRowLocked(int row) {
    if (row < 0 || row >= 16) return;
    for (auto& s : sounding_[static_cast<std::size_t>(row)]) s.store(false, std::memory_order_relaxed);
}

void MidiOutLayer::clearAllLocked() {
    for (int r = 0; r < 16; ++r) clearRowLocked(r);
}

// Reads slot by slot without the mutex, so while notes are changing the total may mix older and
// newer marks.
int MidiOutLayer::soundingCount() const {
    int n = 0;
    for (auto& row : sounding_)
        for (auto& s : row) n += s.load(std::memory_order_relaxed) ? 1 : 0;
    return n;
}

}  // namespace zv::platform
