#pragma once
// The system's MIDI outputs in their fixed order: the given device 0 (the
// software GM port), then every writable ALSA sequencer port, then the
// recording device when the environment variable ZAVORA_MIDI_RECORD names a
// file for its log (a checking aid; the log is written on every close).

#include "platform/midi/midi_device.h"

#include <memory>
#include <vector>

namespace zv::platform {

std::vector<std::unique_ptr<MidiOutDevice>> SystemMidiOuts(std::unique_ptr<MidiOutDevice> device0);

}  // namespace zv::platform
