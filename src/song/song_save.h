#pragma once
// Saving the event table as a Standard MIDI File with the performer's speed,
// key, channel and mixer choices. The target is replaced only by a complete
// new file: a temporary file in its folder, flushed, renamed over it.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace zv {

struct App;

// The mixer's choices for one source channel, written when the song's own
// values are not kept.
struct ChannelSaveValues {
    int program = -1;          // user program, -1 = keep the song's
    int bankMsb = -1;
    int bankLsb = -1;
    int userVolumePercent = 100;
    int baseMidiVol = 100;
    int velocityOffset = 64;   // 64 = none
    int transpose = 0;         // the channel's own transposition
    bool noTranspose = false;  // ChNoTranspose: out-of-range notes are left out
    std::vector<uint8_t> drumMap;   // output 10: note map (128 entries), empty = identity
    std::vector<uint8_t> drumLevel; // output 10: level % per note, empty = 100
};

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
    // With keepSongValues false: the mixer's choices per source channel
    // 1..16, as the caller reads them from the mixer.
    std::array<ChannelSaveValues, 17> mixerChoices{};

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

// Stops playback (the load's StopSong step), then writes the file. Success shows UiText 247 (unless quiet); any failure shows
// UiText 276 titled "Error!" and returns false, the target left untouched.
bool SaveSongAsMidi(App& app, const std::string& target, const SaveSongArgs& args);

}  // namespace zv
