#pragma once
// The MIDI-out layer: the device list (at most 32), their open flags, and one
// send mutex that serialises every send, reset, open, close and listing, so a
// note send and its sounding-notes update are one step and no two threads are
// ever inside a device at once. Device d is entry d + 1 of the flag table.

#include "platform/midi/midi_device.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

namespace zv::platform {

inline constexpr int kMaxMidiOuts = 32;
inline constexpr int kNoteSlots = 160;  // note actually sent + 32

class MidiOutLayer {
public:
    MidiOutLayer();
    ~MidiOutLayer();

    // Replaces the device list (closing the old devices); extra devices past 32 are dropped.
    void setDevices(std::vector<std::unique_ptr<MidiOutDevice>> devices);
    int count() const;
    std::string deviceName(int dev) const;  // "" when there is no such device
    MidiOutDevice* device(int dev);         // for back-end specific calls; may be null

    // The schedule latency of every device, now and of devices set later.
    void setScheduleLatency(std::int64_t ns);
    std::int64_t scheduleLatency() const { return latencyNs_.load(); }

    // Open and close one device; an unknown number does nothing.
    bool open(int dev);
    void close(int dev);
    // 1 open, 0 closed; entry d + 1 of the flag table.
    int openFlag(int dev) const;

    // The send mutex. Every public send takes it; the ...Locked forms are for
    // callers that hold it across several steps (routing plus note marking).
    std::unique_lock<std::mutex> lock() { return std::unique_lock<std::mutex>(mutex_); }

    bool sendShort(int dev, std::uint8_t status, std::uint8_t d1, std::uint8_t d2);
    bool sendSysEx(int dev, std::span<const std::uint8_t> bytes);
    bool sendShortLocked(int dev, std::uint8_t status, std::uint8_t d1, std::uint8_t d2);
    bool sendSysExLocked(int dev, std::span<const std::uint8_t> bytes);

    // Sounding notes: 16 rows (channel 1 at row 0) × 160 slots. Written only
    // under the send mutex; read anywhere.
    bool sounding(int row, int slot) const;
    void markLocked(int row, int slot, bool on);
    void clearRowLocked(int row);
    void clearAllLocked();
    int soundingCount() const;

    // Messages refused for a data byte above 127, and sends that found no open device.
    long refused() const { return refused_.load(); }
    long dropped() const { return dropped_.load(); }

private:
    std::mutex mutex_;
    std::vector<std::unique_ptr<MidiOutDevice>> devices_;
    std::array<std::atomic<std::uint8_t>, kMaxMidiOuts + 2> openFlag_{};
    std::array<std::array<std::atomic<bool>, kNoteSlots>, 16> sounding_{};
    std::atomic<std::int64_t> latencyNs_{0};
    std::atomic<long> refused_{0};
    std::atomic<long> dropped_{0};
};

}  // namespace zv::platform
