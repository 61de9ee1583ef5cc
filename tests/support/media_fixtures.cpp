/*
 * Builds small MIDI, WAV and MP3 files as byte strings, which WriteFileBytes can put on disk. The
 * event helpers return SmfEv values timed by delta; SmfBytes turns these into absolute ticks and
 * passes the tracks to platform::WriteSmf. WAV and MP3 data is put together here byte by byte,
 * little-endian for RIFF and big-endian for ID3 sizes. No state is kept between calls.
 */
#include "tests/support/media_fixtures.h"

#include "platform/midifile/midi_file.h"
#include "platform/text_codec.h"

#include <cmath>
#include <fstream>
#include <stdexcept>

namespace zv::test {

namespace {

void Le16(std::string& s, uint32_t v) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>((v >> 8) & 0xFF);
}
void Le32(std::string& s, uint32_t v) {
    Le16(s, v & 0xFFFF);
    Le16(s, v >> 16);
}
void Be32(std::string& s, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) s += static_cast<char>((v >> shift) & 0xFF);
}

// The RIFF header of 16-bit PCM stereo at 44.1 kHz, for `frames` frames of
// data that follow it.
std::string WavHeader(uint32_t frames) {
    // A frame is two 16-bit samples, 4 bytes. 441 frames give 1764 data bytes and a RIFF size of
    // 1800, which counts the 44-byte header less its first 8 bytes.
    const uint32_t data = frames * 4;
    std::string s = "RIFF";
    Le32(s, 36 + data);
    s += "WAVEfmt ";
    Le32(s, 16);
    Le16(s, 1);          // PCM
    Le16(s, 2);          // stereo
    Le32(s, 44100);
    Le32(s, 44100 * 4);  // bytes a second
    Le16(s, 4);          // block
    Le16(s, 16);         // bits
    s += "data";
    Le32(s, data);
    return s;
}

SmfEv Meta(uint8_t type, std::string data, uint32_t delta) {
    SmfEv e;
    e.delta = delta;
    e.status = 0xFF;
    e.data1 = type;
    e.data = std::move(data);
    return e;
}

// The text of an ID3 frame: encoding byte, then the characters.
std::string Id3Text(const std::string& utf8) {
    // Latin-1 is used when it can hold the whole text, otherwise UTF-16. "ñ" stays one byte, but
    // "€" is 0x80 in Windows-1252, a control code in Latin-1, and so forces UTF-16.
    bool lossless = false;
    const std::string latin = platform::Utf8ToCp1252(utf8, &lossless);
    bool latin1 = lossless;
    for (unsigned char c : latin)
        if (c >= 0x80 && c < 0xA0) latin1 = false;  // Windows-1252 only, not Latin-1
    if (latin1) return std::string(1, '\0') + latin;
    // Encoding byte 1, then the little-endian byte order mark that the Le16 calls below must
    // match.
    std::string out = "\x01\xFF\xFE";
    for (std::size_t i = 0; i < utf8.size();) {
        const unsigned char b = static_cast<unsigned char>(utf8[i]);
        char32_t c = b;
        int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
        // Keeps the lead byte's payload bits: 5, 4 or 3 for one, two or three following bytes. CE
        // 95 gives 0x0E, then 0x0E << 6 | 0x15 = U+0395. The loop's length test stops a cut-off
        // sequence from reading past the end.
        if (extra) c = b & (0x3F >> extra);
        for (int k = 1; k <= extra && i + static_cast<std::size_t>(k) < utf8.size(); ++k)
            c = (c << 6) | (static_cast<unsigned char>(utf8[i + static_cast<std::size_t>(k)]) & 0x3F);
        i += static_cast<std::size_t>(extra) + 1;
        if (c >= 0x10000) {
            // Beyond 16 bits a surrogate pair is needed: U+1F3B5 leaves 0xF3B5 and becomes D83C
            // DFB5.
            const char32_t v = c - 0x10000;
            Le16(out, 0xD800 + (v >> 10));
            Le16(out, 0xDC00 + (v & 0x3FF));
        } else {
            Le16(out, c);
        }
    }
    return out;
}

}  // namespace

SmfEv TrackName(std::string_view text, uint32_t delta) { return Meta(3, std::string(text), delta); }
SmfEv Lyric(std::string_view text, uint32_t delta) { return Meta(5, std::string(text), delta); }
// Microseconds per quarter note as three big-endian bytes: 600000 is 09 27 C0, or 100 bpm. Bits
// above the 24th are lost.
SmfEv TempoUs(uint32_t us, uint32_t delta) {
    std::string d;
    d += static_cast<char>((us >> 16) & 0xFF);
    d += static_cast<char>((us >> 8) & 0xFF);
    d += static_cast<char>(us & 0xFF);
    return Meta(0x51, d, delta);
}
// sf is a signed count of sharps passed as a byte, so one flat is 255; mode is 0 for major, 1 for
// minor.
SmfEv KeySig(uint8_t sf, uint8_t mode, uint32_t delta) {
    return Meta(0x59, std::string{static_cast<char>(sf), static_cast<char>(mode)}, delta);
}
SmfEv SysEx(std::string_view bytes, uint32_t delta) {
    SmfEv e;
    e.delta = delta;
    e.status = 0xF0;
    e.data = std::string(bytes);
    return e;
}
SmfEv NoteOn(uint8_t channel, uint8_t note, uint8_t velocity, uint32_t delta) {
    SmfEv e;
    e.delta = delta;
    // The mask keeps the channel from changing the event type: channel 9 gives 0x99, 16 wraps to
    // 0. Velocity 0 serves as note off.
    e.status = static_cast<uint8_t>(0x90 | (channel & 0x0F));
    e.data1 = note;
    e.data2 = velocity;
    return e;
}

