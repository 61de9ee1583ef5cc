// Note release: the walks over the sounding-notes table. Each walk runs under
// the send mutex, so a note the tick sends meanwhile is either released here
// or sent after the walk, never lost between the test and the send.

#include "sequencer/sequencer.h"

#include "core/app.h"
#include "sequencer/sequencer_state.h"

#include <array>

namespace zv {

namespace {

void SendLocked(SequencerState& s, int st, int d1, int d2) {
    // The walks reuse the routing rule; the lock is already held.
    auto& outs = s.outs;
    if (s.settings.UseZseSynth) {
        if (s.synth) s.synth->SendData(static_cast<std::uint8_t>(st), static_cast<std::uint8_t>(d1), static_cast<std::uint8_t>(d2));
        if (s.settings.SynthAlsoPorts) {
            int p = s.settings.DefaultPort;
            if (p >= 0 && p <= 31) outs.sendShortLocked(p, static_cast<std::uint8_t>(st), static_cast<std::uint8_t>(d1), static_cast<std::uint8_t>(d2));
        }
        return;
    }
    int port = s.ChannelPort[(st & 0x0F) + 1];
    if (port < 0 || port > 31) return;
    outs.sendShortLocked(port, static_cast<std::uint8_t>(st), static_cast<std::uint8_t>(d1), static_cast<std::uint8_t>(d2));
}

void ChannelWalk(SequencerState& s, int channel, bool sendRelease) {
    if (channel < 1 || channel > 16) return;
    auto lock = s.outs.lock();
    const int row = channel - 1;
    for (int note = 0; note <= 127; ++note) {
        if (!s.outs.sounding(row, note + 32)) continue;
        if (sendRelease) SendLocked(s, 0x90 + row, note, 0);
        s.outs.markLocked(row, note + 32, false);
    }
}

// Velocity-0 notes of metronome clicks still waiting: sent now, so a stop
// or a pause never leaves a click sounding.
void FlushPendingClicks(SequencerState& s) {
    for (auto& c : s.pendingClicks) {
        if (!c.active) continue;
        c.active = false;
        SendMetronomeNote(s, c.status, c.note, 0, c.port);
    }
}

}  // namespace

void ReleaseChannelNotes(SequencerState& s, int channel) {
    const bool mode0 = s.settings.NoteOffMode == 0;
    ChannelWalk(s, channel, mode0);
    if (!mode0) ChannelSoundOff(s, channel);
}

void ChannelNotesOff(SequencerState& s, int channel) { ChannelWalk(s, channel, true); }

void ReleaseAllNotes(SequencerState& s) {
    auto lock = s.outs.lock();
    for (int note = 0; note <= 127; ++note)
        for (int row = 0; row < 16; ++row) {
            if (!s.outs.sounding(row, note + 32)) continue;
            SendLocked(s, 0x90 + row, note, 0);
            s.outs.markLocked(row, note + 32, false);
        }
}

void SilenceAll(SequencerState& s) {
    FlushPendingClicks(s);
    ReleaseAllNotes(s);
    if (s.settings.NoteOffMode != 0) AllSoundOff(s);
}

void SilenceForStop(SequencerState& s) {
    std::array<bool, 17> lift{};
    for (int row = 0; row < 16; ++row)
        for (int note = 0; note <= 127 && !lift[static_cast<std::size_t>(row) + 1]; ++note)
            lift[static_cast<std::size_t>(row) + 1] = s.outs.sounding(row, note + 32);
    SilenceAll(s);
    // A pedal left down would let the released notes ring on after the stop.
    auto lock = s.outs.lock();
    for (int ch = 1; ch <= 16; ++ch) {
        if (ch == 10 && s.peers.DrummerRunning) continue;
        if (!lift[static_cast<std::size_t>(ch)] && !s.ChSustainDown[ch]) continue;
        SendLocked(s, 0xB0 + ch - 1, 64, 0);
        s.ChSustainDown[ch] = 0;
    }
}

void AllSoundOff(SequencerState& s) {
    auto lock = s.outs.lock();
    for (int ch = 1; ch <= 16; ++ch) {
        if (ch == 10 && s.peers.DrummerRunning) continue;  // the drummer's own sounds go on
        SendLocked(s, 0xB0 + ch - 1, 120, 0);
    }
}

void ChannelSoundOff(SequencerState& s, int channel) {
    if (channel < 1 || channel > 16) return;
    SendMidiShort(s, 0xB0 + channel - 1, 120, 0);
}

void MidiPanic(App& app) {
    SilenceAll(app.seq);
    CloseMidiDevices(app.seq);
    OpenMidiOutputs(app);
}

}  // namespace zv
