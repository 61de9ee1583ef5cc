#pragma once
// Small media files written by the tests themselves: Standard MIDI Files
// from a list of events, WAV files with a real RIFF header, and MP3 files of
// silent MPEG-1 layer III frames stamped with an ID3v2.3 tag. The import's
// check tests, its run tests and the import benchmark's tree all use them,
// and so do the playback tests that want a song on disk.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace zv::test {

// ---------------------------------------------------------------- MIDI

struct SmfEv {
    uint32_t delta = 0;
    uint8_t status = 0;       // channel status, 0xF0 SysEx, 0xFF meta
    uint8_t data1 = 0;        // meta type for metas
    uint8_t data2 = 0;
    std::string data;         // meta data, SysEx bytes after 0xF0 (F7 included if wanted)
};

SmfEv TrackName(std::string_view text, uint32_t delta = 0);
SmfEv Lyric(std::string_view text, uint32_t delta = 0);
SmfEv TempoUs(uint32_t us, uint32_t delta = 0);
SmfEv KeySig(uint8_t sf, uint8_t mode, uint32_t delta = 0);
SmfEv SysEx(std::string_view bytes, uint32_t delta = 0);
SmfEv NoteOn(uint8_t channel, uint8_t note, uint8_t velocity, uint32_t delta = 0);

// A complete file (format 0 for one track, else 1); every track gets its
// end-of-track.
std::string SmfBytes(const std::vector<std::vector<SmfEv>>& tracks, uint16_t division = 480);
// A track of `n` events in all (n - 1 notes then the end of track).
std::vector<SmfEv> NotesTrack(int n);

// ---------------------------------------------------------------- audio

// 16-bit PCM stereo at 44.1 kHz, `frames` of silence.
std::string WavBytes(uint32_t frames = 4410);
// The same format, `frames` of a sine at `hz` on both channels at half
// scale (-6 dB): a song that is heard.
std::string ToneWavBytes(uint32_t frames, double hz);

struct Id3Tags {
    std::string title, artist, composer;  // UTF-8; empty fields are left out
};
// An ID3v2.3 tag (TIT2, TPE1, TCOM; Latin-1 when every character fits, else
// UTF-16 with a byte-order mark), or "" when every field is empty.
std::string Id3v23Tag(const Id3Tags& tags);
// `frames` silent 128 kbit/s frames at 44.1 kHz (417 bytes each) after the tag.
std::string Mp3Bytes(const Id3Tags& tags = {}, int frames = 40);

// Writes bytes to a file, creating its folders; returns the path as text.
std::string WriteFileBytes(const std::filesystem::path& path, std::string_view bytes);

}  // namespace zv::test