std::string SmfBytes(const std::vector<std::vector<SmfEv>>& tracks, uint16_t division) {
    std::vector<std::vector<platform::SmfWriteEvent>> out;
    for (const auto& t : tracks) {
        std::vector<platform::SmfWriteEvent> w;
        int64_t tick = 0;
        for (const SmfEv& e : t) {
            // Adds up per track, starting from 0 again for the next: deltas 10, 10, 10 become
            // ticks 10, 20, 30.
            tick += e.delta;
            platform::SmfWriteEvent x;
            x.tick = tick;
            x.status = e.status;
            x.data1 = e.data1;
            x.data2 = e.data2;
            x.data = e.data;
            w.push_back(std::move(x));
        }
        out.push_back(std::move(w));
    }
    return platform::WriteSmf(division, out);
}

std::vector<SmfEv> NotesTrack(int n) {
    std::vector<SmfEv> t;
    // Adds n - 1 events, none for n below 2. For n = 5 the velocities are 100, 0, 100, 0, so each
    // note is ended 10 ticks after it starts.
    for (int i = 0; i + 1 < n; ++i) t.push_back(NoteOn(0, 60, static_cast<uint8_t>(i % 2 ? 0 : 100), 10));
    return t;
}

std::string WavBytes(uint32_t frames) {
    std::string s = WavHeader(frames);
    s.append(static_cast<std::size_t>(frames) * 4, '\0');
    return s;
}

std::string ToneWavBytes(uint32_t frames, double hz) {
    const int rate = 44100;
    std::string s = WavHeader(frames);
    s.reserve(s.size() + static_cast<std::size_t>(frames) * 4);
    for (uint32_t i = 0; i < frames; ++i) {
        // The peak is 16384, half of full scale or about -6 dB. Both channels get the same sample.
        const auto sample = static_cast<int16_t>(16384 * std::sin(2 * M_PI * hz * i / rate));
        for (int ch = 0; ch < 2; ++ch) Le16(s, static_cast<uint16_t>(sample));
    }
    return s;
}

std::string Id3v23Tag(const Id3Tags& tags) {
    std::string frames;
    const auto frame = [&](const char* id, const std::string& value) {
        // An empty value leaves its frame out; with all three empty the result is an empty string,
        // not a bare header.
        if (value.empty()) return;
        const std::string body = Id3Text(value);
        frames += id;
        // ID3v2.3 frame sizes are plain 32-bit numbers that count the encoding byte but not the
        // frame header. Two zero flag bytes follow.
        Be32(frames, static_cast<uint32_t>(body.size()));
        frames += std::string(2, '\0');
        frames += body;
    };
    frame("TIT2", tags.title);
    frame("TPE1", tags.artist);
    frame("TCOM", tags.composer);
    if (frames.empty()) return {};
    const uint32_t n = static_cast<uint32_t>(frames.size());
    std::string tag = "ID3";
    tag += '\x03';
    tag += '\0';
    tag += '\0';
    // Unlike frame sizes, the tag size uses 7 bits a byte and leaves out the 10-byte tag header:
    // 200 is written as 0, 0, 1, 72.
    tag += static_cast<char>((n >> 21) & 0x7F);
    tag += static_cast<char>((n >> 14) & 0x7F);
    tag += static_cast<char>((n >> 7) & 0x7F);
    tag += static_cast<char>(n & 0x7F);
    return tag + frames;
}

std::string Mp3Bytes(const Id3Tags& tags, int frames) {
    std::string s = Id3v23Tag(tags);
    for (int i = 0; i < frames; ++i) {
        std::string f = "\xFF\xFB\x90\x00";  // MPEG-1 layer III, 128 kbit/s, 44.1 kHz, no CRC
        // The literal ends at its zero byte, so the string has three bytes until this restores the
        // fourth header byte and fills the frame. The length is 144 * 128000 / 44100 rounded down,
        // without padding.
        f.resize(417, '\0');
        s += f;
    }
    return s;
}

std::string WriteFileBytes(const std::filesystem::path& path, std::string_view bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A file that could not be opened is caught here too, as writing to it leaves the stream
    // failed.
    if (!out) throw std::runtime_error("cannot write " + path.string());
    return path.string();
}

}  // namespace zv::test
