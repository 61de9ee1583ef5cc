/*
 * Builds the list of output devices, in which a device's place is its number. ALSA ports and the
 * recorder join only while the list holds fewer than kMaxMidiOuts devices.
 */
#include "platform/midi/system_midi_outs.h"

#include "platform/midi/alsa_seq_out.h"
#include "platform/midi/midi_out_layer.h"
#include "platform/midi/midi_recorder.h"

#include <cstdlib>
#include <string>

namespace zv::platform {

namespace {

// The recorder named by ZAVORA_MIDI_RECORD owns its log.
class EnvRecorderOut : public RecordingMidiOut {
public:
    // The base binds to *rec before rec moves into rec_. The move hands over the pointer, not the
    // recorder, so that reference stays good.
    EnvRecorderOut(std::unique_ptr<MidiRecorder> rec, int dev, const std::string& path)
        : RecordingMidiOut(*rec, dev, "Recorder"), rec_(std::move(rec)) {
        setJsonlPath(path);
    }

private:
    std::unique_ptr<MidiRecorder> rec_;
};

}  // namespace

std::vector<std::unique_ptr<MidiOutDevice>> SystemMidiOuts(std::unique_ptr<MidiOutDevice> device0) {
    std::vector<std::unique_ptr<MidiOutDevice>> out;
    if (device0) out.push_back(std::move(device0));
    if (auto client = AlsaSeqClient::Open()) {
        for (const auto& p : client->listWritablePorts()) {
            if (out.size() >= static_cast<std::size_t>(kMaxMidiOuts)) break;
            out.push_back(std::make_unique<AlsaSeqOut>(client, p));
        }
    }
    if (const char* path = std::getenv("ZAVORA_MIDI_RECORD");
        path && *path && out.size() < static_cast<std::size_t>(kMaxMidiOuts)) {
        // The next free index: with device 0 and two ports listed, the recorder is 3.
        const int dev = static_cast<int>(out.size());
        out.push_back(std::make_unique<EnvRecorderOut>(std::make_unique<MidiRecorder>(), dev, path));
    }
    return out;
}

}  // namespace zv::platform
