/*
 * Turns the song in memory back into a Standard MIDI File and puts it on disk. The event table is
 * walked once, and each event gets a tick, is dropped or adjusted by the caller's save choices,
 * and joins one list, which is then sorted, optionally shifted to the first note and closed with
 * an end-of-track event. The table itself is only read, so the choices shape the saved bytes and
 * not the loaded song. Saving stops the song first, builds the bytes under the playback lock and
 * writes them after releasing it.
 */
#include "song/song_save.h"

#include "platform/atomic_file.h"

#include "core/app.h"
#include "core/core_state.h"
#include "platform/midifile/midi_file.h"
#include "song/song_hooks.h"
#include "song/song_load.h"
#include "song/song_model.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <random>
#include <set>

namespace zv {

namespace {

// Compared with the whole stored SysEx, from the leading F0 to the closing F7, so a message
// differing in one byte does not count.
constexpr std::string_view kDrumPart11("\xF0\x41\x10\x42\x12\x40\x1A\x15\x02\x0F\xF7", 11);
constexpr std::string_view kDrumPart9("\xF0\x41\x10\x42\x12\x40\x1A\x15\x0F\x0F\xF7", 11);

// In the default rounding mode ties go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
int64_t RoundHalfEven(double v) { return static_cast<int64_t>(std::nearbyint(v)); }

// Big-endian 24-bit value: 07 A1 20 gives 500000. A payload under three bytes gives 0, which the
// caller takes as "no usable tempo".
uint32_t TempoUs(std::string_view d) {
    if (d.size() < 3) return 0;
    return (uint32_t(uint8_t(d[0])) << 16) | (uint32_t(uint8_t(d[1])) << 8) | uint8_t(d[2]);
}

// The tempo field holds three bytes, so larger values are capped at 16777215, and 0 becomes 1 to
// keep the tempo usable.
std::string TempoBytes(uint32_t us) {
    us = std::clamp<uint32_t>(us, 1, 0xFFFFFF);
    return {char(us >> 16), char(us >> 8), char(us)};
}

// "n/d" back to the four bytes of a time signature.
std::string SignatureBytes(std::string_view text) {
    int n = 4, d = 4;
    auto slash = text.find('/');
    if (slash != std::string_view::npos) {
        int a = 0, b = 0;
        for (char c : text.substr(0, slash)) a = (c >= '0' && c <= '9' && a < 1000) ? a * 10 + (c - '0') : -1000000;
        for (char c : text.substr(slash + 1)) b = (c >= '0' && c <= '9' && b < 1000) ? b * 10 + (c - '0') : -1000000;
        // Both halves must be acceptable, otherwise the signature stays 4/4; the numerator has to
        // fit in one byte.
        if (a > 0 && a < 256 && b > 0) n = a, d = b;
    }
    // The file stores the denominator as a power of two: "6/8" gives 6 and 3. A denominator
    // between powers rounds up, and the exponent stops at 6, a 64th.
    int pw = 0;
    while ((1 << pw) < d && pw < 6) ++pw;
    return {char(n), char(pw), char(24), char(8)};
}

bool IsNote(uint8_t st) { return (st & 0xF0) == 0x80 || (st & 0xF0) == 0x90; }

// Writes the bytes through the platform's atomic writer: the target keeps its
// mode, the folder is synced, any failure leaves the old file and no
// temporary one.
bool WriteBeside(const std::string& target, const std::string& bytes) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path t(target);
    if (t.filename().empty() || fs::is_directory(t, ec)) return false;
    platform::AtomicFileWriter w(t);
    if (!w.Open() || !w.Write(bytes)) return false;
    return w.Commit();
}

}  // namespace

