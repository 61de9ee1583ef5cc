#pragma once
// Puts the audio player component into the running program: the engine in
// app.media, its events delivered on the UI thread to the player-event
// handlers, the sequencer's built-in GM port sounding through slot 13, the
// export renderer behind slot 14, the neighbours adapter, the media-length
// probe and the start-up and exit steps. main() calls it once; tests call it
// with their own sinks.

#include "platform/audio/amp3dj.h"
#include "platform/midi/midi_device.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zv {

struct App;

struct AudioWiringOptions {
    // Default: the ALSA devices, the null sink where none opens.
    platform::AudioEngineConfig engine;
    // The sequencer's MIDI device 0 is a GM port rendered by the engine in
    // slot 13 (48 kHz, one engine block of latency); with false the MIDI
    // device list is left alone.
    bool hostGmPort = true;
    // SoundFonts tried in order for the port and the export; empty = the
    // system's order.
    std::vector<std::string> fontCandidates;
    // The ALSA sequencer ports (and the recorder) follow device 0.
    bool listMidiPorts = true;
    // More outputs after those, numbered from `first` (tests: a recorder).
    std::function<std::vector<std::unique_ptr<platform::MidiOutDevice>>(int first)> extraMidiDevices;
    // Runs after each event has been handled (diagnostics and tests).
    std::function<void(const platform::AudioEvent&)> afterEvent;
};

// UI thread, with a QCoreApplication. Registers InitAudioPlayers as a
// start-up step and ShutdownAudio as an exit step.
void WireAudio(App& app, AudioWiringOptions options = {});

}  // namespace zv
