// Routing of every message that leaves the program, SysEx from text and from
// the song, the reset messages, and the device table.

#include "sequencer/sequencer.h"
#include "sequencer/ui_texts.h"

#include "core/app.h"
#include "core/core_state.h"
#include "platform/midi/gm_synth_port.h"
#include "platform/midi/system_midi_outs.h"
#include "sequencer/sequencer_state.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <algorithm>
#include <cctype>

namespace zv {

namespace {

// Passes channel messages, metronome notes and SysEx to the built-in synthesizer or the MIDI
// ports, and keeps the list of those ports. A short message is range-checked, the send mutex is
// taken, and one routing rule picks the destination while the mutex is held. SysEx written as hex
// text is parsed to bytes first, while SysEx from a song arrives as raw bytes and is only checked.
// Ports count from 0, but the device table counts from 1, so entry n describes port n - 1. Devices
// are installed, listed and then opened, and a port may get a reset message as it opens.
bool ValidPort(int port) { return port >= 0 && port <= 31; }

// The routing rule, with the send mutex held.
bool RouteLocked(SequencerState& s, std::uint8_t st, std::uint8_t d1, std::uint8_t d2, bool live) {
    // Controller 64 is the sustain pedal, and 64 or more means down. The state is noted before
    // routing, even if no port takes the message, so that a stop or a seek knows which pedals to
    // lift. A value of 127 on status 0xB0 sets entry 1 to -1.
    if ((st & 0xF0) == 0xB0 && d1 == 64) s.ChSustainDown[(st & 0x0F) + 1] = d2 >= 64 ? -1 : 0;
    if (s.settings.UseZseSynth) {
        if (s.synth) {
            if (live)
                s.synth->SendToSoundFontStream(st, d1, d2);
            else
                s.synth->SendData(st, d1, d2);
        }
        // The copy goes to the one default port whatever the channel; ChannelPort is not used
        // while the synthesizer plays.
        if (s.settings.SynthAlsoPorts) {
            int port = s.settings.DefaultPort;
            if (ValidPort(port)) s.outs.sendShortLocked(port, st, d1, d2);
        }
        return true;
    }
    // Channel messages follow their channel's port. System messages carry no channel and go to the
    // default port.
    int port = (st >= 0x80 && st <= 0xEF) ? s.ChannelPort[(st & 0x0F) + 1].load() : s.settings.DefaultPort.load();
    // A device number no one checked (a stored song value, an old mdevices
    // file) sends nothing; the number is kept so a replugged device works.
    if (!ValidPort(port)) return true;
    s.outs.sendShortLocked(port, st, d1, d2);
    return true;
}

// Tests the plain ints before they are narrowed to bytes; afterwards 256 would look like a valid
// 0.
bool DataOk(int st, int d1, int d2) {
    return st >= 0 && st <= 255 && d1 >= 0 && d1 <= 127 && d2 >= 0 && d2 <= 127;
}

}  // namespace

// False means the data was out of range. True does not promise delivery: a missing synthesizer or
// an invalid port also gives true.
bool SendMidiShort(SequencerState& s, int status, int d1, int d2) {
    if (!DataOk(status, d1, d2)) return false;
    auto lock = s.outs.lock();
    return RouteLocked(s, static_cast<std::uint8_t>(status), static_cast<std::uint8_t>(d1),
                       static_cast<std::uint8_t>(d2), false);
}

// Differs from SendMidiShort only at the synthesizer, which gets the message through
// SendToSoundFontStream; port routing is the same.
bool SendMidiShortLive(SequencerState& s, int status, int d1, int d2) {
    if (!DataOk(status, d1, d2)) return false;
    auto lock = s.outs.lock();
    return RouteLocked(s, static_cast<std::uint8_t>(status), static_cast<std::uint8_t>(d1),
                       static_cast<std::uint8_t>(d2), true);
}

// Send and mark share one hold of the mutex, so a release walk sees both or neither. Those walks
// look for a note at row channel - 1 and slot note + 32, and row and slot must match that.
// Rejected data leaves the table untouched.
bool SendNoteMarked(SequencerState& s, int status, int note, int velocity, int row, int slot, bool sounding) {
    if (!DataOk(status, note, velocity)) return false;
    auto lock = s.outs.lock();
    RouteLocked(s, static_cast<std::uint8_t>(status), static_cast<std::uint8_t>(note),
                static_cast<std::uint8_t>(velocity), false);
    s.outs.markLocked(row, slot, sounding);
    return true;
}

// Sends to the port it is given, not the channel's own, and does not track the pedal. With the
// synthesizer in use the port is ignored and no copy goes to the ports. SendChannelSetup also uses
// it to reach each port in turn.
bool SendMetronomeNote(SequencerState& s, int status, int note, int velocity, int port) {
    if (!DataOk(status, note, velocity)) return false;
    auto lock = s.outs.lock();
    if (s.settings.UseZseSynth) {
        if (s.synth)
            s.synth->SendData(static_cast<std::uint8_t>(status), static_cast<std::uint8_t>(note),
                              static_cast<std::uint8_t>(velocity));
        return true;
    }
    if (status < 0x80 || status > 0xEF || !ValidPort(port)) return true;
    s.outs.sendShortLocked(port, static_cast<std::uint8_t>(status), static_cast<std::uint8_t>(note),
                           static_cast<std::uint8_t>(velocity));
    return true;
}

// Reads pieces of one or two hex digits parted by spaces or tabs: "F0 7E 7F 09 01 F7" gives six
// bytes. Anything that is not one complete SysEx message gives nullopt, never a partial result.
std::optional<std::vector<std::uint8_t>> ParseSysExHex(std::string_view text) {
    std::vector<std::uint8_t> out;
    std::size_t i = 0;
    const std::size_t n = text.size();
    auto hexval = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    while (i < n) {
        while (i < n && (text[i] == ' ' || text[i] == '\t')) ++i;
        if (i >= n) break;
        std::size_t start = i;
        while (i < n && text[i] != ' ' && text[i] != '\t') ++i;
        std::string_view piece = text.substr(start, i - start);
        // Digits run together, as in "F07E", are refused, so v cannot exceed 255.
        if (piece.size() > 2) return std::nullopt;
        int v = 0;
        for (char c : piece) {
            int h = hexval(c);
            if (h < 0) return std::nullopt;
            v = v * 16 + h;
        }
        out.push_back(static_cast<std::uint8_t>(v));
        if (out.size() > 255) return std::nullopt;
    }
    // The size test comes first because front and back need a non-empty vector.
    if (out.size() < 2 || out.front() != 0xF0 || out.back() != 0xF7) return std::nullopt;
    // Between the two end bytes only 7-bit data is allowed; a status byte there would break the
    // message off.
    for (std::size_t k = 1; k + 1 < out.size(); ++k)
        if (out[k] >= 0x80) return std::nullopt;
    return out;
}

// False means the text did not parse. A device outside 0 to 31 counts as handled, like an invalid
// port for short messages.
bool SendSysExHex(SequencerState& s, int device, std::string_view text) {
    auto bytes = ParseSysExHex(text);
    if (!bytes) return false;
    if (!ValidPort(device)) return true;
    auto lock = s.outs.lock();
    s.outs.sendSysExLocked(device, *bytes);
    return true;
}

bool SendSysExEvent(SequencerState& s, std::string_view text) {
    // A long dump would stall a hardware port for seconds, so the old limit
    // of 126 bytes stays.
    if (text.size() < 3 || text.size() > 126) return false;
    if (!s.settings.SendSYSEX || s.settings.UseZseSynth) return false;
    const auto* b = reinterpret_cast<const std::uint8_t*>(text.data());
    if (b[0] != 0xF0 || b[text.size() - 1] != 0xF7) return false;
    for (std::size_t k = 1; k + 1 < text.size(); ++k)
        if (b[k] >= 0x80) return false;
    std::span<const std::uint8_t> span(b, text.size());
    auto lock = s.outs.lock();
    // Mode 0 uses the default port and mode 1 every listed device. Another mode sends nothing and
    // still returns true.
    const int mode = s.settings.SysexMode;
    if (mode == 0) {
        int port = s.settings.DefaultPort;
        if (ValidPort(port)) s.outs.sendSysExLocked(port, span);
    } else if (mode == 1) {
        const int count = s.MidiOutCount;
        for (int d = 0; d < count; ++d) s.outs.sendSysExLocked(d, span);
    }
    return true;
}

std::string ResetMessageText(int resetMode) {
    switch (resetMode) {
        case 0: return "F0 41 10 42 12 40 00 7F 00 41 F7";
        case 1: return "F0 7E 7F 09 01 F7";
        case 2: return "F0 43 10 4C 00 00 7E 00 F7";
        case 3: return "F0 7E 7F 09 03 F7";
        case 4: return "F0 7E 7F 09 02 F7";
        case 5: return "F0 7E 7F 09 00 F7";
        // An unknown mode gives an empty text, which SendResetSysEx takes as nothing to send.
        default: return {};
    }
}

void SendResetSysEx(SequencerState& s, int device) {
    std::string text = ResetMessageText(s.settings.ResetMode);
    if (!text.empty()) SendSysExHex(s, device, text);
}

void ResetAllMidiOuts(SequencerState& s) {
    const int count = s.MidiOutCount;
    for (int d = 0; d < count; ++d) SendResetSysEx(s, d);
}

void SendPrivateSysEx(SequencerState& s) {
    if (s.settings.UseZseSynth && !s.settings.SynthAlsoPorts) return;
    const int count = s.MidiOutCount;
    for (int n = 1; n <= count; ++n) {
        // Works on a copy, so the table keeps the name's own spelling while the search ignores
        // case.
        std::string name = s.MidiOutDevices[static_cast<std::size_t>(n)].Name;
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        if (name.find("ZSD") != std::string::npos) SendSysExHex(s, n - 1, "F0 4D 4D 4D 10 F7");
    }
}

// ---- Devices ---------------------------------------------------------------

void WatchGmSoundFontLoad(App& app, platform::GmSynthPort& gm) {
    // The handler keeps a bare pointer, so the App must outlive the port.
    App* appPtr = &app;
    gm.setLoadFailedHandler([appPtr](const std::string&) {
        // The font loads on a worker; the flag and the message belong to the UI thread.
        QCoreApplication* qapp = QCoreApplication::instance();
        if (!qapp) return;
        // Queued, so the close and the status text run later on the application object's thread
        // and not inside the loader's call.
        QMetaObject::invokeMethod(qapp, [appPtr] {
            appPtr->seq.outs.close(0);
            ShowStatus(appPtr->core.services, Ui(appPtr->core.lang, kUiTextNoSoundFont));
        }, Qt::QueuedConnection);
    });
}

std::vector<std::unique_ptr<platform::MidiOutDevice>> SystemMidiOutDevices(App& app) {
    platform::GmSynthPort::Config cfg;
    auto gm = std::make_unique<platform::GmSynthPort>(cfg);
    // The handler is attached while the port is still owned here; the next line gives it away.
    WatchGmSoundFontLoad(app, *gm);
    return platform::SystemMidiOuts(std::move(gm));
}

void InstallMidiOutDevices(SequencerState& s, std::vector<std::unique_ptr<platform::MidiOutDevice>> devices) {
    s.outs.setDevices(std::move(devices));
    ListMidiOutDevices(s);
}

void ListMidiOutDevices(SequencerState& s) {
    int count = std::min(s.outs.count(), platform::kMaxMidiOuts);
    s.MidiOutCount = static_cast<std::int16_t>(count);
    // All 32 entries are rewritten, so entries left from a longer, earlier device list are
    // blanked.
    for (int n = 1; n <= 32; ++n) {
        auto& e = s.MidiOutDevices[static_cast<std::size_t>(n)];
        if (n <= count) {
            e.Index = n;
            e.Name = " " + std::to_string(n) + ": " + s.outs.deviceName(n - 1);
        } else {
            e = {};
        }
    }
    ShowDeviceMenuCaptions(s);
}

std::int16_t MidiOutCount(const SequencerState& s) { return s.MidiOutCount; }

void OpenMidiOut(App& app, int device) {
    SequencerState& s = app.seq;
    if (s.settings.UseZseSynth && !s.settings.SynthAlsoPorts) return;
    if (device >= 0 && device <= 31) {
        bool ok = s.outs.open(device);
        // Port 0 gets the sound font message only when the built-in GM synthesizer sits there.
        if (!ok && device == 0 && dynamic_cast<platform::GmSynthPort*>(s.outs.device(0)))
            ShowStatus(app.core.services, Ui(app.core.lang, kUiTextNoSoundFont));
        // The reset goes out only if the port really opened; the wait below follows either way.
        if (s.outs.openFlag(device) == 1 && s.settings.ResetGsBeforeSong) SendResetSysEx(s, device);
    }
    BlockingWait(app.core.services, 20, false);
}

void OpenMidiOutputs(App& app) {
    SequencerState& s = app.seq;
    // Port 0 is tried even when the device count is 0. Ports already open are skipped, which
    // spares them another reset and wait.
    if (MidiOutState(s, 0) != "OPEN") OpenMidiOut(app, 0);
    const int count = s.MidiOutCount;
    for (int d = 1; d < count; ++d)
        if (MidiOutState(s, d) != "OPEN") OpenMidiOut(app, d);
}

void CloseMidiOuts(SequencerState& s) {
    if (s.settings.UseZseSynth && !s.settings.SynthAlsoPorts) return;
    // At least port 0 is closed, matching OpenMidiOutputs, which always tries it.
    const int count = std::max<int>(1, s.MidiOutCount);
    for (int d = 0; d < count; ++d) s.outs.close(d);
}

void CloseMidiDevices(SequencerState& s) {
    CloseMidiOuts(s);
    if (s.settings.UseZseSynth && s.synth) s.synth->CloseStream();
}

std::string MidiOutState(const SequencerState& s, int device) {
    return s.outs.openFlag(device) == 1 ? "OPEN" : "CLOSE";
}

}  // namespace zv
