#pragma once
// The output devices the performer can choose: device 0 is the system
// default output and is always listed; then the ALSA PCM outputs that the
// device hints report (at most 32).

#include <string>
#include <vector>

namespace zv::platform {

struct AudioDeviceInfo {
    std::string name;     // shown to the performer
    std::string alsaName; // what snd_pcm_open takes
};

std::vector<AudioDeviceInfo> ListAudioDevices();

}  // namespace zv::platform
