// Jumps inside a MIDI song: the general seek with its chase, fast forward,
// rewind, the bar/beat text, and the key transposition.

#include "sequencer/sequencer.h"

#include "core/app.h"
#include "sequencer/sequencer_state.h"
#include "song/song_load.h"
#include "song/song_model.h"

#include <algorithm>

namespace zv {

namespace {

// Moves the play position inside a loaded song and brings the channel state along without playing
// the notes it passes. A seek clears the chase tables, releases the sounding notes, picks a
// starting cursor, recounts tempo and beats up to it, walks on to the target while noting the last
// value of each controller, and then sends those values in one go. Fast forward instead sends each
// passed message as it walks on from the current cursor, and rewind runs the seek's walk from slot
// 0. The functions ending in Locked need the playback lock already held; their plain partners take
// it first. The event at EvCursor counts as done, so walks begin at the next slot.
int EventCount(const SongModel& song) { return std::clamp(song.EvCount, 0, kEvLastSlot); }

// NextBeatTick is the time of the beat not yet counted. With 500 per quarter and a BeatUnit of 1
// it goes 0, 500, 1000. After a reset BeatInBar is 0, so in 4/4 the first four calls give beats 1
// to 4 of bar 0 and the fifth gives beat 1 of bar 1.
void CountOneBeat(SequencerState& s, const SongModel& song) {
    s.NextBeatTick = s.NextBeatTick + s.TicksPerBeat * song.BeatUnit;
    if (s.BeatInBar >= s.BeatsPerBar) {
        s.BeatInBar = 1;
        s.BarCounter = s.BarCounter + 1;
    } else {
        s.BeatInBar = s.BeatInBar + 1;
    }
}

// Seeks count at most one beat per event; a beat falling exactly on the
// target is left for the tick to click.
void CountBeatBefore(SequencerState& s, const SongModel& song, double t) {
    if (t > s.NextBeatTick) CountOneBeat(s, song);
}

// Puts the counters before the first beat: the beat at time 0 is still due, and the first event
// later than 0 counts it as beat 1 of bar 0. Callers must then pass over the events from slot 1
// on, or later tempo and metre changes are missed.
void ResetTempoAndBeat(SequencerState& s, const SongModel& song) {
    s.TempoIndex = 0;
    s.CurrentBpm = song.TempoBpm[0];
    s.TicksPerBeat = song.TempoMsPerQuarter[0];
    s.NextBeatTick = 0.0;
    s.BeatInBar = 0;
    s.BarCounter = 0;
    // The metre the loader found: time-signature events met later change it.
    s.BeatsPerBar = song.BeatsPerBar == 0 ? 4 : song.BeatsPerBar;
    s.BeatUnitNote = song.BeatUnitNote == 0 ? 4 : song.BeatUnitNote;
}

// Tempo and metre of one passed event, sending nothing.
void RecountEvent(SequencerState& s, const SongModel& song, int i) {
    if (song.EvStatus[static_cast<std::size_t>(i)] != 0xFF) return;
    const int type = song.EvData1[static_cast<std::size_t>(i)];
    // In a meta event EvData1 holds the type: 81 is set tempo and 88 is time signature.
    if (type == 81) {
        bool failed = false;
        ApplyTempoEvent(s, song, false, failed);
    } else if (type == 88) {
        ApplySignatureEvent(s, song.EvText[i]);
    }
}

}  // namespace

// Only the flags are cleared. Old controller and bend values stay in their tables, but
// RestoreChannelState tests the flag before it reads one, so a leftover from an earlier seek is
// not sent.
void ClearChaseTables(SequencerState& s) {
    for (int ch = 0; ch <= 16; ++ch) {
        for (auto& f : s.ChCtrlSeen[static_cast<std::size_t>(ch)]) f = 0;
        s.ChPitchBendSeen[ch] = 0;
    }
}

// Handles the one event at EvCursor during a seek. Most state goes into the channel tables, where
// a later event overwrites an earlier one, so a hundred volume changes end as a single message
// from RestoreChannelState. SysEx, tempo events and controllers that have no restore step are
// dealt with at once, in song order. Notes fall through all the branches and leave no trace.
void ChaseEvents(SequencerState& s, SongModel& song, bool skipOtherControllers) {
    const int i = s.EvCursor;
    const int st = song.EvStatus[static_cast<std::size_t>(i)];
    const int d1 = song.EvData1[static_cast<std::size_t>(i)];
    const int d2 = song.EvData2[static_cast<std::size_t>(i)];
    if (st < 0x80) return;
    const int ch = (st & 0x0F) + 1;
    if (st >= 0xB0 && st <= 0xBF) {
        if (d1 > 127 || d2 > 127) return;
        auto seen = [&](int cc) { s.ChCtrlSeen[static_cast<std::size_t>(ch)][static_cast<std::size_t>(cc)] = -1; };
        // Volume, pan, reverb and chorus live in arrays of their own and need just the seen flag;
        // the other restorable controllers store their value here as well.
        auto keep = [&](int cc) {
            s.ChCtrlValue[static_cast<std::size_t>(ch)][static_cast<std::size_t>(cc)] = static_cast<std::uint8_t>(d2);
            seen(cc);
        };
        switch (d1) {
            case 7: s.ChVolume[ch] = d2; seen(7); return;
            case 10:
                // A pan set by the user outranks the song's: neither value nor flag changes, so
                // the restore sends no pan for it. Reverb and chorus below follow the same rule.
                if (s.ChPanByUser[ch]) return;
                s.ChPan[ch] = d2;
                seen(10);
                return;
            case 91:
            case 93:
                if (d1 == 91 ? s.ChReverbByUser[ch] : s.ChChorusByUser[ch]) return;
                (d1 == 91 ? s.ChReverb[ch] : s.ChChorus[ch]) = d2;
                // With a drum effect mode active on the synthesizer, channel 10 keeps the value in
                // its table but is not flagged, so the restore does not send it.
                if (!(ch == 10 && s.settings.DrumEffectMode != 0 && s.settings.UseZseSynth)) seen(d1);
                return;
            case 121:
                // A reset of all controllers voids what came before it on
                // the channel; restoring those values after the reset
                // would bring back what the song had cleared.
                for (int cc : {1, 11, 64, 65, 66})
                    s.ChCtrlSeen[static_cast<std::size_t>(ch)][static_cast<std::size_t>(cc)] = 0;
                // The bend goes with the reset too. If a song sets controller 11 to 40, bends, and
                // then sends 121, the restore sends the 121 and neither of the other two, unless
                // they come again later.
                s.ChPitchBendSeen[ch] = 0;
                keep(121);
                return;
            case 1: case 8: case 11: case 64: case 65: case 66: case 84: case 94: case 120: case 123:
                keep(d1);
                return;
            case 0:
                // A locked bank or a program picked by the user must survive the seek, so the
                // song's bank select is dropped before it reaches the tables.
                if (s.ChBankLockMsb[ch] || s.ChProgramByUser[ch]) return;
                keep(0);
                s.ChBankMsb[ch] = static_cast<std::uint8_t>(d2);
                return;
            case 32:
                if (s.ChBankLockLsb[ch] || s.ChProgramByUser[ch]) return;
                keep(32);
                s.ChBankLsb[ch] = static_cast<std::uint8_t>(d2);
                return;
            default:
                // RestoreChannelState does not replay these controllers, so they are sent while
                // walking. Rewind passes true for skipOtherControllers and leaves them out.
                if (skipOtherControllers || s.settings.OnlySelectedControllers) return;
                SendMidiShort(s, st, d1, d2);
                return;
        }
    }
    if (st >= 0xE0 && st <= 0xEF) {
        s.ChPitchBendSeen[ch] = -1;
        s.ChPitchBendLsb[ch] = static_cast<std::uint8_t>(d1);
        s.ChPitchBendMsb[ch] = static_cast<std::uint8_t>(d2);
        return;
    }
    if (st >= 0xC0 && st <= 0xCF) {
        if (s.ChProgramByUser[ch]) return;
        // No seen flag is needed, because RestoreChannelState sends the program whether or not a
        // change was passed.
        s.ChProgram[ch] = d1;
        return;
    }
    if (st == 0xF0) {
        SongSysEx(s, song.EvText[i], false);
        return;
    }
    if (st == 0xFF) {
        if (d1 == 81) {
            bool failed = false;
            ApplyTempoEvent(s, song, true, failed);
        } else if (d1 == 88) {
            ApplySignatureEvent(s, song.EvText[i]);
        }
    }
}

// Decides whether the walk can go on from where the song is. With the cursor's event at 5000, a
// target of 8000 keeps the cursor and a target of 3000 starts again from slot 0. An equal time
// also starts again, since an event exactly on the target must stay ahead of the cursor for the
// tick to play.
void ApplySeekCursorRule(SequencerState& s, const SongModel& song, std::int32_t target) {
    const int count = EventCount(song);
    int cursor = std::clamp(s.EvCursor.load(), 0, count);
    if (song.EvTime[static_cast<std::size_t>(cursor)] >= std::max<std::int32_t>(target, 0)) cursor = 0;
    s.EvCursor = cursor;
}

void RebuildTempoAndBeat(SequencerState& s, const SongModel& song) {
    // Tempo, metre and beats always come from the song start, so where the
    // song was does not change where the seek lands: the events up to the
    // cursor are recounted without sending anything.
    const int cursor = std::clamp(s.EvCursor.load(), 0, EventCount(song));
    ResetTempoAndBeat(s, song);
    // The cursor's own event is included, and WalkEventsBefore starts one slot later, so no event
    // is counted twice.
    for (int i = 1; i <= cursor; ++i) {
        // The beat is counted before the event is applied, so a beat that falls before a tempo
        // change still gets the old length.
        CountBeatBefore(s, song, song.EvTime[static_cast<std::size_t>(i)]);
        RecountEvent(s, song, i);
    }
}

namespace {

// The forward walk every jump shares: each event from EvCursor + 1 up to the
// target is counted for beats, then handed to `chase` (which keeps or sends
// its state), and the beats left before the target are counted.
template <class Chase>
void WalkEventsBefore(SequencerState& s, SongModel& song, std::int32_t target, Chase chase) {
    const int count = EventCount(song);
    s.EvCursor = std::clamp(s.EvCursor.load(), 0, count);
    // Strictly before the target: events on the target itself are left to the tick.
    while (s.EvCursor + 1 <= count && song.EvTime[static_cast<std::size_t>(s.EvCursor + 1)] < target) {
        // The cursor moves first, because both chase functions read their event through EvCursor.
        s.EvCursor = s.EvCursor + 1;
        CountBeatBefore(s, song, song.EvTime[static_cast<std::size_t>(s.EvCursor.load())]);
        chase();
    }
    while (target > s.NextBeatTick) CountOneBeat(s, song);
}

}  // namespace

// Expects the chase tables cleared and the cursor, tempo and beat counters already in step with
// each other, as SeekToTickLocked and RewindToLocked leave them.
void ChaseToTarget(SequencerState& s, SongModel& song, std::int32_t target, bool skipOtherControllers,
                   bool fromTick) {
    if (target < 0) target = 0;
    WalkEventsBefore(s, song, target, [&] { ChaseEvents(s, song, skipOtherControllers); });
    s.SongPos = static_cast<double>(target);
    // The graphics start again from the beginning and catch up to the target.
    if (s.peers.CdgPresent) RunHook(s.hooks.RestartCdg);
    // Has to follow the walk, when the tables hold the last value before the target.
    RestoreChannelState(s);
    // SeekToTick and rewind pass false and leave this counter as it is.
    if (fromTick) s.SeekSerial.fetch_add(1);
    PublishSnapshot(s);
}

void SeekToTickLocked(SequencerState& s, SongModel& song, std::int32_t target, bool skipOtherControllers,
                      bool fromTick) {
    AssertPlaybackLocked(s);
    TickLockFlag lock(s);
    if (target < 0) target = 0;
    ClearChaseTables(s);
    ReleaseAllNotes(s);
    // The cursor must be settled before the recount, which stops at it, and the recount must be
    // done before the chase, which carries on from NextBeatTick.
    ApplySeekCursorRule(s, song, target);
    RebuildTempoAndBeat(s, song);
    ChaseToTarget(s, song, target, skipOtherControllers, fromTick);
}

void SeekToTick(SequencerState& s, SongModel& song, std::int32_t target, bool skipOtherControllers) {
    PlaybackLock g(s);
    SeekToTickLocked(s, song, target, skipOtherControllers, false);
}

// The fast-forward counterpart of ChaseEvents: it sends each message as it is passed, so the
// outputs already hold the right state on arrival and no restore follows. Everything below 0xB0,
// which means notes and key pressure, is skipped.
void ChaseForward(SequencerState& s, SongModel& song) {
    const int i = s.EvCursor;
    const int st = song.EvStatus[static_cast<std::size_t>(i)];
    const int d1 = song.EvData1[static_cast<std::size_t>(i)];
    const int d2 = song.EvData2[static_cast<std::size_t>(i)];
    platform::ScopedSendEvent ctx(i, song.EvTime[static_cast<std::size_t>(i)]);
    if (st < 0xB0) return;
    // Keeps bad data out of the channel tables. Meta and SysEx events are exempt because their
    // data fields do not hold channel data.
    if (st != 0xFF && st != 0xF0 && (d1 > 127 || d2 > 127)) return;
    const int ch = (st & 0x0F) + 1;
    if (st <= 0xBF) {
        switch (d1) {
            // The table keeps the song's own value and the output gets the computed one, so a
            // later volume change can start again from the unscaled number.
            case 7: s.ChVolume[ch] = d2; SendMidiShort(s, st, 7, ChannelVolumeValue(s, ch, d2)); return;
            case 10: if (s.ChPanByUser[ch]) return; s.ChPan[ch] = d2; SendMidiShort(s, st, d1, d2); return;
            case 91: if (s.ChReverbByUser[ch]) return; s.ChReverb[ch] = d2; SendMidiShort(s, st, d1, d2); return;
            case 93: if (s.ChChorusByUser[ch]) return; s.ChChorus[ch] = d2; SendMidiShort(s, st, d1, d2); return;
            // Cases that break share the send after the switch; cases that return have sent
            // already or must send nothing.
            case 74: s.ChCutoff[ch] = d2; break;
            case 71: s.ChTimbre[ch] = d2; break;
            case 73: s.ChAttack[ch] = d2; break;
            case 72: s.ChRelease[ch] = d2; break;
            case 75: s.ChDecay[ch] = d2; break;
            case 76: s.ChModRate[ch] = d2; break;
            case 77: s.ChModDepth[ch] = d2; break;
            case 78: case 1: case 8: case 64: case 65: case 66: break;
            case 0:
                if (s.ChBankLockMsb[ch] || s.ChProgramByUser[ch]) return;
                s.ChBankMsb[ch] = static_cast<std::uint8_t>(d2);
                break;
            case 32:
                if (s.ChBankLockLsb[ch] || s.ChProgramByUser[ch]) return;
                s.ChBankLsb[ch] = static_cast<std::uint8_t>(d2);
                break;
            default:
                if (s.settings.OnlySelectedControllers) return;
                break;
        }
        SendMidiShort(s, st, d1, d2);
        return;
    }
    if (st <= 0xCF) {
        if (s.ChProgramByUser[ch]) return;
        if (ch == 10 && s.settings.XlightDrm) {
            SendDrumKit(s, d1);
            return;
        }
        s.ChProgram[ch] = d1;
        // A bank select takes effect with the next program change, so the locked banks go out
        // before the program.
        ApplyLockedBanks(s);
        SendMidiShort(s, st, d1, d2);
        return;
    }
    if (st <= 0xEF) {
        // With LightLoad on, channel pressure and pitch bends are left out of the jump.
        if (!s.settings.LightLoad) SendMidiShort(s, st, d1, d2);
        return;
    }
    if (st == 0xF0) {
        SongSysEx(s, song.EvText[i], false);
        return;
    }
    if (st == 0xFF) RecountEvent(s, song, i);
}

void FastForwardToLocked(App& app, std::int32_t& target) {
    SequencerState& s = app.seq;
    SongModel& song = app.song;
    AssertPlaybackLocked(s);
    TickLockFlag lock(s);
    ResetLevelMeters(s);
    const int count = EventCount(song);
    if (song.EvTime[static_cast<std::size_t>(count)] < target) {
        // Past the end: the caller stopped the clock; the song stays put.
        return;
    }
    // SongPos is set only after the end check, so a target past the last event leaves position,
    // cursor and sounding notes alone.
    s.SongPos = static_cast<double>(target);
    SilenceAll(s);
    if (s.peers.SecondTrackIsAudio) RunHook(s.hooks.SetAudioPosition, target);
    // Tempo and beat counters are not reset here; they run on from the current position.
    WalkEventsBefore(s, song, target, [&] { ChaseForward(s, song); });
    PublishSnapshot(s);
}

void FastForwardTo(App& app, std::int32_t& target) {
    PlaybackLock g(app.seq);
    FastForwardToLocked(app, target);
}

void RewindToLocked(App& app, std::int32_t& target) {
    SequencerState& s = app.seq;
    SongModel& song = app.song;
    AssertPlaybackLocked(s);
    TickLockFlag lock(s);
    if (target < 0) target = 0;
    SilenceAll(s);
    ClearChaseTables(s);
    // Rewind has no cursor rule: it walks the whole way from the start. A plain reset of tempo and
    // beat is then enough, as the chase applies each tempo event it meets.
    s.EvCursor = 0;
    ClearLyricLineBuffers(song);
    ResetTempoAndBeat(s, song);
    if (s.peers.SecondTrackIsAudio) RunHook(s.hooks.SetAudioPosition, target);
    // The instruments of the new position are collected as a seek would, so
    // the song does not play on with later programs.
    ChaseToTarget(s, song, target, true, false);
}

void RewindTo(App& app, std::int32_t& target) {
    {
        // The inner block ends the playback lock before the lyric progress is reset.
        PlaybackLock g(app.seq);
        RewindToLocked(app, target);
    }
    ResetLyricProgress(app.song);
}

// Works on its own counters and leaves the sequencer state alone, so it can describe a position
// other than the current one. Bars count from 0 and beats from 1: in 4/4 the text starts 0:1, 0:2
// and goes from 0:4 to 1:1.
std::string PositionToBarBeat(const SongModel& song, std::int32_t position) {
    double x = song.TempoMsPerQuarter[0];
    double a = 0;
    int i = 0, bar = 0, beat = 0, n = 0, k = 0;
    const int count = EventCount(song);
    const int beatsPerBar = song.BeatsPerBar == 0 ? 4 : song.BeatsPerBar;
    while (k < count && song.EvTime[static_cast<std::size_t>(k + 1)] <= position) {
        ++k;
        if (song.EvStatus[static_cast<std::size_t>(k)] == 0xFF && song.EvData1[static_cast<std::size_t>(k)] == 81 &&
            i < song.TempoCount && i < kTempoEntries) {
            // Tempo events take the table entries in order, so the first one uses entry 0, the
            // same entry that supplied the starting tempo.
            x = song.TempoMsPerQuarter[static_cast<std::size_t>(i)];
            ++i;
        }
        // The next event may not exist: past the table counts as not due.
        if (k + 1 <= count && song.EvTime[static_cast<std::size_t>(k + 1)] >= a) {
            n = 0;
            // `a` is the time of the next beat, rounded at each step. With x at 500 and a BeatUnit
            // of 1 it runs 500, 1000, 1500.
            a = static_cast<double>(RoundHalfEven(a + x * song.BeatUnit));
            if (beat < beatsPerBar) {
                ++beat;
            } else {
                beat = 1;
                ++bar;
            }
        }
        ++n;
    }
    return std::to_string(bar) + ":" + std::to_string(beat) + " +" + std::to_string(n) + "ms";
}

namespace {
void TransposeStepLocked(SequencerState& s, int step) {
    AssertPlaybackLocked(s);
    TickLockFlag lock(s);
    const int next = s.SongTranspose + step;
    // A step past one octave is refused before any note is released: at 12, a step up gives 13 and
    // nothing changes.
    if (next < -12 || next > 12) return;
    // The sounding notes were started under the old transposition, so they are released before it
    // changes.
    ReleaseAllNotes(s);
    s.SongTranspose = next;
}
void TransposeStep(SequencerState& s, int step) {
    PlaybackLock g(s);
    TransposeStepLocked(s, step);
}
}  // namespace

void TransposeUp(SequencerState& s) { TransposeStep(s, 1); }
void TransposeDown(SequencerState& s) { TransposeStep(s, -1); }
// For callers that already hold the playback lock; the two above take it themselves.
void TransposeUpLocked(SequencerState& s) { TransposeStepLocked(s, 1); }
void TransposeDownLocked(SequencerState& s) { TransposeStepLocked(s, -1); }

}  // namespace zv
