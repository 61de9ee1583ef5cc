#pragma once
// Saving the event table as a Standard MIDI File with the performer's speed,
// key, channel and mixer choices. The target is replaced only by a complete
// new file: a temporary file in its folder, flushed, renamed over it.

#include <array>
#include <cstdint>
#include <string>

namespace zv {

struct App;

struct SaveSongArgs {
    std::array<uint8_t, 17> outChannelMap{};   // 1..16; values outside 1..16 keep the channel
    std::array<bool, 17> channelWritten{};     // 1..16
    bool writeChords = true;
    bool writeTexts = true;
    double speedFactor = 1.0;
    int transpose = 0;
    bool startAtFirstNote = false;
    uint8_t secondsAtEnd = 0;
    bool keepSongValues = true;
    bool quiet = true;
    bool singleTempo = false;
    uint8_t drumEffectMode = 0;

    // The identity map with every channel written.
    static SaveSongArgs Identity() {
        SaveSongArgs a;
        for (int c = 0; c <= 16; ++c) {
            a.outChannelMap[c] = static_cast<uint8_t>(c);
            a.channelWritten[c] = true;
        }
        return a;
    }
};

// The bytes of the file; false when the song cannot be written (no events).
bool BuildSongMidiBytes(App& app, const SaveSongArgs& args, std::string& out);

// Writes the file. Success shows UiText 247 (unless quiet); any failure shows
// UiText 276 titled "Error!" and returns false, the target left untouched.
bool SaveSongAsMidi(App& app, const std::string& target, const SaveSongArgs& args);

}  // namespace zv
