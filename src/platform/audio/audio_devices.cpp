/*
 * Lists the playback choices from ALSA's PCM name hints, after a fixed default entry that remains
 * even when the hints cannot be read.
 */
#include "platform/audio/audio_devices.h"

#include <alsa/asoundlib.h>

#include <cstdlib>

namespace zv::platform {

std::vector<AudioDeviceInfo> ListAudioDevices() {
    std::vector<AudioDeviceInfo> out;
    out.push_back({"Default", "default"});
    void** hints = nullptr;
    if (snd_device_name_hint(-1, "pcm", &hints) < 0 || !hints) return out;
    // The default entry counts too, so 33 means at most 32 hinted outputs.
    for (void** h = hints; *h && out.size() < 33; ++h) {
        char* name = snd_device_name_get_hint(*h, "NAME");
        char* desc = snd_device_name_get_hint(*h, "DESC");
        char* io = snd_device_name_get_hint(*h, "IOID");
        // Outputs only (no IOID means both directions); "null" and "default"
        // are not devices of their own.
        bool output = !io || std::string(io) == "Output";
        if (name && output && std::string(name) != "null" && std::string(name) != "default") {
            std::string label = desc ? desc : name;
            // ALSA descriptions may span lines; joining them with spaces gives a one-line label.
            for (char& c : label)
                if (c == '\n') c = ' ';
            out.push_back({label, name});
        }
        // The caller owns each hint string; free accepts the null of an absent one.
        std::free(name);
        std::free(desc);
        std::free(io);
    }
    snd_device_name_free_hint(hints);
    return out;
}

}  // namespace zv::platform