bool BuildSongMidiBytes(App& app, const SaveSongArgs& a, std::string& out) {
    SongModel& s = app.song;
    // Pending lyric events sit after EvCount in the table and are saved too; the later sort moves
    // them to their place in time.
    const int last = std::min(s.EvCount + s.PendingLyricEventCount, kEvLastSlot);
    if (last < 1) return false;
    const double factor = (std::isfinite(a.speedFactor) && a.speedFactor > 0) ? a.speedFactor : 1.0;
    const bool smpte = s.SmpteFps > 0;
    // A song timed in SMPTE frames is rewritten as 480 ticks per quarter at 500000 us, so its ms
    // times convert with one fixed ratio.
    const int division = smpte ? 480 : std::clamp(s.TicksPerQuarter, 1, 0x7FFF);
    const uint32_t us0 = smpte ? 500000u : static_cast<uint32_t>(std::llround(s.TempoMsPerQuarter[0] * 1000.0));

    // The song's own drum channels, from its SysEx, whether or not it played.
    std::set<int> drumChannels;
    // Scanned before the main pass so that a drum SysEx also covers notes standing ahead of it in
    // the table.
    for (int i = 1; i <= last; ++i) {
        if (s.EvStatus[i] != 0xF0) continue;
        if (s.EvText[i] == kDrumPart11) drumChannels.insert(11);
        if (s.EvText[i] == kDrumPart9) drumChannels.insert(9);
    }
    const std::array<ChannelSaveValues, 17>& cv = a.mixerChoices;

    // With one tempo, ticks come from ms: 1000 ms at 480 ticks and 500000 us gives 960. Otherwise
    // the tick as read is kept while it still maps to the event's ms time, which avoids rounding
    // drift; a moved event, or one made in ms (EvDelta -1), goes back through the tempo map.
    auto tickOf = [&](int i) -> int64_t {
        if (smpte) return RoundHalfEven(s.EvTime[i] * 480.0 / 500.0);
        if (a.singleTempo) return RoundHalfEven(s.EvTime[i] * division * 1000.0 / us0);
        double d = s.EvDelta[i];
        if (d >= 0 && std::nearbyint(TickToMs(s, d)) == s.EvTime[i]) return static_cast<int64_t>(d);
        return std::max<int64_t>(0, RoundHalfEven(MsToTick(s, s.EvTime[i])));
    };

    std::vector<platform::SmfWriteEvent> ev;
    ev.reserve(last + 2);
    // Pushed first at tick 0, so the stable sort keeps it ahead of everything else there. Factor 2
    // turns 500000 us into 250000: the ticks stay and the song plays twice as fast.
    if (a.singleTempo || smpte) ev.push_back({0, 0xFF, 0x51, 0, TempoBytes(RoundHalfEven(us0 / factor))});
    for (int i = 1; i <= last; ++i) {
        uint8_t st = s.EvStatus[i];
        platform::SmfWriteEvent e;
        e.tick = tickOf(i);
        std::string_view text = s.EvText[i];
        if (st == 0xFF) {
            uint8_t type = s.EvData1[i];
            // The song's own end mark is left out because a single new one is appended after all
            // times are final.
            if (type == 0x2F) continue;
            if (type == 0x51) {
                if (a.singleTempo || smpte) continue;
                uint32_t us = TempoUs(text);
                if (us == 0) continue;
                e.data = TempoBytes(static_cast<uint32_t>(RoundHalfEven(us / factor)));
            } else if (type == 0x58) {
                e.data = SignatureBytes(text);
            } else if (type >= 1 && type <= 9) {
                // A lyric event starting with '%' is a chord and follows writeChords; the other
                // text types follow writeTexts.
                bool chord = type == 5 && !text.empty() && text[0] == '%';
                if (chord ? !a.writeChords : !a.writeTexts) continue;
                e.data = std::string(text);
            } else {
                e.data = std::string(text);
            }
            e.status = 0xFF;
            e.data1 = type;
        } else if (st == 0xF0) {
            e.status = 0xF0;
            // The stored text includes the F0 byte, which the status already carries here.
            e.data = std::string(text.empty() ? text : text.substr(1));
        } else if (st == 0xF7) {
            e.status = 0xF7;
            e.data = std::string(text);
        } else if (st >= 0x80 && st < 0xF0) {
            int src = (st & 0x0F) + 1;
            if (!a.channelWritten[src]) continue;
            // Channels count from 1 in the save arguments; a map entry outside 1..16 keeps the
            // source channel.
            int outCh = (a.outChannelMap[src] >= 1 && a.outChannelMap[src] <= 16) ? a.outChannelMap[src] : src;
            uint8_t kind = st & 0xF0;
            int d1 = s.EvData1[i], d2 = s.EvData2[i];
            const ChannelSaveValues& v = cv[src];
            if (IsNote(st)) {
                if (src != 10) {
                    // Drum-like channels skip the song-wide transpose but still take their own
                    // channel transpose. Channel 10 takes neither.
                    bool drumLike = v.noTranspose || drumChannels.count(src);
                    int n = d1 + (drumLike ? 0 : a.transpose) + (a.keepSongValues ? 0 : v.transpose);
                    if (n < 0 || n > 127) {
                        if (drumLike) continue;   // left out, with its note-off, as playback does
                        n = std::clamp(n, 0, 127);
                    }
                    d1 = n;
                }
                if (!a.keepSongValues) {
                    // Offset 64 is neutral: velocity 100 with offset 74 gives 110. The lower bound
                    // is 1 because a note-on with velocity 0 means note-off.
                    if (kind == 0x90 && d2 > 0 && v.velocityOffset != 64)
                        d2 = std::clamp(d2 + v.velocityOffset - 64, 1, 127);
                    // Depends on the output channel, so a part routed to channel 10 gets the drum
                    // settings as well. The level is looked up by the stored note, since d1 may
                    // already be remapped; velocity 100 at level 50 gives 50.
                    if (outCh == 10) {
                        if (v.drumMap.size() == 128) d1 = v.drumMap[d1] & 0x7F;
                        if (kind == 0x90 && d2 > 0 && v.drumLevel.size() == 128)
                            d2 = std::clamp(d2 * v.drumLevel[s.EvData1[i]] / 100, 1, 127);
                    }
                }
            } else if (kind == 0xB0) {
                // Both percentages scale the song's own volume: 100 at 80 and 50 percent gives 40.
                if (!a.keepSongValues && d1 == 7)
                    d2 = std::clamp(static_cast<int>(std::lround(d2 * v.userVolumePercent / 100.0 * v.baseMidiVol / 100.0)),
                                    0, 127);
                // Applies even when the song's values are kept, unlike the volume change above.
                if (a.drumEffectMode == 1 && outCh == 10 && (d1 == 91 || d1 == 93)) d2 = 0;
            } else if (kind == 0xC0 && !a.keepSongValues && v.program >= 0) {
                // Bank select must reach the synthesizer before the program change, so both go in
                // ahead of it at the same tick. A negative bank value writes none.
                uint8_t cc = static_cast<uint8_t>(0xB0 | (outCh - 1));
                if (v.bankMsb >= 0) ev.push_back({e.tick, cc, 0, uint8_t(v.bankMsb & 0x7F), {}});
                if (v.bankLsb >= 0) ev.push_back({e.tick, cc, 32, uint8_t(v.bankLsb & 0x7F), {}});
                d1 = v.program & 0x7F;
            }
            e.status = static_cast<uint8_t>(kind | (outCh - 1));
            e.data1 = static_cast<uint8_t>(d1);
            e.data2 = static_cast<uint8_t>(d2);
        } else {
            continue;
        }
        ev.push_back(std::move(e));
    }
    // Has to be stable: events on one tick keep their order, so bank selects stay before their
    // program change.
    std::stable_sort(ev.begin(), ev.end(), [](const auto& x, const auto& y) { return x.tick < y.tick; });

    if (a.startAtFirstNote) {
        int64_t first = -1;
        for (const auto& e : ev)
            if ((e.status & 0xF0) == 0x90 && e.data2 > 0) {
                first = e.tick;
                break;
            }
        // Setup events before the first note collapse to tick 0 in their order. With the first
        // note at 960, an event at 480 moves to 0 and one at 1440 to 480.
        if (first > 0)
            for (auto& e : ev) e.tick = std::max<int64_t>(0, e.tick - first);
    }
    int64_t endTick = 0;
    if (!ev.empty()) endTick = ev.back().tick;
    // Keeps silence after the last event by reusing the song's own end mark, unless the start was
    // shifted.
    if (s.EvCount >= 1 && s.EvStatus[s.EvCount] == 0xFF && s.EvData1[s.EvCount] == 0x2F && !a.startAtFirstNote)
        endTick = std::max(endTick, tickOf(s.EvCount));
    // Replaces the end found above. The last tempo written sets the length: 2 seconds at 500000 us
    // and 480 ticks per quarter adds 1920 ticks.
    if (a.secondsAtEnd > 0) {
        uint32_t usEnd = RoundHalfEven(us0 / factor);
        for (const auto& e : ev)
            if (e.status == 0xFF && e.data1 == 0x51) usEnd = TempoUs(e.data);
        endTick = (ev.empty() ? 0 : ev.back().tick) +
                  RoundHalfEven(a.secondsAtEnd * 1e6 / std::max<uint32_t>(usEnd, 1) * division);
    }
    ev.push_back({endTick, 0xFF, 0x2F, 0, {}});
    out = platform::WriteSmf(static_cast<uint16_t>(division), {ev});
    return true;
}

// Any exception on the way counts as a failed save. The quiet flag silences only the success
// message; a failure is still shown.
bool SaveSongAsMidi(App& app, const std::string& target, const SaveSongArgs& args) {
    RunLoadStep(app.song.hooks.load->StopSong);
    std::string bytes;
    bool ok = false;
    try {
        {
            // The inner block ends the lock before the disk write, so playback does not wait for
            // the file.
            PlaybackLockScope g(app.song.hooks.playbackLock.get());
            ok = BuildSongMidiBytes(app, args, bytes);
        }
        ok = ok && WriteBeside(target, bytes);
    } catch (...) {
        ok = false;
    }
    if (!ok) {
        ShowMessage(app.core.services, Ui(app.core.lang, 123), Ui(app.core.lang, 276), MsgIcon::Critical);
        return false;
    }
    if (!args.quiet)
        ShowMessage(app.core.services, Ui(app.core.lang, 103), Ui(app.core.lang, 247), MsgIcon::Information);
    return true;
}

}  // namespace zv
