/*
 * Turns Standard MIDI File bytes into per-track event lists and back, and steps through a loaded
 * file event by event. ReadSmfPath loads the bytes and passes them to ReadSmf, which walks the
 * chunks, runs a TrackParser on each MTrk body and then checks the total duration. Events hold
 * offsets into the byte pool of their SmfFile, so their data can be read only together with it.
 * MIDIFile keeps one such file and, after each successful load, runs Index to fill in the tempo,
 * time signature and resolution that its getters report.
 */
#include "platform/midifile/midi_file.h"

#include <algorithm>
#include <fstream>
#include <system_error>

namespace zv::platform {

namespace {

// 24 hours at the slowest legal tempo bounds how far a file may reach; a file
// claiming more is damaged, and the bound keeps every later time in 32 bits.
constexpr double kMaxSongMs = 24.0 * 3600.0 * 1000.0;

// Big-endian read with no bounds check: the caller must know that four bytes exist at `at`. The
// uint8_t casts keep a byte such as 0x90 from sign-extending where char is signed.
uint32_t Be32(std::string_view b, std::size_t at) {
    return (uint32_t(uint8_t(b[at])) << 24) | (uint32_t(uint8_t(b[at + 1])) << 16) |
           (uint32_t(uint8_t(b[at + 2])) << 8) | uint32_t(uint8_t(b[at + 3]));
}
uint16_t Be16(std::string_view b, std::size_t at) {
    return uint16_t((uint16_t(uint8_t(b[at])) << 8) | uint8_t(b[at + 1]));
}

SmfResult Damaged(std::string what, uint64_t at) {
    SmfResult r;
    r.status = SmfStatus::Damaged;
    r.what = std::move(what);
    r.offset = at;
    return r;
}

// Parses one MTrk body. `end` is where the chunk ends (or the file end when
// the chunk was cut); `cut` says the chunk runs past the file, so an event
// running past `end` is the cut rather than damage.
struct TrackParser {
    std::string_view b;
    std::size_t pos;
    std::size_t end;
    bool cut;
    SmfFile& file;
    SmfTrack& track;
    // Zero except in format 2, where a track carries on from the last tick of the one before it.
    int64_t startTick;
    std::size_t limit = kAllSmfEvents;
    bool capped = false;   // stopped at `limit` events; the rest of the chunk is skipped

