// One clock period of playback: advance, the end-of-song rules, the due
// events, beats and bars. Every clock kind runs this tick; kinds 3 and 4
// dispatch with the lean rules of LeanDispatch.

#include "sequencer/sequencer.h"

#include "sequencer/sequencer_state.h"
#include "song/song_model.h"

#include <algorithm>
#include <charconv>
#include <thread>

namespace zv {

namespace {

// Each clock call enters through SequencerTick, which holds the playback lock while TickBody
// advances SongPos, applies the end-of-song rules, sends the due events and counts the beat, and
// then publishes a snapshot for readers on other threads. EvCursor names the last event taken, so
// dispatching resumes one past it. DispatchEvent picks a handler by status byte, and the handlers
// filter, transpose and scale against the channel tables in SequencerState before sending. A
// handler returns false for an event it could not play, which is counted and does not stop
// playback; events held back on purpose return true.
constexpr std::uint8_t kDrumPartCh11[] = {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x1A, 0x15, 0x02, 0x0F, 0xF7};
constexpr std::uint8_t kDrumPartCh9[] = {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x1A, 0x15, 0x0F, 0x0F, 0xF7};

// Lengths are compared first, so only a complete message matches; a longer one that merely starts
// with the same bytes does not.
bool SameBytes(std::string_view text, const std::uint8_t* b, std::size_t n) {
    if (text.size() != n) return false;
    // The cast matters where char is signed: 0xF0 would otherwise compare as -16 against 240 and
    // never match.
    for (std::size_t i = 0; i < n; ++i)
        if (static_cast<std::uint8_t>(text[i]) != b[i]) return false;
    return true;
}

// Results stay within 0..7, the size of DrumGroupOn, so they can index it directly. Notes outside
// the listed ranges, such as 34 or 82, fall into group 7.
int DrumGroup(int m) {
    if (m == 35 || m == 36) return 0;
    if (m >= 37 && m <= 40) return 1;
    if (m == 41 || m == 43 || m == 45 || m == 47 || m == 48 || m == 50) return 2;
    if (m == 42 || m == 44 || m == 46) return 3;
    if (m == 49 || (m >= 51 && m <= 55)) return 4;
    if (m >= 56 && m <= 68) return 5;
    if (m >= 69 && m <= 81) return 6;
    return 7;
}

// A failed exchange reloads cur, so the loop tests v against the newest level and gives up once v
// no longer exceeds it.
void RaiseLevel(SequencerState& s, int ch, int v) {
    int cur = s.MidiLevel.load(std::memory_order_relaxed);
    if (v <= cur) return;
    // The level follows the user's channel volume: velocity 100 at volume 75 shows as 75.
    int level = static_cast<int>(s.ChUserVolume[ch] / 100.0 * v);
    level = std::clamp(level, 0, 255);
    // The display tick lowers the level the same way, so neither loses the other's write.
    while (v > cur && !s.MidiLevel.compare_exchange_weak(cur, level, std::memory_order_relaxed)) {
    }
}

// Steps b–e of the velocity chain; returns the final velocity 0..127.
int OffsetAndCompress(const SequencerState& s, int ch, int v) {
    if (v > 127) v = 127;
    if (v != 0) {
        // 64 is the neutral offset: velocity 100 with offset 54 becomes 90. A result below 1
        // becomes silence.
        int t = v + s.ChVelOffset[ch] - 64;
        v = t < 1 ? 0 : t;
    }
    if (v > 127) v = 127;
    // Zero is left out, otherwise the minimum would turn a silent note into an audible one. With
    // limits 50 and 100, velocity 30 becomes 50 and 120 becomes 100. The two limits are set
    // independently; if the minimum is above the maximum, the maximum wins because it is applied
    // last.
    if (s.settings.MidiComp && v != 0) {
        if (v < s.settings.MidiCompMin) v = s.settings.MidiCompMin;
        if (v > s.settings.MidiCompMax) v = s.settings.MidiCompMax;
    }
    return std::clamp(v, 0, 127);
}

// Clock kinds 3 and 4 run a leaner dispatch: a transposed note below 0 is
// dropped rather than raised to 0, a drum velocity is truncated rather than
// rounded, and time signatures are ignored (the beat keeps the metre the
// song started with).
bool LeanDispatch(const SequencerState& s) {
    // One read serves both comparisons, so a settings change in between cannot split the decision.
    const int kind = s.settings.ClockKind;
    return kind == 3 || kind == 4;
}

// A product of 63.7 gives 63 under the lean rules and 64 otherwise.
long DrumVelocity(const SequencerState& s, double v) {
    return LeanDispatch(s) ? static_cast<long>(v) : RoundHalfEven(v);
}

// The transposed note of a melodic channel; -1 drops the event.
int TransposedNote(const SequencerState& s, int ch, int d1) {
    // SysexDrumChannel is 0 until a drum-part message names a channel, and 0 matches no channel
    // because ch starts at 1.
    const bool own = s.ChNoTranspose[ch] != 0 || s.SysexDrumChannel == ch;
    if (own) {
        int n = d1 + s.ChTranspose[ch];
        // A channel that keeps its own key drops what it cannot play rather
        // than move it to another note.
        return (n < 0 || n > 127) ? -1 : n;
    }
    // The song's key shift applies only on this path. Above the range both rule sets clamp: note
    // 125 shifted by 5 is sent as 127.
    int n = d1 + s.SongTranspose + s.ChTranspose[ch];
    if (n < 0 && LeanDispatch(s)) return -1;
    return std::clamp(n, 0, 127);
}

bool NoteOff(SequencerState& s, int st, int d1, int d2) {
    const int ch = (st & 0x0F) + 1;
    // The low four status bits hold channel 0..15, while the tables are indexed 1..16.
    s.ChActive[ch] = 0;
    // The activity flag is cleared before this test, so a muted channel still shows its notes
    // ending.
    if (s.ChMute[ch]) return true;
    int note = TransposedNote(s, ch, d1);
    if (note < 0) return false;
    // Adding 16 turns a note-off status into the note-on status of the same channel (0x83 to
    // 0x93); with velocity 0 MIDI treats that as a release. The song's release velocity is lost in
    // this mode.
    if (s.settings.MidiOptimize)
        return SendNoteMarked(s, st + 16, note, 0, ch - 1, note + 32, false);
    return SendNoteMarked(s, st, note, d2, ch - 1, note + 32, false);
}

bool NoteOn(SequencerState& s, int st, int d1, int d2) {
    const int ch = (st & 0x0F) + 1;
    s.ChActive[ch] = -1;
    if (s.ChMute[ch]) return true;
    int note = TransposedNote(s, ch, d1);
    if (note < 0) return false;
    // The scale is 0.0 while mixing, which makes each note silent here, since OffsetAndCompress
    // leaves zero alone. Velocity 100 at scale 2.0 gives 200 and is later cut to 127, but at 3.0
    // it gives 300 and the next line drops the note.
    long v = static_cast<long>(d2 * s.ChVelScale[ch]);
    if (v > 255 || v < 0) return false;
    int vel = OffsetAndCompress(s, ch, static_cast<int>(v));
    bool ok = SendNoteMarked(s, st, note, vel, ch - 1, note + 32, vel != 0);
    // A note-on with velocity 0 is a release in MIDI, so the channel must not stay marked active.
    if (vel == 0) s.ChActive[ch] = 0;
    RaiseLevel(s, ch, vel);
    return ok;
}

bool DrumNote(SequencerState& s, int st, int d1, int d2) {
    const bool on = st == 0x99;
    // Two maps are chained: the song's note d1 becomes m, and m becomes the note k that is sent.
    // The sounding key and the drum group use m, so a release finds its note by m even though k
    // goes to the device.
    const int m = s.DrumNoteMap[d1];
    const int k = s.KitNoteMap[m];
    s.ChActive[10] = on ? -1 : 0;
    // A map entry beyond the note range would be read as a status byte.
    if (m > 127 || k > 127) return false;
    if (s.ChMute[10]) return true;
    if (!on) {
        // A note the song started before the drummer came in still needs its release.
        if (s.peers.DrummerRunning && !s.outs.sounding(9, m + 32)) return true;
        if (s.settings.MidiOptimize) return SendNoteMarked(s, 0x99, k, 0, 9, m + 32, false);
        return SendNoteMarked(s, 0x89, k, d2, 9, m + 32, false);
    }
    // While the drummer runs it replaces the song's drum hits, which are swallowed here and not
    // counted as failures.
    if (s.peers.DrummerRunning) return true;
    long v = DrumVelocity(s, d2 * s.ChVelScale[10] * s.DrumNoteLevel[d1] / 100.0);
    if (v > 255 || v < 0) return false;
    // Kit levels apply only for a program above 127, such as the 254 that a reset stores. Velocity
    // 100 with a kit level of 80 then becomes 80.
    if (s.ChProgram[10] > 127) v = DrumVelocity(s, s.KitNoteLevel[m] / 100.0 * static_cast<double>(v));
    int vel = OffsetAndCompress(s, 10, static_cast<int>(std::min(v, 255L)));
    // A group switched off holds 0, so the product silences the hit; the note still goes out with
    // velocity 0.
    vel = std::min(127, vel * s.DrumGroupOn[static_cast<std::size_t>(DrumGroup(m))]);
    s.DrumNoteHit[static_cast<std::size_t>(d1)] = 255;
    // A drum that is still sounding is released before it is struck again, so one release later is
    // enough to end it.
    if (s.outs.sounding(9, m + 32)) SendNoteMarked(s, 0x99, k, 0, 9, m + 32, false);
    bool ok = SendNoteMarked(s, 0x99, k, vel, 9, m + 32, true);
    s.ChActive[10] = -1;
    RaiseLevel(s, 10, vel);
    if (vel == 0) s.ChActive[10] = 0;
    return ok;
}

bool Controller(SequencerState& s, int st, int cc, int v) {
    const int ch = (st & 0x0F) + 1;
    // Channel 10 belongs to the drummer while it runs, so the song's controllers must not alter
    // its sound.
    if (ch == 10 && s.peers.DrummerRunning) return true;
    switch (cc) {
        case 7:
            // The table keeps the song's own value and only the sent value is scaled: 127 at user
            // volume 75 and master 100 goes out as 95. Storing the scaled value would apply the
            // volumes twice when it is computed again.
            s.ChVolume[ch] = v;
            return SendMidiShort(s, st, 7, ChannelVolumeValue(s, ch, v));
        case 10:
            // A pan set by the user wins: the song's value is neither sent nor stored, so the
            // table keeps the user's.
            if (s.ChPanByUser[ch]) return true;
            s.ChPan[ch] = v;
            return SendMidiShort(s, st, cc, v);
        case 91:
        case 93: {
            if (cc == 91 ? s.ChReverbByUser[ch] : s.ChChorusByUser[ch]) return true;
            (cc == 91 ? s.ChReverb[ch] : s.ChChorus[ch]) = v;
            // The value is already recorded at this point; only the sending is skipped for the
            // drum channel of the built-in synthesizer.
            if (s.settings.DrumEffectMode != 0 && s.settings.UseZseSynth && ch == 10) return true;
            return SendMidiShort(s, st, cc, v);
        }
        case 74: s.ChCutoff[ch] = v; return SendMidiShort(s, st, cc, v);
        case 71: s.ChTimbre[ch] = v; return SendMidiShort(s, st, cc, v);
        case 73: s.ChAttack[ch] = v; return SendMidiShort(s, st, cc, v);
        case 72: s.ChRelease[ch] = v; return SendMidiShort(s, st, cc, v);
        case 75: s.ChDecay[ch] = v; return SendMidiShort(s, st, cc, v);
        case 76: s.ChModRate[ch] = v; return SendMidiShort(s, st, cc, v);
        case 77: s.ChModDepth[ch] = v; return SendMidiShort(s, st, cc, v);
        // These pass straight through even with OnlySelectedControllers on; no channel table
        // follows them here.
        case 78: case 1: case 8: case 64: case 65: case 66:
        case 84: case 94: case 98: case 99: case 100: case 101: case 120: case 121: case 123:
            return SendMidiShort(s, st, cc, v);
        case 0:
            // Either a locked bank or a program chosen by the user keeps the song from changing
            // the bank underneath it.
            if (s.ChBankLockMsb[ch] || s.ChProgramByUser[ch]) return true;
            s.ChBankMsb[ch] = static_cast<std::uint8_t>(v);
            return SendMidiShort(s, st, cc, v);
        case 32:
            if (s.ChBankLockLsb[ch] || s.ChProgramByUser[ch]) return true;
            s.ChBankLsb[ch] = static_cast<std::uint8_t>(v);
            return SendMidiShort(s, st, cc, v);
        default:
            if (s.settings.OnlySelectedControllers) return true;
            return SendMidiShort(s, st, cc, v);
    }
}

bool ProgramChange(SequencerState& s, int st, int prog, int d2) {
    const int ch = (st & 0x0F) + 1;
    if (ch == 10 && s.peers.DrummerRunning) return true;
    if (s.ChProgramByUser[ch]) return true;
    // The drum kit is sent in place of the program change, and ChProgram keeps its former value on
    // this path.
    if (ch == 10 && s.settings.XlightDrm) {
        SendDrumKit(s, prog);
        return true;
    }
    s.ChProgram[ch] = prog;
    // In MIDI a bank select takes effect with the next program change, so the locked banks are
    // dealt with before the program is sent.
    ApplyLockedBanks(s);
    return SendMidiShort(s, st, prog, d2);
}

void NoteDrumPart(SequencerState& s, std::string_view text) {
    int ch = 0;
    if (SameBytes(text, kDrumPartCh11, sizeof kDrumPartCh11)) ch = 11;
    else if (SameBytes(text, kDrumPartCh9, sizeof kDrumPartCh9)) ch = 9;
    if (!ch) return;
    // From now on TransposedNote leaves the song's key shift off this channel, so its drums do not
    // move with the key.
    s.SysexDrumChannel = static_cast<std::uint8_t>(ch);
    if (s.settings.UseZseSynth && s.synth) s.synth->SetDrumChannel(ch, 1);
}

// "n/d" of a time-signature event; false for a text that is not two numbers 0..255.
bool ParseSignature(std::string_view text, int& num, int& den) {
    auto slash = text.find('/');
    if (slash == std::string_view::npos) return false;
    auto a = text.substr(0, slash), b = text.substr(slash + 1);
    auto r1 = std::from_chars(a.data(), a.data() + a.size(), num);
    auto r2 = std::from_chars(b.data(), b.data() + b.size(), den);
    // Both numbers must use up their whole text: from_chars skips no leading blanks and stops at
    // the first non-digit, so "4 /4" is refused.
    if (r1.ec != std::errc() || r1.ptr != a.data() + a.size() || r2.ec != std::errc() ||
        r2.ptr != b.data() + b.size())
        return false;
    if (num < 0 || num > 255 || den < 0 || den > 255) return false;
    // A zero on either side replaces the whole metre, so "0/8" becomes 4/4, not 4/8.
    if (num == 0 || den == 0) num = den = 4;
    return true;
}

}  // namespace

// Tempo comes from the song's map in step with TempoIndex, not from the event itself, so each
// tempo event must pass through here once and in order. At the end of the map the last tempo stays
// in force.
void ApplyTempoEvent(SequencerState& s, const SongModel& song, bool drummerRule, bool& failed) {
    failed = false;
    const int idx = s.TempoIndex;
    // Each tempo event takes the next entry of the map, as far as the map goes.
    if (idx < song.TempoCount && idx < kTempoEntries) {
        s.CurrentBpm = song.TempoBpm[static_cast<std::size_t>(idx)];
        s.TicksPerBeat = song.TempoMsPerQuarter[static_cast<std::size_t>(idx)];
        s.TempoIndex = idx + 1;
    }
    if (drummerRule && s.peers.DrummerMidiSync) {
        // This guards the division below. The map entry has already been taken, so the next tempo
        // event moves on to the following one.
        if (s.CurrentBpm <= 0) {
            failed = true;
            return;
        }
        // The song is sped up to the drummer's tempo: 120 against a song tempo of 100 gives 1.2,
        // so a 10 ms period advances the song by 12. The cast keeps the division from truncating
        // to 1.
        double f = static_cast<double>(s.peers.DrummerTempo) / s.CurrentBpm;
        s.TickFactor.store(f);
        s.TicksPerPeriod.store(s.settings.ClockPeriod * f);
    }
}

bool ApplySignatureEvent(SequencerState& s, std::string_view text) {
    // The seeks follow the tick here, so a jump does not bring in a metre
    // that playing through would not.
    if (LeanDispatch(s)) return true;
    int num = 0, den = 0;
    // An unreadable text leaves the current metre untouched.
    if (!ParseSignature(text, num, den)) return false;
    s.BeatsPerBar = static_cast<std::uint8_t>(num);
    s.BeatUnitNote = static_cast<std::uint8_t>(den);
    // Zero makes the next beat count as beat 1 with the bell, without passing through the branch
    // of TickBody that raises BarCounter.
    s.BeatInBar = 0;
    return true;
}

bool IsResetSysEx(std::string_view text) {
    static const std::uint8_t r[5][11] = {
        {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7},
        {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7},
        {0xF0, 0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7},
        {0xF0, 0x7E, 0x7F, 0x09, 0x03, 0xF7},
        {0xF0, 0x7E, 0x7F, 0x09, 0x02, 0xF7},
    };
    // The rows above are padded to 11 bytes with zeros, so the true lengths are needed for a
    // match.
    static const std::size_t len[5] = {11, 6, 9, 6, 6};
    for (int i = 0; i < 5; ++i)
        if (SameBytes(text, r[i], len[i])) return true;
    return false;
}

bool SongSysEx(SequencerState& s, std::string_view text, bool drummerPanelRule) {
    if (!(drummerPanelRule && s.peers.DrummerVisible)) {
        if (!(s.settings.IgnoreResetSysEx && IsResetSysEx(text))) SendSysExEvent(s, text);
    }
    // This runs even when the message was held back above, because the drum channel still decides
    // how notes are transposed.
    NoteDrumPart(s, text);
    return true;
}

bool DispatchEvent(SequencerState& s, SongModel& song, int i) {
    if (i < 0 || i >= kEvSlots) return false;
    const int st = song.EvStatus[static_cast<std::size_t>(i)];
    const int d1 = song.EvData1[static_cast<std::size_t>(i)];
    const int d2 = song.EvData2[static_cast<std::size_t>(i)];
    // The object is named so that it lives until the function returns and spans the handler calls
    // below.
    platform::ScopedSendEvent ctx(i, song.EvTime[static_cast<std::size_t>(i)]);
    if (st < 0x80) return true;
    // Handlers index 128-entry tables with d1, so larger data is refused first. Meta and SysEx
    // events are exempt because their data bytes are not used that way.
    if (st != 0xFF && st != 0xF0 && (d1 > 127 || d2 > 127)) return false;
    // Channel 10 must be picked out before the general note branches, which would transpose its
    // notes as a melody.
    if (st == 0x89 || st == 0x99) return DrumNote(s, st, d1, d2);
    if (st <= 0x8F) return NoteOff(s, st, d1, d2);
    if (st <= 0x9F) return NoteOn(s, st, d1, d2);
    if (st <= 0xAF) return true;  // polyphonic key pressure is not played
    if (st <= 0xBF) return Controller(s, st, d1, d2);
    if (st <= 0xCF) return ProgramChange(s, st, d1, d2);
    if (st == 0xFF) {
        // In MIDI files, meta type 81 is a tempo change and 88 a time signature; other meta events
        // are passed over as handled.
        if (d1 == 81) {
            bool failed = false;
            ApplyTempoEvent(s, song, true, failed);
            return !failed;
        }
        if (d1 == 88) return ApplySignatureEvent(s, song.EvText[i]);
        return true;
    }
    if (st <= 0xEF) {
        // Light load drops channel pressure and pitch bend, the messages left in this range.
        if (s.settings.LightLoad) return true;
        return SendMidiShort(s, st, d1, d2);
    }
    if (st == 0xF0) return SongSysEx(s, song.EvText[i], true);
    return true;
}

// The caller must hold the playback lock: publish raises its count with a separate load and store,
// so two writers at once would break the odd-while-writing rule.
void PublishSnapshot(SequencerState& s) {
    PlaybackSnapshot::Values v;
    v.SongPos = s.SongPos.load();
    v.EvCursor = s.EvCursor.load();
    v.BarCounter = s.BarCounter;
    v.BeatInBar = s.BeatInBar;
    v.CurrentBpm = s.CurrentBpm;
    v.SeekSerial = s.SeekSerial.load();
    s.snapshot.publish(v);
}

namespace {

// How long before this call's scheduled time a song position fell due: the
// tick stands for the moment SongPos is reached, and song time runs at
// TicksPerPeriod per clock period.
std::int64_t LateNsOf(const SequencerState& s, double at, double pos, std::int64_t callLateNs) {
    const double period = s.settings.ClockPeriod;
    const double perPeriod = s.TicksPerPeriod.load(std::memory_order_relaxed);
    // Falls back to real-time speed when either value is not positive, which also avoids dividing
    // by zero below.
    const double songMsPerMs = period > 0 && perPeriod > 0 ? perPeriod / period : 1.0;
    // With a 10 ms period advancing the song by 12, an event 6 before pos is 6 / 1.2 = 5 ms late,
    // or 5,000,000 ns. An event after pos makes this part negative.
    return callLateNs + static_cast<std::int64_t>(std::llround((pos - at) / songMsPerMs * 1e6));
}

// Each event goes out carrying its own due time, so an output that schedules
// plays it where the song has it rather than at this call.
void DispatchWhile(SequencerState& s, SongModel& song, double limit, bool inclusive, double pos,
                   std::int64_t callLateNs) {
    const int count = std::clamp(song.EvCount, 0, kEvLastSlot);
    auto& ctx = platform::CurrentSendContext();
    for (;;) {
        if (s.TickLock.load()) break;
        const int next = s.EvCursor.load(std::memory_order_relaxed) + 1;
        if (next > count) break;
        const double t = song.EvTime[static_cast<std::size_t>(next)];
        // A normal tick excludes its limit, so an event exactly at pos waits for the next call.
        // The song end includes it, or the last event would never play.
        if (inclusive ? t > limit : t >= limit) break;
        // The cursor moves before dispatch, so a failing event is passed over and not tried again.
        s.EvCursor.store(next, std::memory_order_relaxed);
        ctx.lateNs = LateNsOf(s, t, pos, callLateNs);
        if (!DispatchEvent(s, song, next)) s.FailedEvents.fetch_add(1, std::memory_order_relaxed);
    }
    // Sends made after the loop must not inherit the last event's lateness.
    ctx.lateNs = 0;
}

void CountDownClicks(SequencerState& s) {
    for (auto& c : s.pendingClicks) {
        if (!c.active) continue;
        if (--c.callsLeft > 0) continue;
        c.active = false;
        SendMetronomeNote(s, c.status, c.note, 0, c.port);
    }
}

void TickBody(SequencerState& s, SongModel& song, std::int64_t callLateNs) {
    if (s.TickLock.load()) return;
    const double pos = s.SongPos.load() + s.TicksPerPeriod.load();
    s.SongPos.store(pos);
    platform::CurrentSendContext().songPos = pos;
    // Counted before the end rules so that a click's release still comes due on a call that
    // returns early.
    CountDownClicks(s);
    const int count = std::clamp(song.EvCount, 0, kEvLastSlot);
    const double last = song.EvTime[static_cast<std::size_t>(count)];
    const int period = s.settings.ClockPeriod;
    SequencerPeers& p = s.peers;

    // These modes run until pos is past the last event, and neither the groove loop nor the end
    // locator applies.
    if (p.IsMixing || p.SongEditorOpen || p.SecondTrackIsMidi) {
        if (pos > last) {
            DispatchWhile(s, song, last, true, pos, callLateNs);
            StopClock(s);
            SilenceForStop(s);
            return;
        }
    } else {
        const int endLoc = song.EndLocator.load();
        if (endLoc == 0) {
            if (pos > last - period) {
                if (p.IsMidiGroove && p.LoopAllowed) {
                    // The jump replaces the rest of this call, so no beat is counted from the
                    // position just left.
                    SeekToTickLocked(s, song, s.StartTick, true, true);
                    return;
                }
                // The events of this last period go out before the stop
                // (at most one period early) instead of being lost.
                DispatchWhile(s, song, last, true, pos, callLateNs);
                StopClock(s);
                SilenceForStop(s);
                if (!p.IsMixing) s.SongEnded.store(true);
                return;
            }
        } else if (endLoc > 0 && endLoc < kLocatorSlots) {
            const double at = song.SongLocators[static_cast<std::size_t>(endLoc)].Position.load();
            if (pos > at - period) {
                // The limit is excluded here: events placed exactly on the end locator are not
                // played.
                DispatchWhile(s, song, at, false, pos, callLateNs);
                SilenceForStop(s);
                s.SongEnded.store(true);
                StopClock(s);
                return;
            }
        }
    }

    DispatchWhile(s, song, pos, false, pos, callLateNs);

    // Beats and bars: at most one per call.
    if (pos + s.settings.MetronomeShift >= s.NextBeatTick) {
        s.BeatBlink.store(!s.BeatBlink.load());
        if (s.BeatInBar < s.BeatsPerBar) {
            if (s.BeatInBar == 0 && p.DrummerMidiSync) {
                p.DrummerPlayIndex = 0;
                p.DrummerPosition = 0.0;
            }
            s.BeatInBar = s.BeatInBar + 1;
        } else {
            // A requested jump waits for the bar to be complete. The exchange clears the request
            // as it is read, so it runs once, and the return skips the beat bookkeeping of the old
            // position.
            if (s.LocatorJumpPending.exchange(false)) {
                RunHook(s.hooks.GotoLocator, s.PendingLocator.load());
                return;
            }
            s.BeatInBar = 1;
            s.BarCounter = s.BarCounter + 1;
            p.DrummerStartAtBar = false;
            if (p.DrummerMidiSync) {
                p.DrummerPlayIndex = 0;
                p.DrummerPosition = 0.0;
                p.DrummerBarLock = true;
            }
            // This comes before the click below, so the first beat of the new bar is already
            // silent unless the metronome button is checked.
            if (s.settings.CountInBars > 0 && !s.MetronomeButtonChecked.load()) s.MetronomeOn.store(0);
        }
        // The click is due when the shifted position reaches the beat.
        platform::CurrentSendContext().lateNs = LateNsOf(s, s.NextBeatTick - s.settings.MetronomeShift, pos, callLateNs);
        PlayMetronomeClick(s);
        platform::CurrentSendContext().lateNs = 0;
        // Added to the planned beat, not to pos, so lateness does not build up: a beat due at 500
        // but noticed at 505 is followed by one at 1000, given a step of 500.
        s.NextBeatTick = s.NextBeatTick + s.TicksPerBeat * song.BeatUnit;
    }
}

}  // namespace

void PlayMetronomeClick(SequencerState& s) {
    if (s.MetronomeOn.load() != -1 || !s.ClockRunning.load()) return;
    // TickBody updates BeatInBar before calling, so 1 here means the beat now sounding opens the
    // bar.
    const bool bell = s.BeatInBar == 1;
    const int method = s.settings.MetronomeMethod;
    if (method == 1 || method == 2) {
        RunHook(s.hooks.PlayClickSample, bell ? 16 : 15);
        return;
    }
    if (method != 0) return;
    const int note = bell ? s.settings.MetronomeBellNote : s.settings.MetronomeClickNote;
    const int vel = bell ? s.settings.MetronomeBellVelocity : s.settings.MetronomeClickVelocity;
    const int port = s.settings.MetronomeDevice;
    if (!SendMetronomeNote(s, 0x99, note, vel, port)) return;
    // The click's release follows 50 ms later, counted in clock calls.
    const int period = std::max(1, s.settings.ClockPeriod.load());
    for (auto& c : s.pendingClicks) {
        if (c.active) continue;
        // The division rounds up so the click is not cut short: a 20 ms period gives 69 / 20 = 3
        // calls, a 10 ms period 5.
        c = {(50 + period - 1) / period, 0x99, static_cast<std::uint8_t>(note), port, true};
        return;
    }
}

void SequencerTick(SequencerState& s, SongModel& song, std::int64_t callLateNs) {
    PlaybackLock g(s);
    TickBody(s, song, callLateNs);
    // Published while the lock is still held and also after an early return of TickBody, so
    // readers see stops and jumps too.
    PublishSnapshot(s);
    platform::CurrentSendContext().songPos = 0.0;
}

}  // namespace zv
