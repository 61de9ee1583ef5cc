// Bringing the outputs in line with the channel tables (after a load, a
// seek, a volume change), and the mute presets and small utilities.

#include "sequencer/sequencer.h"

#include "core/app.h"
#include "core/core_state.h"
#include "sequencer/sequencer_state.h"
#include "song/song_model.h"

#include <algorithm>
#include <charconv>

namespace zv {

// Sends what the channel tables hold to the outputs, and changes which channels are muted. After a
// seek only the values flagged by the chase are restored. For song set-up the channels are reset,
// the output engine may get its reset message between two waits, and the choices made by the user
// can be sent on top. Mute changes set a flag per channel and release the notes that still sound,
// and the window's button is updated apart from that. The remaining helpers work out drum kits,
// tuning values, the drummer's start and tempo, and the cover list.
int SelectDrumKit(int program) {
    // Numbers between two kits fall back to a lower kit: 12 gives 8, 20 gives 16, 31 gives 25 and
    // 126 gives 56. Numbers outside 0 to 127 give 0, and those not named here pass unchanged.
    if (program >= 9 && program <= 15) return 8;
    if (program >= 17 && program <= 23) return 16;
    if (program == 31) return 25;
    if (program >= 34 && program <= 39) return 32;
    if (program >= 41 && program <= 47) return 40;
    if (program == 51 || program == 52) return 48;
    if (program == 57 || program == 126) return 56;
    if (program >= 128 || program < 0) return 0;
    return program;
}

void SendDrumKit(SequencerState& s, int program) {
    const int kit = SelectDrumKit(program);
    // Bank select has to come before the program change, which is what makes it take effect. 0xB9
    // and 0xC9 address channel 10.
    SendMidiShort(s, 0xB9, 0, 0);
    SendMidiShort(s, 0xB9, 32, 0);
    SendMidiShort(s, 0xC9, kit, 0);
    // The mapped kit is stored, not the number asked for. Mapping it again gives the same kit, so
    // a later restore sends the same one.
    s.ChProgram[10] = kit;
    s.ChBankMsb[10] = 0;
    s.ChBankLsb[10] = 0;
}

// Covers all 16 channels, not just the one about to change program. A bank select is not heard
// until the next program change, so the extra messages leave the other channels' sounds as they
// are.
void ApplyLockedBanks(SequencerState& s) {
    for (int ch = 1; ch <= 16; ++ch) {
        if (s.ChBankLockMsb[ch]) {
            SendMidiShort(s, 0xB0 + ch - 1, 0, s.ChBankLockMsbValue[ch]);
            s.ChBankMsb[ch] = s.ChBankLockMsbValue[ch];
        }
        if (s.ChBankLockLsb[ch]) {
            SendMidiShort(s, 0xB0 + ch - 1, 32, s.ChBankLockLsbValue[ch]);
            s.ChBankLsb[ch] = s.ChBankLockLsbValue[ch];
        }
    }
}

// Sends the state collected by ChaseEvents, each channel in a fixed order: resets, bank and
// program, then controllers and bend. Controllers not passed since the tables were cleared are not
// sent, with the pedal as the exception.
void RestoreChannelState(SequencerState& s) {
    for (int ch = 1; ch <= 16; ++ch) {
        // While the drummer runs, channel 10 is his and keeps its state.
        if (ch == 10 && s.peers.DrummerRunning) continue;
        const int cst = 0xB0 + ch - 1;
        const auto& seen = s.ChCtrlSeen[static_cast<std::size_t>(ch)];
        const auto& val = s.ChCtrlValue[static_cast<std::size_t>(ch)];
        auto cc = [&](int c) {
            if (seen[static_cast<std::size_t>(c)]) SendMidiShort(s, cst, c, val[static_cast<std::size_t>(c)]);
        };
        // Resets first: a reset of all controllers sent after the restored
        // values would undo them.
        cc(121);
        cc(120);
        cc(123);
        if (ch == 10 && s.settings.XlightDrm) {
            SendDrumKit(s, s.ChProgram[10]);
        } else {
            if (seen[0]) {
                SendMidiShort(s, cst, 0, val[0]);
                s.ChBankMsb[ch] = val[0];
            }
            if (seen[32]) {
                SendMidiShort(s, cst, 32, val[32]);
                s.ChBankLsb[ch] = val[32];
            }
            // Programs from 128 up are no MIDI program numbers and are not sent; the channel keeps
            // its sound.
            if (s.ChProgram[ch] < 128 && s.ChProgram[ch] >= 0) {
                // Comes after the song's bank select, so that a locked bank has the last word
                // before the program change.
                ApplyLockedBanks(s);
                SendMidiShort(s, 0xC0 + ch - 1, s.ChProgram[ch], 0);
            }
        }
        // These four take their values from their own arrays; the chase stores just the flag in
        // ChCtrlSeen for them.
        if (seen[7]) SendMidiShort(s, cst, 7, ChannelVolumeValue(s, ch, s.ChVolume[ch]));
        if (seen[10]) SendMidiShort(s, cst, 10, s.ChPan[ch]);
        if (seen[93]) SendMidiShort(s, cst, 93, s.ChChorus[ch]);
        if (seen[91]) SendMidiShort(s, cst, 91, s.ChReverb[ch]);
        for (int c : {1, 11, 8, 64, 65, 66}) cc(c);
        // No pedal message before the target: the pedal is up there.
        if (!seen[64] && s.ChSustainDown[ch]) SendMidiShort(s, cst, 64, 0);
        if (s.ChPitchBendSeen[ch]) SendMidiShort(s, 0xE0 + ch - 1, s.ChPitchBendLsb[ch], s.ChPitchBendMsb[ch]);
        cc(84);
        cc(94);
    }
}

void SendChannelVolumes(App& app) {
    SequencerState& s = app.seq;
    for (int ch = 1; ch <= 16; ++ch) {
        // A channel whose stored volume is 0 is passed over and gets no message.
        if (s.ChVolume[ch] == 0) continue;
        SendMidiShort(s, 0xB0 + ch - 1, 7, ChannelVolumeValue(s, ch, s.ChVolume[ch]));
    }
    BlockingWait(app.core.services, 5, false);
}

// Sends what the user has set by hand: pan, effects, program and the sound controllers. Values
// that come from the song alone are not sent for pan, effects and program.
void SendInitialControllers(App& app) {
    SequencerState& s = app.seq;
    for (int ch = 1; ch <= 16; ++ch) {
        const int cst = 0xB0 + ch - 1;
        if (s.ChPanByUser[ch]) SendMidiShort(s, cst, 10, s.ChPan[ch]);
        // The same condition under which ChaseEvents leaves the drum channel's effects unflagged.
        const bool drumFx = ch == 10 && s.settings.DrumEffectMode != 0 && s.settings.UseZseSynth;
        if (!drumFx) {
            if (s.ChReverbByUser[ch]) SendMidiShort(s, cst, 91, s.ChReverb[ch]);
            if (s.ChChorusByUser[ch]) SendMidiShort(s, cst, 93, s.ChChorus[ch]);
        }
        if (s.ChProgramByUser[ch]) {
            // A user program (128 and up) belongs to the synthesizer banks;
            // until they exist such a channel keeps the sound it has.
            if (s.ChProgram[ch] < 128) {
                SendMidiShort(s, cst, 0, s.ChBankMsb[ch]);
                SendMidiShort(s, cst, 32, s.ChBankLsb[ch]);
                SendMidiShort(s, 0xC0 + ch - 1, s.ChProgram[ch], 0);
            }
        }
        // Controller numbers paired with their table values. 64 is the middle of the range and
        // stands for no change, so only values moved away from it are sent.
        const std::pair<int, int> sound[] = {{71, s.ChTimbre[ch]}, {74, s.ChCutoff[ch]}, {73, s.ChAttack[ch]},
                                             {72, s.ChRelease[ch]}, {75, s.ChDecay[ch]}, {77, s.ChModDepth[ch]},
                                             {76, s.ChModRate[ch]}};
        for (auto [c, v] : sound)
            if (v != 64) SendMidiShort(s, cst, c, v);
    }
    // The song's drum edits take effect with its set-up.
    RunHook(s.hooks.ApplyDrumEditMap);
}

void ResetOutputEngine(App& app) {
    SequencerState& s = app.seq;
    // No reset is sent while the drummer is visible, whatever the settings say.
    if (!s.settings.ResetGsBeforeSong || s.peers.DrummerVisible) return;
    // The synthesizer has its own reset call, so the ports get no reset message here, even if they
    // also receive copies.
    if (s.settings.UseZseSynth) {
        if (s.synth) s.synth->SendGsReset();
        return;
    }
    if (s.settings.SysexMode == 1)
        ResetAllMidiOuts(s);
    else
        SendResetSysEx(s, s.settings.DefaultPort);
}

// Goes from the single channel to the whole device: pedal up and controllers reset on each
// channel, then the engine reset, then the fine tuning.
void SendChannelSetup(App& app) {
    SequencerState& s = app.seq;
    for (int c = 0; c < 16; ++c) {
        // The loop counts from 0 and the synthesizer's channels from 1, so c == 9 makes channel 10
        // the only drum channel.
        if (s.settings.UseZseSynth && s.synth) s.synth->SetDrumChannel(c + 1, c == 9 ? 1 : 0);
        SendMidiShort(s, 0xB0 + c, 64, 0);
        SendMidiShort(s, 0xB0 + c, 121, 0);
        if (s.settings.AllowMultiMidiOut && !s.settings.UseZseSynth) {
            // SendMidiShort reaches just the channel's own port. With several ports in use, sounds
            // may remain on another one, so controller 120 goes to each.
            const int count = s.MidiOutCount;
            for (int d = 0; d < count; ++d) SendMetronomeNote(s, 0xB0 + c, 120, 0, d);
        }
    }
    if (!s.peers.DrummerVisible) {
        // One wait lets the controller messages through before the reset, the other gives the
        // device time to carry it out.
        BlockingWait(app.core.services, s.settings.SysExSleep, false);
        ResetOutputEngine(app);
        BlockingWait(app.core.services, s.settings.SysExSleep, false);
    }
    // Set last, so that the reset cannot undo it.
    if (s.settings.SynthFineTuning != 0 && s.synth) s.synth->ApplyFineTuning(s.settings.SynthFineTuning);
}

// Maps -100 to 100 percent onto a 14-bit value with its centre at 8192: -100 gives 0, 0 gives 8192
// and 50 gives 12288.
int FineTuningValue(int percent) {
    long v = RoundHalfEven(percent * 81.92 + 8192.0);
    // +100 % would give 16384, one past the 14-bit range.
    return static_cast<int>(std::clamp(v, 0L, 16383L));
}

void SendPianoChannelSetup(App& app, int /*channel*/) {
    SequencerState& s = app.seq;
    for (int c = 0; c < 16; ++c) {
        if (s.settings.UseZseSynth && s.synth) {
            if (c == 9)
                s.synth->SetDrumChannel(10, 1);
            else
                s.synth->SetDrumChannel(c + 1, 0);
        }
        // Uses the live route, so on the synthesizer these resets take the same path as other live
        // messages.
        SendMidiShortLive(s, 0xB0 + c, 64, 0);
        SendMidiShortLive(s, 0xB0 + c, 121, 0);
    }
    if (!s.peers.DrummerVisible) {
        BlockingWait(app.core.services, s.settings.SysExSleep, false);
        if (s.synth) s.synth->SendStreamEvent(49, 4, 0, 0, 0);
        BlockingWait(app.core.services, s.settings.SysExSleep, false);
    }
    if (s.settings.SynthFineTuning != 0 && s.synth) {
        const int value = FineTuningValue(s.settings.SynthFineTuning);
        // The same value goes to each of the twelve steps on all 16 channels.
        for (int ch = 0; ch < 16; ++ch)
            for (int step = 0; step < 12; ++step) s.synth->SendChannelEvent(63, value, step, ch);
    }
}

// ---- Mutes ------------------------------------------------------------------

namespace {

// Needs the playback lock. Sounding notes get their note-off whatever NoteOffMode says, because
// ChannelNotesOff asks for the release in every case.
void MuteLocked(SequencerState& s, int ch) {
    s.ChMute[ch] = -1;
    ChannelNotesOff(s, ch);
}

void UnmuteOne(SequencerState& s, int ch) {
    s.ChMute[ch] = 0;
}

// Keeps one number per piece, in order: "2, 4,x" gives 2, 4, 0. An empty list gives a single 0.
// Since 0 is no channel, such pieces mute nothing.
std::vector<int> SplitList(std::string_view list) {
    std::vector<int> out;
    std::size_t start = 0;
    for (;;) {
        std::size_t comma = list.find(',', start);
        std::string_view piece = list.substr(start, comma == std::string_view::npos ? list.npos : comma - start);
        while (!piece.empty() && piece.front() == ' ') piece.remove_prefix(1);
        while (!piece.empty() && piece.back() == ' ') piece.remove_suffix(1);
        int v = 0;
        auto r = std::from_chars(piece.data(), piece.data() + piece.size(), v);
        // Text without leading digits and numbers too large for an int both end as 0.
        out.push_back(r.ec == std::errc() ? v : 0);
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    return out;
}

// Sets all 16 channels under one lock, so earlier mutes are replaced and the tick does not meet a
// half-applied preset.
void SoloPreset(SequencerState& s, std::initializer_list<int> audible) {
    PlaybackLock g(s);
    for (int ch = 1; ch <= 16; ++ch) {
        if (std::find(audible.begin(), audible.end(), ch) != audible.end())
            UnmuteOne(s, ch);
        else
            MuteLocked(s, ch);
    }
}

}  // namespace

void UnmuteAllChannelsLocked(SequencerState& s) {
    for (int ch = 1; ch <= 16; ++ch) UnmuteOne(s, ch);
}

void UnmuteAllChannels(SequencerState& s) {
    UnmuteAllChannelsLocked(s);
    if (s.window) s.window->SetMicFlag("vbkMic", 0);
}

// The list is the complete mute state: "1,4" mutes 1 and 4 and unmutes the other fourteen. Numbers
// outside 1 to 16 match no channel. The result tells whether channel 4 is muted, so the caller can
// set the button once the lock is gone.
bool ApplyMuteListLocked(SequencerState& s, std::string_view list) {
    const std::vector<int> items = SplitList(list);
    for (int ch = 1; ch <= 16; ++ch) {
        if (std::find(items.begin(), items.end(), ch) != items.end())
            MuteLocked(s, ch);
        else
            UnmuteOne(s, ch);
    }
    return s.ChMute[4] != 0;
}

void ApplyMuteList(SequencerState& s, std::string_view list) {
    bool melodyMuted = false;
    {
        PlaybackLock g(s);
        melodyMuted = ApplyMuteListLocked(s, list);
    }
    // The button is a widget: never drawn while the tick waits for the mutex.
    if (s.window) s.window->SetMicFlag("vbkMic", melodyMuted ? 1 : 0);
}

// Mutes nothing; it returns the numbers and sets the second button according to whether 4 is among
// them.
std::vector<int> ParseCommaList(SequencerState& s, std::string_view list) {
    std::vector<int> items = SplitList(list);
    const bool melodyOff = std::find(items.begin(), items.end(), 4) != items.end();
    if (s.window) s.window->SetMicFlag("vbkMic2", melodyOff ? 1 : 0);
    return items;
}

void SoloChannel2Preset(SequencerState& s) { SoloPreset(s, {2, 10}); }
void SoloDrumsPreset(SequencerState& s) { SoloPreset(s, {10}); }
void SoloChannel4Preset(SequencerState& s) { SoloPreset(s, {4}); }

void ResetLevelMeters(SequencerState& s) {
    for (int ch = 1; ch <= 16; ++ch) s.ChActive[ch] = 0;
    s.MidiLevel.store(0);
}

// Finds the last bar start at or before the first note, so the drummer enters on a bar line. With
// bars at 0, 2000 and 4000 and a first note at 4500 the result is 4000. Only the first 32 beats
// are searched.
std::int32_t DrummerSyncStartTick(const SequencerState& s, const SongModel& song, std::int32_t firstNoteTick) {
    std::int32_t r = 0;
    // At least 1, since a step of 0 would never end the loop.
    const int bpb = std::max<int>(1, s.BeatsPerBar);
    for (int b = 0; b <= 32; b += bpb) {
        // Entry 0 is the song start (the table keeps a "built" mark there).
        const std::int32_t t = b == 0 ? 0 : song.BeatTimes[static_cast<std::size_t>(b)];
        // The table ends with a 0 after the song's last beat: that is its
        // end, not a bar at time 0.
        if (b > 0 && t == 0) break;
        if (firstNoteTick >= t) r = t;
    }
    return r;
}

void ApplyDrummerTempo(SequencerState& s, int clockPeriod) {
    // Without a song tempo there is nothing to divide by, and both old factors stay in force.
    if (s.CurrentBpm <= 0) return;
    // A drummer at 120 against a song at 100 gives 1.2, so a clock period of 10 moves the song on
    // by 12.
    const double f = static_cast<double>(s.peers.DrummerTempo) / s.CurrentBpm;
    s.TickFactor.store(f);
    s.TicksPerPeriod.store(clockPeriod * f);
}

}  // namespace zv

namespace zv {

std::vector<std::string> CoverComboTexts(const App& app) {
    const LanguageState& lang = app.core.lang;
    std::vector<std::string> out;
    out.reserve(kCoverSetSlots.size());
    // One text per slot, in slot order, so a position in the list always means the same cover set,
    // even where a name is missing.
    for (std::size_t i = 0; i < kCoverSetSlots.size(); ++i) {
        // The names the language load gave the cover sets; a table that
        // lacks one falls back to its text slot.
        if (i < lang.CoverSetNames.size() && !lang.CoverSetNames[i].empty())
            out.push_back(lang.CoverSetNames[i]);
        else
            out.push_back(Ui(lang, kCoverSetSlots[i]));
    }
    return out;
}

}  // namespace zv