    // Returns Ok, or Truncated with the offset after the last complete event.
    SmfResult Run() {
        int64_t tick = startTick;
        uint8_t running = 0;
        bool sysexOpen = false;      // an F0 packet without its closing F7
        std::size_t sysexEvent = 0;  // index of the event the continuation joins
        // End of the last complete event. A cut reports this offset, so a half-read event is never
        // counted as loaded.
        std::size_t lastGood = pos;
        while (pos < end) {
            std::size_t evStart = pos;
            uint32_t delta = 0;
            bool ranOut = false;
            // ranOut tells the two failures apart: running out of bytes may be the cut, but a
            // number that goes on past four bytes is damage even in a cut chunk.
            if (!ReadVlq(&delta, &ranOut)) {
                if (ranOut && cut) return Cut(lastGood);
                return ranOut ? Damaged("event past its chunk", evStart)
                              : Damaged("variable-length number over 4 bytes", evStart);
            }
            tick += delta;
            if (pos >= end) {
                if (cut) return Cut(lastGood);
                return Damaged("event past its chunk", evStart);
            }
            uint8_t st = uint8_t(b[pos]);
            SmfEvent ev;
            ev.tick = tick;
            // Meta events leave running and sysexOpen alone, so running status and an unfinished
            // SysEx both carry on across them.
            if (st == 0xFF) {
                ++pos;
                if (pos >= end) return cut ? Cut(lastGood) : Damaged("event past its chunk", evStart);
                uint8_t type = uint8_t(b[pos++]);
                uint32_t len = 0;
                if (!ReadVlq(&len, &ranOut)) {
                    if (ranOut && cut) return Cut(lastGood);
                    return ranOut ? Damaged("event past its chunk", evStart)
                                  : Damaged("variable-length number over 4 bytes", evStart);
                }
                // Compared with the bytes left rather than as pos + len, which could wrap with a
                // 32-bit size_t. pos is at most end here, so the subtraction cannot go below zero.
                if (len > end - pos) return cut ? Cut(lastGood) : Damaged("event past its chunk", evStart);
                ev.status = 0xFF;
                ev.data1 = type;
                Store(ev, b.substr(pos, len));
                pos += len;
                if (type == 0x2F) track.hasEndOfTrack = true;
                track.events.push_back(ev);
                lastGood = pos;
                // End of track stops the parse even if chunk bytes remain. It is tested before
                // Full, so a track whose end event lands exactly on the limit is not marked
                // capped.
                if (type == 0x2F) break;
                if (Full()) break;
                continue;
            }
            if (st == 0xF0 || st == 0xF7) {
                ++pos;
                uint32_t len = 0;
                if (!ReadVlq(&len, &ranOut)) {
                    if (ranOut && cut) return Cut(lastGood);
                    return ranOut ? Damaged("event past its chunk", evStart)
                                  : Damaged("variable-length number over 4 bytes", evStart);
                }
                if (len > end - pos) return cut ? Cut(lastGood) : Damaged("event past its chunk", evStart);
                std::string_view data = b.substr(pos, len);
                pos += len;
                if (st == 0xF7 && sysexOpen) {
                    // Continuation packet: joined to the F0 event at its time.
                    SmfEvent& first = track.events[sysexEvent];
                    // The joined bytes must be contiguous, so they are copied, appended to the
                    // pool as a new run, and the event is pointed at that run. F0 with 43 12
                    // followed by F7 with 00 F7 becomes one event holding 43 12 00 F7.
                    std::string joined(file.Data(first));
                    joined.append(data);
                    Store(first, joined);
                    sysexOpen = data.empty() || uint8_t(data.back()) != 0xF7;
                } else {
                    // An F7 packet with no SysEx open is an escape and stays an event of its own.
                    ev.status = st;
                    Store(ev, data);
                    track.events.push_back(ev);
                    if (st == 0xF0) {
                        // Data that is empty or does not end in F7 leaves the message open for the
                        // next F7 packet.
                        sysexOpen = data.empty() || uint8_t(data.back()) != 0xF7;
                        sysexEvent = track.events.size() - 1;
                    }
                }
                lastGood = pos;
                if (Full()) break;
                continue;
            }
            // Channel message, with or without running status.
            uint8_t status;
            if (st & 0x80) {
                // F0, F7 and FF were handled above, so this refuses F1 to F6 and F8 to FE.
                if (st > 0xEF) return Damaged("unknown status byte", evStart);
                status = st;
                ++pos;
            } else {
                // Zero means that no channel message has been read in this track yet; it can never
                // be a real status, which has its high bit set.
                if (running == 0) return Damaged("data byte without status", pos);
                status = running;
            }
            // The mask drops the bit in which Cx and Dx differ: 0xD3 & 0xE0 is 0xC0, while 0x93 &
            // 0xE0 is 0x80 and takes two bytes.
            int need = (status & 0xE0) == 0xC0 ? 1 : 2;   // Cx and Dx carry one data byte
            if (end - pos < std::size_t(need)) return cut ? Cut(lastGood) : Damaged("event past its chunk", evStart);
            uint8_t d1 = uint8_t(b[pos]);
            uint8_t d2 = need == 2 ? uint8_t(b[pos + 1]) : 0;
            if (d1 >= 0x80 || d2 >= 0x80) return Damaged("status byte inside a channel message", pos);
            pos += need;
            running = status;
            // A channel message ends an unfinished SysEx, so an F7 packet after it is read as an
            // escape.
            sysexOpen = false;
            ev.status = status;
            ev.data1 = d1;
            ev.data2 = d2;
            track.events.push_back(ev);
            lastGood = pos;
            if (Full()) break;
        }
        // A chunk that simply runs out between events is accepted too; hasEndOfTrack then stays
        // false.
        SmfResult ok;
        return ok;
    }

