/*
 * Logs MIDI traffic in memory and writes it out as one JSON object per line. RecordingMidiOut
 * stands in for a real device and turns each open, close and send into a record() call. Entries
 * hold only an offset and a length; their bytes lie end to end in one shared pool. The reading
 * methods take no lock, so they must not run while a send is being recorded.
 */
#include "platform/midi/midi_recorder.h"

#include <cassert>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

namespace zv::platform {

MidiRecorder::MidiRecorder(std::size_t reserveEntries, std::size_t reserveBytes) {
    entries_.reserve(reserveEntries);
    pool_.reserve(reserveBytes);
    // A steady clock never jumps back, so differences between stamps are reliable, but the values
    // are not times of day.
    now_ = [] {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    };
}

void MidiRecorder::record(int dev, Kind kind, const std::uint8_t* bytes, std::size_t len, std::int64_t latencyNs) {
    // Entering twice at once means the output layer failed to serialise its
    // sends; count it (tests check the count) rather than trust the data.
    if (inside_.exchange(true, std::memory_order_acq_rel)) {
        overlaps_.fetch_add(1);
        return;
    }
    const SendContext& ctx = CurrentSendContext();
    Entry e;
    e.seq = nextSeq_++;
    e.tNs = now_();
    // Due time plus latency: a message sent at 50 ms, 3 ms late, with a latency of 10 ms plays at
    // 57 ms.
    e.playNs = e.tNs - ctx.lateNs + latencyNs;
    e.dev = dev;
    e.kind = kind;
    // Taken before the bytes are appended, so it marks their first byte. An offset stays valid
    // when the pool grows and moves, which a pointer would not.
    e.offset = pool_.size();
    e.len = len;
    e.ev = ctx.ev;
    e.evTime = ctx.evTime;
    e.songPos = ctx.songPos;
    if (len) pool_.insert(pool_.end(), bytes, bytes + len);
    entries_.push_back(e);
    inside_.store(false, std::memory_order_release);
}

std::vector<std::uint8_t> MidiRecorder::bytesOf(const Entry& e) const {
    return {pool_.begin() + static_cast<long>(e.offset),
            pool_.begin() + static_cast<long>(e.offset + e.len)};
}

std::string MidiRecorder::Hex(const std::uint8_t* b, std::size_t n) {
    std::string s;
    char buf[4];
    for (std::size_t i = 0; i < n; ++i) {
        std::snprintf(buf, sizeof buf, "%02X", b[i]);
        if (i) s += ' ';
        s += buf;
    }
    return s;
}

std::vector<std::string> MidiRecorder::messages() const { return messagesTo(-1); }

// A negative dev selects every device. Open and close entries are skipped because they carry no
// bytes.
std::vector<std::string> MidiRecorder::messagesTo(int dev) const {
    std::vector<std::string> out;
    for (const Entry& e : entries_) {
        if (e.kind != Kind::Short && e.kind != Kind::SysEx) continue;
        if (dev >= 0 && e.dev != dev) continue;
        out.push_back(Hex(pool_.data() + e.offset, e.len));
    }
    return out;
}

// Both go together, since entries index into the pool. Sequence numbers carry on, so entries
// recorded after a clear do not reuse earlier ones.
void MidiRecorder::clear() {
    entries_.clear();
    pool_.clear();
}

std::string MidiRecorder::jsonLine(const Entry& e) const {
    // Indexed by the numeric value of Kind, so the order here must follow the enum.
    static const char* kinds[] = {"short", "sysex", "open", "open_failed", "close"};
    char head[160];
    std::snprintf(head, sizeof head, "{\"seq\":%llu,\"t_ns\":%lld,\"dev\":%d,\"kind\":\"%s\"",
                  static_cast<unsigned long long>(e.seq), static_cast<long long>(e.tNs), e.dev,
                  kinds[static_cast<int>(e.kind)]);
    std::string s = head;
    if (e.kind == Kind::Short || e.kind == Kind::SysEx)
        s += ",\"bytes\":\"" + Hex(pool_.data() + e.offset, e.len) + "\"";
    // play_ns is left out when it equals t_ns, and the event fields below when the send came from
    // outside an event; a reader must treat them as optional.
    if (e.playNs != e.tNs) s += ",\"play_ns\":" + std::to_string(e.playNs);
    char tail[120];
    if (e.ev >= 0) {
        std::snprintf(tail, sizeof tail, ",\"ev\":%ld,\"ev_ms\":%.10g", e.ev, e.evTime);
        s += tail;
    }
    std::snprintf(tail, sizeof tail, ",\"pos\":%.1f}", e.songPos);
    s += tail;
    return s;
}

// Replaces the whole file with the entries held now; false means it could not be opened or a write
// had failed by then.
bool MidiRecorder::writeJsonl(const std::string& path) const {
    std::ofstream f(path, std::ios::trunc);
    if (!f) return false;
    for (const Entry& e : entries_) f << jsonLine(e) << '\n';
    return static_cast<bool>(f);
}

bool RecordingMidiOut::open() {
    if (failOpen_) {
        // The failed attempt is logged too, so it can be told apart from an open that was never
        // tried.
        rec_.record(dev_, MidiRecorder::Kind::OpenFailed, nullptr, 0);
        return false;
    }
    open_ = true;
    rec_.record(dev_, MidiRecorder::Kind::Open, nullptr, 0);
    return true;
}

void RecordingMidiOut::close() {
    open_ = false;
    rec_.record(dev_, MidiRecorder::Kind::Close, nullptr, 0);
    // Writes the recorder's full log, not just this device's part, so each later close overwrites
    // the file with a longer one unless the log was cleared.
    if (!jsonl_.empty()) rec_.writeJsonl(jsonl_);
}

bool RecordingMidiOut::sendShort(const std::uint8_t* bytes, std::size_t len) {
    rec_.record(dev_, MidiRecorder::Kind::Short, bytes, len, latencyNs_);
    return true;
}

bool RecordingMidiOut::sendSysEx(std::span<const std::uint8_t> bytes) {
    rec_.record(dev_, MidiRecorder::Kind::SysEx, bytes.data(), bytes.size(), latencyNs_);
    return true;
}

}  // namespace zv::platform
