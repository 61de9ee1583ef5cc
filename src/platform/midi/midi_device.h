#pragma once
// One MIDI output as the rest of the program sees it: open and close by
// number, a 1–3 byte short message, or a SysEx span that the device copies
// before returning (no buffer outlives a send).

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace zv::platform {

class MidiOutDevice {
public:
    virtual ~MidiOutDevice() = default;
    virtual std::string name() const = 0;
    virtual bool open() = 0;  // true when the device is ready to take messages
    virtual void close() = 0;
    // `len` is 1..3; data bytes are already checked to be below 80h.
    virtual bool sendShort(const std::uint8_t* bytes, std::size_t len) = 0;
    virtual bool sendSysEx(std::span<const std::uint8_t> bytes) = 0;
    // The fixed delay from a message's due time to its sounding. A message
    // reaches the device up to this long after it fell due (the sending
    // context's lateNs says how long); the device plays it at due time plus
    // this delay, so lateness within it changes nothing that is heard.
    virtual void setScheduleLatency(std::int64_t ns) = 0;
};

// Number of bytes a short message with this status carries (program change
// and channel pressure are two bytes long, system real-time one).
inline std::size_t ShortMessageLength(std::uint8_t status) {
    if (status < 0x80) return 3;  // sent as given: the caller chose these bytes
    switch (status & 0xF0) {
        case 0xC0:
        case 0xD0: return 2;
        case 0xF0:
            if (status == 0xF1 || status == 0xF3) return 2;
            if (status == 0xF2) return 3;
            return 1;
        default: return 3;
    }
}

// What the sequencer's dispatch was doing when a message left; the recorder
// keeps it beside each message so timing can be checked against the song.
struct SendContext {
    long ev = -1;          // event index, -1 outside the tick's dispatch
    double evTime = 0.0;   // that event's EvTime
    double songPos = 0.0;  // SongPos at the send
    // How long before the send the message fell due (negative: due later);
    // 0 outside the tick, where a message is due when it is sent.
    std::int64_t lateNs = 0;
};

// The calling thread's context: the dispatch sets it, sends read it.
SendContext& CurrentSendContext();

// Sets the event part of the context for one scope.
class ScopedSendEvent {
public:
    ScopedSendEvent(long ev, double evTime) : saved_(CurrentSendContext()) {
        CurrentSendContext().ev = ev;
        CurrentSendContext().evTime = evTime;
    }
    ScopedSendEvent(long ev, double evTime, std::int64_t lateNs) : ScopedSendEvent(ev, evTime) {
        CurrentSendContext().lateNs = lateNs;
    }
    ~ScopedSendEvent() {
        CurrentSendContext().ev = saved_.ev;
        CurrentSendContext().evTime = saved_.evTime;
        CurrentSendContext().lateNs = saved_.lateNs;
    }
    ScopedSendEvent(const ScopedSendEvent&) = delete;
    ScopedSendEvent& operator=(const ScopedSendEvent&) = delete;

private:
    SendContext saved_;
};

}  // namespace zv::platform