    bool Full() {
        if (track.events.size() < limit) return false;
        capped = true;
        return true;
    }

    // Reads seven bits a byte, the high bit meaning that more follow: 81 48 gives 1 * 128 + 72 =
    // 200. Four bytes at most keep the value within 28 bits. pos moves even on failure, which is
    // why callers report evStart or lastGood instead.
    bool ReadVlq(uint32_t* v, bool* ranOut) {
        uint32_t value = 0;
        for (int i = 0; i < 4; ++i) {
            if (pos >= end) {
                *ranOut = true;
                return false;
            }
            uint8_t c = uint8_t(b[pos++]);
            value = (value << 7) | (c & 0x7F);
            if (!(c & 0x80)) {
                *v = value;
                return true;
            }
        }
        *ranOut = false;
        return false;
    }

    // Keeps an offset rather than a view, because growing the pool can move its bytes.
    void Store(SmfEvent& ev, std::string_view data) {
        ev.dataOff = static_cast<uint32_t>(file.pool.size());
        ev.dataLen = static_cast<uint32_t>(data.size());
        file.pool.append(data);
    }

    static SmfResult Cut(std::size_t at) {
        SmfResult r;
        r.status = SmfStatus::Truncated;
        r.offset = at;
        return r;
    }
};

// Checks that no event lies beyond 24 hours, walking the tempo events of every
// track in tick order.
bool WithinDay(const SmfFile& f) {
    int64_t lastTick = 0;
    std::vector<std::pair<int64_t, uint32_t>> tempos;
    for (const auto& t : f.tracks) {
        // Deltas are never negative, so a track's last event is also its latest.
        if (!t.events.empty()) lastTick = std::max(lastTick, t.events.back().tick);
        for (const auto& e : t.events) {
            if (e.status == 0xFF && e.data1 == 0x51 && e.dataLen >= 3) {
                std::string_view d = f.Data(e);
                uint32_t us = (uint32_t(uint8_t(d[0])) << 16) | (uint32_t(uint8_t(d[1])) << 8) | uint8_t(d[2]);
                // A tempo of zero would make time stand still, so it is passed over and the tempo
                // before it holds.
                if (us) tempos.emplace_back(e.tick, us);
            }
        }
    }
    if (f.IsSmpte()) {
        // A rate of 29 in the header means drop-frame timing, which runs at 29.97 frames a second.
        // At 25 frames of 40 ticks, 1000 ticks make one second.
        double fps = f.SmpteFps() == 29 ? 29.97 : f.SmpteFps();
        return double(lastTick) * 1000.0 / (fps * f.SmpteTicksPerFrame()) <= kMaxSongMs;
    }
    // Stable, so of two tempos on the same tick the later one in file order takes effect.
    std::stable_sort(tempos.begin(), tempos.end(),
                     [](const auto& a, const auto& c) { return a.first < c.first; });
    double ms = 0;
    int64_t tick = 0;
    // The standard's tempo until the first tempo event: 120 quarters a minute.
    uint32_t us = 500000;
    for (const auto& [tt, u] : tempos) {
        if (tt > lastTick) break;
        // Ticks times microseconds per quarter, over ticks per quarter: 960 ticks at 500000 and
        // division 480 are 1000 ms.
        ms += double(tt - tick) * us / 1000.0 / f.division;
        if (ms > kMaxSongMs) return false;
        tick = tt;
        us = u;
    }
    ms += double(lastTick - tick) * us / 1000.0 / f.division;
    return ms <= kMaxSongMs;
}

}  // namespace

std::string SmfResult::Message() const {
    switch (status) {
    case SmfStatus::Ok: return {};
    case SmfStatus::Truncated: return "Damaged MIDI file (loaded up to byte " + std::to_string(offset) + ")";
    case SmfStatus::NotSmf: return "Not a Standard MIDI File";
    case SmfStatus::Damaged: return "Damaged MIDI file (" + what + " at byte " + std::to_string(offset) + ")";
    case SmfStatus::TooLarge: return "MIDI file too large";
    case SmfStatus::Unreadable: return "Cannot read the file";
    }
    return {};
}

namespace {
SmfResult ReadSmfInto(std::string_view b, SmfFile& out, std::size_t limit);
}

SmfResult ReadSmf(std::string_view b, SmfFile& out, std::size_t maxEventsPerTrack) {
    SmfResult r = ReadSmfInto(b, out, maxEventsPerTrack);
    if (!r.Loaded()) out = SmfFile{};   // a refused file leaves nothing half-read
    return r;
}

namespace {
SmfResult ReadSmfInto(std::string_view b, SmfFile& out, std::size_t limit) {
    out = SmfFile{};
    SmfResult notSmf;
    notSmf.status = SmfStatus::NotSmf;
    // Eight bytes are the least that hold the chunk name and its length.
    if (b.size() < 8 || b.substr(0, 4) != "MThd") return notSmf;
    uint32_t hlen = Be32(b, 4);
    if (hlen < 6) return Damaged("header under 6 bytes", 4);
    // With hlen at least 6, this also proves that the three header words read below exist. A
    // longer header is accepted and its extra bytes are skipped.
    if (hlen > b.size() - 8) return Damaged("chunk past the end of the file", 4);
    out.format = Be16(b, 8);
    out.headerTrackCount = Be16(b, 10);
    out.division = Be16(b, 12);
    // An SMPTE division holds the negated frame rate in its high byte and ticks per frame in the
    // low one: 0xE728 is 25 frames of 40 ticks. Zero is refused because WithinDay divides by these
    // values.
    if (out.IsSmpte() ? (out.SmpteFps() <= 0 || out.SmpteTicksPerFrame() == 0) : out.division == 0)
        return Damaged("division 0", 12);
    std::size_t pos = 8 + std::size_t(hlen);
    SmfResult result;
    int64_t format2Start = 0;
    // Fewer than eight bytes left over cannot hold a chunk header and are ignored.
    while (pos + 8 <= b.size()) {
        std::string_view id = b.substr(pos, 4);
        uint32_t len = Be32(b, pos + 4);
        std::size_t body = pos + 8;
        bool cut = len > b.size() - body;
        std::size_t end = cut ? b.size() : body + len;
        if (id == "MTrk") {
            out.tracks.emplace_back();
            // The parser keeps a reference to tracks.back(). It stays valid because tracks does
            // not grow again until the next chunk.
            TrackParser p{b, body, end, cut, out, out.tracks.back(), out.format == 2 ? format2Start : 0, limit};
            SmfResult r = p.Run();
            // Damage in one track refuses the whole file, and ReadSmf then drops the tracks
            // already read.
            if (!r.Loaded()) return r;
            // An empty track leaves the start where it was, so the next one continues from the
            // last track that had events.
            if (out.format == 2 && !out.tracks.back().events.empty())
                format2Start = out.tracks.back().events.back().tick;
            // Tested before the cut, so a track that reached its limit inside a cut chunk is not
            // reported as truncated.
            if (p.capped) {
                // What follows in this track is never needed.
                pos = end;
                continue;
            }
            if (r.status == SmfStatus::Truncated) {
                result = r;
                break;
            }
            if (cut) {
                // The chunk's declared length runs past the file, yet every
                // event in what is there is complete.
                result.status = SmfStatus::Truncated;
                result.offset = p.pos;
                break;
            }
        } else if (cut) {
            break;   // an unknown chunk at the end, cut short: nothing of ours lost
        }
        pos = end;
    }
    if (out.tracks.empty()) return Damaged("no track chunk", pos);
    // Runs on cut files as well, and a failure here replaces the Truncated result.
    if (!WithinDay(out)) return Damaged("event later than 24 hours", b.size());
    return result;
}
}  // namespace

SmfResult ReadSmfPath(const std::filesystem::path& path, SmfFile& out, std::size_t maxEventsPerTrack) {
    out = SmfFile{};
    SmfResult r;
    std::error_code ec;
    auto st = std::filesystem::status(path, ec);
    // status follows links, so a link to a regular file passes. Directories, pipes and devices are
    // turned away before an open or a read could block on them.
    if (ec || !std::filesystem::is_regular_file(st)) {
        r.status = SmfStatus::Unreadable;
        return r;
    }
    auto size = std::filesystem::file_size(path, ec);
    if (ec) {
        r.status = SmfStatus::Unreadable;
        return r;
    }
    // Checked before the buffer is allocated, so an oversized file costs no memory.
    if (size > kMaxSmfBytes) {
        r.status = SmfStatus::TooLarge;
        return r;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        r.status = SmfStatus::Unreadable;
        return r;
    }
    std::string bytes(static_cast<std::size_t>(size), '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(size));
    // A short read, as when the file shrinks after its size was taken, is refused; otherwise the
    // zeros left in the buffer would be parsed as data.
    if (static_cast<std::uintmax_t>(in.gcount()) != size) {
        r.status = SmfStatus::Unreadable;
        return r;
    }
    return ReadSmf(bytes, out, maxEventsPerTrack);
}

namespace {
// Collects the groups lowest first and then empties the buffer backwards: 200 is stored as 48 81
// and written as 81 48. Zero still writes one byte. Five bytes are the most that 32 bits can need.
void PutVlq(std::string& o, uint32_t v) {
    char buf[5];
    int n = 0;
    buf[n++] = char(v & 0x7F);
    while (v >>= 7) buf[n++] = char((v & 0x7F) | 0x80);
    while (n) o.push_back(buf[--n]);
}
void Put32(std::string& o, uint32_t v) {
    o.push_back(char(v >> 24));
    o.push_back(char(v >> 16));
    o.push_back(char(v >> 8));
    o.push_back(char(v));
}
}  // namespace

std::string WriteSmf(uint16_t division, const std::vector<std::vector<SmfWriteEvent>>& tracks) {
    std::string o = "MThd";
    Put32(o, 6);
    // An empty track list gives format 1 with a count of zero, which ReadSmf refuses for having no
    // track chunk.
    uint16_t format = tracks.size() == 1 ? 0 : 1;
    o.push_back(char(format >> 8));
    o.push_back(char(format));
    o.push_back(char(tracks.size() >> 8));
    o.push_back(char(tracks.size()));
    o.push_back(char(division >> 8));
    o.push_back(char(division));
    for (const auto& t : tracks) {
        std::string body;
        int64_t last = 0;
        bool ended = false;
        for (const auto& e : t) {
            // A delta cannot be negative, so an event earlier than the one before it is moved up
            // to that tick: ticks 10 and 5 are written as deltas 10 and 0.
            int64_t tick = std::max(e.tick, last);
            // 0x0FFFFFFF is the largest number that four bytes of seven bits hold, which is also
            // the limit of ReadVlq.
            PutVlq(body, static_cast<uint32_t>(std::min<int64_t>(tick - last, 0x0FFFFFFF)));
            last = tick;
            if (e.status == 0xFF) {
                body.push_back(char(0xFF));
                body.push_back(char(e.data1));
                PutVlq(body, static_cast<uint32_t>(e.data.size()));
                body.append(e.data);
                // Events listed after an end of track are not written.
                if (e.data1 == 0x2F) {
                    ended = true;
                    break;
                }
            } else if (e.status == 0xF0 || e.status == 0xF7) {
                body.push_back(char(e.status));
                PutVlq(body, static_cast<uint32_t>(e.data.size()));
                body.append(e.data);
            } else {
                // The status is written for every event, without running status. Data bytes are
                // masked to seven bits so that none can be taken for a status.
                body.push_back(char(e.status));
                body.push_back(char(e.data1 & 0x7F));
                if ((e.status & 0xE0) != 0xC0) body.push_back(char(e.data2 & 0x7F));
            }
        }
        if (!ended) {
            PutVlq(body, 0);
            // The explicit length is needed because the last byte is zero and would otherwise end
            // the literal.
            body.append("\xFF\x2F\x00", 3);
        }
        o += "MTrk";
        // The length comes before the events, which is why the body is built separately first.
        Put32(o, static_cast<uint32_t>(body.size()));
        o += body;
    }
    return o;
}

// ---- MIDIFile ----

void MIDIFile::Clear() {
    // fileName_ and limit_ are not reset, so a later SetMode(1) reads the same file under the same
    // limit.
    file_ = SmfFile{};
    last_ = SmfResult{};
    open_ = false;
    tempo_ = 0;
    tpq_ = 0;
    track_ = 1;
    event_ = 1;
    across_ = false;
    tsNum_ = 4;
    tsPow_ = 2;
    tempoByTick_.clear();
}

// Mode 1 drops the old file before it reads, so a failed load leaves the view closed with the
// reason in last_. Modes other than 1 and 2 change nothing and return the last result.
SmfResult MIDIFile::SetMode(int mode) {
    if (mode == 2) {
        Clear();
        return {};
    }
    if (mode != 1) return last_;
    std::string name = fileName_;
    Clear();
    last_ = ReadSmfPath(name, file_, limit_);
    if (last_.Loaded()) Index();
    else file_ = SmfFile{};
    return last_;
}

// The bytes that events need are copied into the pool, so the buffer need not outlive the call.
SmfResult MIDIFile::ReadBuffer(std::string_view bytes) {
    Clear();
    last_ = ReadSmf(bytes, file_, limit_);
    if (last_.Loaded()) Index();
    else file_ = SmfFile{};
    return last_;
}

// Expects the state Clear leaves behind: it appends to tempoByTick_, and files without a time
// signature keep the 4/4 set there.
void MIDIFile::Index() {
    open_ = true;
    tpq_ = file_.TicksPerQuarter();
    bool tempoSeen = false, sigSeen = false;
    int64_t sigTick = 0;
    for (const auto& t : file_.tracks) {
        for (const auto& e : t.events) {
            if (e.status != 0xFF) continue;
            std::string_view d = file_.Data(e);
            if (e.data1 == 0x51 && d.size() >= 3) {
                uint32_t us = (uint32_t(uint8_t(d[0])) << 16) | (uint32_t(uint8_t(d[1])) << 8) | uint8_t(d[2]);
                if (!tempoSeen) {
                    // The first in file order, not in time, so it can differ from the first entry
                    // of tempoByTick_ once that is sorted.
                    tempo_ = us;
                    tempoSeen = true;
                }
                // Zero tempos are left out, so Current keeps reporting the tempo before them.
                if (us) tempoByTick_.emplace_back(e.tick, us);
            } else if (e.data1 == 0x58 && d.size() >= 2 && (!sigSeen || e.tick < sigTick)) {
                tsNum_ = uint8_t(d[0]);
                // The lower number is stored as a power of two: 6 and 3 mean 6/8. The earliest
                // signature across all tracks wins, and on equal ticks the first one in file
                // order.
                tsPow_ = uint8_t(d[1]);
                sigSeen = true;
                sigTick = e.tick;
            }
        }
    }
    std::stable_sort(tempoByTick_.begin(), tempoByTick_.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
}

int MIDIFile::TrackEventCount() const {
    if (!open_ || track_ < 1 || track_ > TrackCount()) return 0;
    return static_cast<int>(file_.tracks[track_ - 1].events.size());
}

int MIDIFile::TotalEventCount() const {
    int n = 0;
    for (const auto& t : file_.tracks) n += static_cast<int>(t.events.size());
    return open_ ? n : 0;
}

// Turns the cursor, which counts from 1, into a track and index from 0. The Select methods store
// any number unchecked, so the ranges are tested here. The outputs are set only when an event is
// found.
const SmfEvent* MIDIFile::Find(int* trackOut, int* indexOut) const {
    if (!open_ || event_ < 1) return nullptr;
    if (!across_) {
        if (track_ < 1 || track_ > TrackCount()) return nullptr;
        const auto& ev = file_.tracks[track_ - 1].events;
        if (event_ > static_cast<int>(ev.size())) return nullptr;
        *trackOut = track_ - 1;
        *indexOut = event_ - 1;
        return &ev[event_ - 1];
    }
    // Takes whole tracks off the count until the rest falls inside one. With tracks of 3 and 5
    // events, event 5 starts with left 4, then 4 - 3 = 1, the second event of the second track.
    int left = event_ - 1;
    for (int t = 0; t < TrackCount(); ++t) {
        const auto& ev = file_.tracks[t].events;
        if (left < static_cast<int>(ev.size())) {
            *trackOut = t;
            *indexOut = left;
            return &ev[left];
        }
        left -= static_cast<int>(ev.size());
    }
    return nullptr;
}

MIDIFileEvent MIDIFile::Current() const {
    MIDIFileEvent out;
    int t = 0, i = 0;
    const SmfEvent* e = Find(&t, &i);
    if (!e) {
        // The struct's own default is 500000, so it has to be zeroed for a missing event.
        out.tempoUs = 0;
        return out;
    }
    int64_t prev = i > 0 ? file_.tracks[t].events[i - 1].tick : (file_.format == 2 ? e->tick : 0);
    // Ticks in format 2 run on across tracks, so a first event is measured from the end of the
    // track before: 960 followed by 1000 gives a delta of 40.
    if (file_.format == 2 && i == 0) {
        prev = t > 0 && !file_.tracks[t - 1].events.empty() ? file_.tracks[t - 1].events.back().tick : 0;
    }
    out.deltaTicks = static_cast<uint32_t>(e->tick - prev);
    out.status = e->status;
    out.data1 = e->data1;
    out.data2 = e->data2;
    if (e->status == 0xFF || e->status == 0xF0 || e->status == 0xF7) out.text = std::string(file_.Data(*e));
    out.tempoUs = 500000;
    // The list is in tick order, so the last entry at or before the event holds, whichever track
    // it came from. With 500000 at tick 0 and 400000 at 960, an event at 960 already reports
    // 400000.
    for (const auto& [tick, us] : tempoByTick_) {
        if (tick > e->tick) break;
        out.tempoUs = us;
    }
    return out;
}

std::string MIDIFile::MetaText() const {
    MIDIFileEvent e = Current();
    return e.status == 0xFF ? e.text : std::string();
}

std::string MIDIFile::SysExData() const {
    MIDIFileEvent e = Current();
    return e.status == 0xF0 || e.status == 0xF7 ? e.text : std::string();
}

// The byte is signed, with flats negative: 0xFD is -3, three flats. Zero is also the answer when
// the current event is no key signature, so it cannot be told from C major here.
int8_t MIDIFile::KeySigSharps() const {
    MIDIFileEvent e = Current();
    if (e.status != 0xFF || e.data1 != 0x59 || e.text.size() < 2) return 0;
    return static_cast<int8_t>(e.text[0]);
}

// Nonzero means minor. As with KeySigSharps, zero also covers events that are not key signatures.
uint8_t MIDIFile::KeySigMinor() const {
    MIDIFileEvent e = Current();
    if (e.status != 0xFF || e.data1 != 0x59 || e.text.size() < 2) return 0;
    return static_cast<uint8_t>(e.text[1]);
}

}  // namespace zv::platform
