#pragma once
// The audio engine's player slot as the pictures' clock.

#include "media/video/video_outputs.h"
#include "platform/audio/audio_player.h"

namespace zv {

class AudioPlayerSlot : public ISoundSlot {
public:
    AudioPlayerSlot(platform::IAudioPlayer& player, int slot) : player_(player), slot_(slot) {}
    int GetState() override { return player_.GetState(slot_); }
    std::int64_t GetPosition() override { return player_.GetPosition(slot_); }

private:
    platform::IAudioPlayer& player_;
    int slot_;
};

}  // namespace zv
