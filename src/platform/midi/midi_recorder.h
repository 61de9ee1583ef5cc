#pragma once
// The recording device: every open, close and message in order, with its send
// time, the time it sounds, target device and the dispatch context, so timing and content can be
// checked from outside. Storage is reserved up front so recording costs no
// allocation on the send path until the reserve is used up.

#include "platform/midi/midi_device.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace zv::platform {

class MidiRecorder {
public:
    enum class Kind { Short, SysEx, Open, OpenFailed, Close };
    struct Entry {
        std::uint64_t seq = 0;
        std::int64_t tNs = 0;
        // When the message sounds: its due time (the send less the sender's
        // lateness) plus the device's schedule latency.
        std::int64_t playNs = 0;
        int dev = 0;
        Kind kind = Kind::Short;
        std::size_t offset = 0;  // into the byte pool
        std::size_t len = 0;
        long ev = -1;
        double evTime = 0.0;
        double songPos = 0.0;
    };

    explicit MidiRecorder(std::size_t reserveEntries = 1 << 16, std::size_t reserveBytes = 1 << 20);

    // Monotonic nanoseconds; defaults to the steady clock.
    void setClock(std::function<std::int64_t()> now) { now_ = std::move(now); }

    void record(int dev, Kind kind, const std::uint8_t* bytes, std::size_t len, std::int64_t latencyNs = 0);

    const std::vector<Entry>& entries() const { return entries_; }
    std::vector<std::uint8_t> bytesOf(const Entry& e) const;
    // Messages only (no opens or closes), bytes as "90 3C 64".
    std::vector<std::string> messages() const;
    std::vector<std::string> messagesTo(int dev) const;
    static std::string Hex(const std::uint8_t* b, std::size_t n);

    // Times two threads were inside the recorder at once; a serialised
    // output layer keeps this at 0.
    long overlaps() const { return overlaps_.load(); }

    void clear();
    bool writeJsonl(const std::string& path) const;
    std::string jsonLine(const Entry& e) const;

private:
    std::vector<Entry> entries_;
    std::vector<std::uint8_t> pool_;
    std::function<std::int64_t()> now_;
    std::atomic<bool> inside_{false};
    std::atomic<long> overlaps_{0};
    std::uint64_t nextSeq_ = 1;
};

// One named device writing into a shared recorder.
class RecordingMidiOut : public MidiOutDevice {
public:
    RecordingMidiOut(MidiRecorder& rec, int dev, std::string name)
        : rec_(rec), dev_(dev), name_(std::move(name)) {}

    void setFailOpen(bool fail) { failOpen_ = fail; }
    // JSONL file written on every close (the environment-selected recorder).
    void setJsonlPath(std::string path) { jsonl_ = std::move(path); }
    bool isOpen() const { return open_; }

    std::string name() const override { return name_; }
    bool open() override;
    void close() override;
    bool sendShort(const std::uint8_t* bytes, std::size_t len) override;
    bool sendSysEx(std::span<const std::uint8_t> bytes) override;
    void setScheduleLatency(std::int64_t ns) override { latencyNs_ = ns; }

private:
    std::int64_t latencyNs_ = 0;
    MidiRecorder& rec_;
    int dev_;
    std::string name_;
    bool failOpen_ = false;
    bool open_ = false;
    std::string jsonl_;
};

}  // namespace zv::platform
