/*
 * Loads timed lyrics and chords for audio files and tells which kind of lyrics a file has. The
 * sources are the program's own marked blocks, side files in the STORE folder, ID3v2 synchronised
 * lyrics and Lyrics3 v2 tags. The block and tag parsers fill a SyncSyllables whose entry 0 is a
 * placeholder, and InstallAudioSyllables copies that into the song and rebuilds its lines; the
 * fixed-record side files are written to the song directly. A line feed at the front of a syllable
 * starts a new line. Detection runs the same parsers but leaves the song alone.
 */
#include "song/lyric_tags.h"

#include "core/app.h"
#include "core/core_state.h"
#include "platform/text_codec.h"
#include "song/file_search.h"
#include "song/lyric_engine.h"
#include "song/song_load.h"
#include "song/song_model.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace zv {

namespace {

constexpr int kMaxSyllables = kSyncSlots - 1;   // 4,096
constexpr std::uintmax_t kMaxTagFileBytes = 256ull * 1024 * 1024;

// A missing, oversized or partly read file gives an empty string, so callers cannot tell these
// cases from an empty file.
std::string ReadAll(const std::string& path, std::uintmax_t limit = kMaxTagFileBytes) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return {};
    auto size = std::filesystem::file_size(path, ec);
    if (ec || size > limit) return {};
    std::ifstream in(path, std::ios::binary);
    std::string s(static_cast<std::size_t>(size), '\0');
    in.read(s.data(), static_cast<std::streamsize>(size));
    if (in.gcount() != static_cast<std::streamsize>(size)) return {};
    return s;
}

// The leading number of a piece ("-12abc" -> -12), 0 when it has none.
int32_t LeadingNumber(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    bool neg = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) neg = s[i++] == '-';
    int64_t v = 0;
    bool any = false;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
        any = true;
        // Further digits are skipped once the value is large enough, which keeps it far inside 64
        // bits; "99999999999999" stops at 999,999,999,999 and is then clamped to 2,147,483,647.
        if (v < 100000000000LL) v = v * 10 + (s[i] - '0');
    }
    if (!any) return 0;
    v = neg ? -v : v;
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// Content of "<open>...</open>" (without the closing piece's last byte, which
// the writer always makes "|"), when it holds 1 to 32,000 bytes.
bool BlockContent(const std::string& path, const std::string& open, const std::string& close, std::string& out) {
    int64_t p = FindBytesInFile(path, open, 1);
    if (p <= 0) return false;
    // Position of the first content byte, counted from 1. The closing mark is searched from one
    // byte further on, so it cannot directly follow the opening one.
    int64_t c = p + static_cast<int64_t>(open.size());
    int64_t q = FindBytesInFile(path, close, c + 1);
    if (q <= 0) return false;
    // With the 10-byte opening mark at position 1, c is 11. Content "5|a|" fills 11 to 14, the
    // closing mark is at 15, and d = 14 - 11 = 3 keeps "5|a".
    int64_t d = (q - 1) - c;
    if (d < 1 || d > 32000) return false;
    std::ifstream in(path, std::ios::binary);
    out.assign(static_cast<std::size_t>(d), '\0');
    // Positions count from 1 and stream offsets from 0.
    in.seekg(c - 1);
    in.read(out.data(), d);
    return in.gcount() == d;
}

// Gives at least one piece, even for empty input, and "a|" gives "a" and "". The pieces are views
// into s, which has to outlive them.
std::vector<std::string_view> SplitBars(std::string_view s) {
    std::vector<std::string_view> v;
    std::size_t b = 0;
    while (true) {
        auto e = s.find('|', b);
        if (e == std::string_view::npos) {
            v.push_back(s.substr(b));
            break;
        }
        v.push_back(s.substr(b, e - b));
        b = e + 1;
    }
    return v;
}

std::string FromAnsi(std::string_view b) { return platform::DecodeLineFileText(b); }

}  // namespace

// ------------------------------------------------------------- own blocks

bool ReadSyncBlockFromFile(const std::string& path, SyncSyllables& out) {
    std::string content;
    if (!BlockContent(path, "<ZV5SYNCT>", "/<ZV5SYNCT>", content)) return false;
    auto pieces = SplitBars(content);
    // Entry 0 is a placeholder, so the first syllable gets index 1, as InstallAudioSyllables
    // expects.
    out.text.assign(1, std::string());
    out.time.assign(1, 0);
    // Pieces alternate between time and text: "100|Hel|350|lo" gives (100, "Hel") and (350, "lo").
    // A last time without a text gets an empty one.
    for (std::size_t k = 0; k + 1 <= pieces.size() && out.text.size() <= kMaxSyllables; k += 2) {
        // An empty last piece in a time's place comes from a trailing bar and is not a syllable.
        if (k == pieces.size() - 1 && pieces[k].empty()) break;
        out.time.push_back(LeadingNumber(pieces[k]));
        out.text.push_back(k + 1 < pieces.size() ? FromAnsi(pieces[k + 1]) : std::string());
    }
    return true;
}

bool ReadSyncBlock(App& app, const std::string& path) {
    SyncSyllables syl;
    // Without a usable block the song keeps the lyrics it had.
    if (!ReadSyncBlockFromFile(path, syl)) return false;
    InstallAudioSyllables(app, syl);
    return true;
}

bool ReadChordBlock(App& app, const std::string& path) {
    std::string content;
    if (!BlockContent(path, "<ZV5CHORD>", "/<ZV5CHORD>", content)) return false;
    SongModel& s = app.song;
    for (auto& t : s.ChordNames) t.clear();
    std::fill(s.ChordTimes.begin(), s.ChordTimes.end(), 0);
    std::vector<int32_t> lineStarts;
    for (int i = 0; i <= 1024 && i < kSyncSlots; ++i)
        if (s.lyric.SyncText[i].find('\n') != std::string::npos && lineStarts.size() < 1024)
            lineStarts.push_back(s.lyric.SyncTime[i]);
    auto pieces = SplitBars(content);
    int p = 0;
    std::size_t L = 1;
    for (std::size_t k = 0; k + 1 < pieces.size() + 1 && p + 2 < kChordSlots; k += 2) {
        if (k == pieces.size() - 1 && pieces[k].empty()) break;
        ++p;
        int32_t t = LeadingNumber(pieces[k]);
        // The three arrays are offset against each other: chord 1 has its time in slot 2, its name
        // in slot 3 and its line in slot 1. ReadZclFile places times and names the same way.
        s.ChordTimes[p + 1] = t;
        std::string name;
        for (char c : (k + 1 < pieces.size() ? pieces[k + 1] : std::string_view()))
            if (c != '%' && c != '\n') name.push_back(c);
        s.ChordNames[p + 2] = FromAnsi(name);
        s.ChordLyricLines[p] = static_cast<int32_t>(L) - 1;
        while (L <= lineStarts.size() && t > lineStarts[L - 1] && L < 1024) ++L;
    }
    s.lyric.SyncLoaded = -1;
    s.ChordCount = p + 1;
    return true;
}

std::string StorePath(const App& app, const std::string& audioPath, const std::string& ext) {
    // The extension is added to the full file name, so "song.mp3" gives "song.mp3.ztx". The audio
    // file's folder plays no part, so files of the same name in different folders share a side
    // file.
    return (app.core.paths.ProgramFolder / "STORE" / (std::filesystem::path(audioPath).filename().string() + ext))
        .string();
}

void ReadZtlFile(App& app, const std::string& path) {
    // The file is a row of 36-byte records, each a 4-byte little-endian time and 32 bytes of text
    // padded with zeros. A file above this limit reads as empty.
    std::string b = ReadAll(path, 36ull * kSyncSlots + 36);
    SongModel& s = app.song;
    LyricState& l = s.lyric;
    for (auto& t : l.SyncText) t.clear();
    std::fill(l.SyncTime.begin(), l.SyncTime.end(), 0);
    for (auto& t : l.KarLines) t.clear();
    // Rounds to the nearest record, so a cut last record counts from 18 bytes up: 90 bytes give 3
    // records, 89 give 2.
    int n = static_cast<int>((b.size() + 18) / 36);
    n = std::min(n, kSyncSlots);
    int line = 0;
    const int offset = app.core.opt.OFFSETKAR;
    for (int r = 0; r < n; ++r) {
        std::size_t at = static_cast<std::size_t>(r) * 36;
        if (at + 4 > b.size()) break;
        // The casts through uint8_t matter: where char is signed, a byte of 0x80 or more would
        // otherwise spread its sign over the higher bits.
        int32_t t = static_cast<int32_t>(uint32_t(uint8_t(b[at])) | (uint32_t(uint8_t(b[at + 1])) << 8) |
                                         (uint32_t(uint8_t(b[at + 2])) << 16) | (uint32_t(uint8_t(b[at + 3])) << 24));
        std::string_view field = std::string_view(b).substr(at + 4, std::min<std::size_t>(32, b.size() - at - 4));
        // Text that fills the whole field has no zero byte; find then returns npos and substr
        // keeps all of it.
        field = field.substr(0, field.find('\0'));
        std::string text = FromAnsi(field);
        // Records are stored from slot 0 on, whereas InstallAudioSyllables starts at slot 1.
        l.SyncTime[r] = t;
        if (text.find('\r') == std::string::npos) {
            l.KarLines[line] += text;
        } else {
            // A record with a carriage return moves to the next line and adds no text to KarLines.
            // It is stored with a line feed because LyricPageForAudio looks for that character
            // when it changes lines.
            std::replace(text.begin(), text.end(), '\r', '\n');
            line = std::min(line + 1, kKarLineLast);
        }
        l.SyncText[r] = text;
        // A lone line feed is not sung, so it gets no melody mark.
        if (text != "\n" && r < 4000) s.MelodyNoteOn[r] = t - offset;
    }
    l.KarCurLine = 10;
    l.SyncCount = n;
    l.SyncLoaded = -1;
}

void ReadZclFile(App& app, const std::string& path) {
    std::string b = ReadAll(path, 20ull * kChordSlots);
    SongModel& s = app.song;
    for (auto& t : s.ChordNames) t.clear();
    std::fill(s.ChordTimes.begin(), s.ChordTimes.end(), 0);
    // Records are 20 bytes, a 4-byte time and a 16-byte name, and a cut last one counts from 10
    // bytes up: 50 bytes give 3. The cap keeps the highest name index, r + 2, at kChordSlots - 1.
    int n = std::min<int>(static_cast<int>((b.size() + 10) / 20), kChordSlots - 3);
    for (int r = 1; r <= n; ++r) {
        std::size_t at = static_cast<std::size_t>(r - 1) * 20;
        if (at + 4 > b.size()) {
            n = r - 1;
            break;
        }
        s.ChordTimes[r + 1] = static_cast<int32_t>(uint32_t(uint8_t(b[at])) | (uint32_t(uint8_t(b[at + 1])) << 8) |
                                                    (uint32_t(uint8_t(b[at + 2])) << 16) |
                                                    (uint32_t(uint8_t(b[at + 3])) << 24));
        std::string_view field = std::string_view(b).substr(at + 4, std::min<std::size_t>(16, b.size() - at - 4));
        s.ChordNames[r + 2] = FromAnsi(field.substr(0, field.find('\0')));
    }
    s.ChordCount = n;
    s.ChordsLoaded = -1;
}

void LoadZtxSideFile(App& app, const std::string& audioPath) {
    std::string ztx = StorePath(app, audioPath, ".ztx");
    std::error_code ec;
    if (!std::filesystem::exists(ztx, ec)) return;
    // The side file fills in only what is still missing. Sync comes before chords because
    // ReadChordBlock takes its line starts from the syllables and also sets SyncLoaded, which
    // would make this test fail.
    if (app.song.lyric.SyncLoaded == 0) ReadSyncBlock(app, ztx);
    if (app.song.ChordsLoaded == 0) app.song.ChordsLoaded = ReadChordBlock(app, ztx) ? -1 : 0;
}

// ------------------------------------------------------------------ SYLT

namespace {

uint32_t SyncSafe(std::string_view b, std::size_t at) {
    // Seven bits count in each byte, the highest first: 00 00 02 01 is 2 * 128 + 1 = 257. The
    // caller makes sure that four bytes are there.
    return (uint32_t(uint8_t(b[at]) & 0x7F) << 21) | (uint32_t(uint8_t(b[at + 1]) & 0x7F) << 14) |
           (uint32_t(uint8_t(b[at + 2]) & 0x7F) << 7) | (uint32_t(uint8_t(b[at + 3]) & 0x7F));
}
uint32_t Be32(std::string_view b, std::size_t at) {
    return (uint32_t(uint8_t(b[at])) << 24) | (uint32_t(uint8_t(b[at + 1])) << 16) |
           (uint32_t(uint8_t(b[at + 2])) << 8) | uint32_t(uint8_t(b[at + 3]));
}

std::string Unsync(std::string_view b) {
    std::string out;
    out.reserve(b.size());
    for (std::size_t i = 0; i < b.size(); ++i) {
        out.push_back(b[i]);
        // Drops the zero byte that unsynchronisation puts after FF: FF 00 E0 becomes FF E0, and FF
        // 00 00 becomes FF 00.
        if (uint8_t(b[i]) == 0xFF && i + 1 < b.size() && b[i + 1] == 0) ++i;
    }
    return out;
}

std::string Utf16ToUtf8(std::string_view b, bool bigEndian) {
    std::string out;
    // Takes whole two-byte units; an odd last byte is ignored.
    for (std::size_t i = 0; i + 1 < b.size(); i += 2) {
        uint32_t u = bigEndian ? (uint8_t(b[i]) << 8 | uint8_t(b[i + 1])) : (uint8_t(b[i + 1]) << 8 | uint8_t(b[i]));
        if (u >= 0xD800 && u < 0xDC00 && i + 3 < b.size()) {
            uint32_t lo = bigEndian ? (uint8_t(b[i + 2]) << 8 | uint8_t(b[i + 3])) : (uint8_t(b[i + 3]) << 8 | uint8_t(b[i + 2]));
            if (lo >= 0xDC00 && lo < 0xE000) {
                // The pair D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The extra step of 2
                // skips the second half, and the loop's own step skips the first.
                u = 0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00);
                i += 2;
            }
        }
        // A surrogate left without its partner has no valid UTF-8 form and becomes '?'.
        if (u >= 0xD800 && u < 0xE000) u = '?';
        if (u < 0x80) out.push_back(char(u));
        else if (u < 0x800) {
            out.push_back(char(0xC0 | (u >> 6)));
            out.push_back(char(0x80 | (u & 0x3F)));
        } else if (u < 0x10000) {
            out.push_back(char(0xE0 | (u >> 12)));
            out.push_back(char(0x80 | ((u >> 6) & 0x3F)));
            out.push_back(char(0x80 | (u & 0x3F)));
        } else {
            out.push_back(char(0xF0 | (u >> 18)));
            out.push_back(char(0x80 | ((u >> 12) & 0x3F)));
            out.push_back(char(0x80 | ((u >> 6) & 0x3F)));
            out.push_back(char(0x80 | (u & 0x3F)));
        }
    }
    return out;
}

// Reads one terminated string of the encoding at pos; false when unterminated.
bool ReadTerminated(std::string_view b, std::size_t& pos, int enc, bool& bigEndian, std::string& out) {
    bool wide = enc == 1 || enc == 2;
    // In the two-byte encodings the scan moves in steps of 2 from pos, so two zero bytes belonging
    // to neighbouring characters, as in 41 00 00 01, are not taken for the terminator.
    std::size_t end = pos;
    if (wide) {
        while (end + 1 < b.size() && !(b[end] == 0 && b[end + 1] == 0)) end += 2;
        if (end + 1 >= b.size()) return false;
    } else {
        while (end < b.size() && b[end] != 0) ++end;
        if (end >= b.size()) return false;
    }
    std::string_view raw = b.substr(pos, end - pos);
    // pos moves past the terminator, which in the syllable list is where the time stamp begins.
    pos = end + (wide ? 2 : 1);
    switch (enc) {
    case 0: out = platform::Cp1252ToUtf8(raw); break;   // Latin-1 as the superset it is read with
    case 1:
        // A byte order mark sets bigEndian for the caller as well; text without one is read in the
        // order passed in.
        if (raw.size() >= 2 && uint8_t(raw[0]) == 0xFE && uint8_t(raw[1]) == 0xFF) {
            bigEndian = true;
            raw.remove_prefix(2);
        } else if (raw.size() >= 2 && uint8_t(raw[0]) == 0xFF && uint8_t(raw[1]) == 0xFE) {
            bigEndian = false;
            raw.remove_prefix(2);
        }
        out = Utf16ToUtf8(raw, bigEndian);
        break;
    case 2: out = Utf16ToUtf8(raw, true); break;
    // Text marked as UTF-8 that is not valid UTF-8 is read as Windows-1252 instead.
    default: out = platform::IsValidUtf8(raw) ? std::string(raw) : platform::Cp1252ToUtf8(raw); break;
    }
    return true;
}

// Duration in ms of the first MPEG audio frame at or after pos, 0 when none.
double FirstFrameMs(std::string_view b, std::size_t pos) {
    // Rows follow the two version bits, columns the two rate bits. Row 1 is the reserved version
    // and is rejected before the lookup.
    static const int rates[4][3] = {{11025, 12000, 8000}, {0, 0, 0}, {22050, 24000, 16000}, {44100, 48000, 32000}};
    for (std::size_t i = pos; i + 3 < b.size(); ++i) {
        // A frame header starts with eleven set bits.
        if (uint8_t(b[i]) != 0xFF || (uint8_t(b[i + 1]) & 0xE0) != 0xE0) continue;
        int ver = (uint8_t(b[i + 1]) >> 3) & 3;   // 0: 2.5, 2: 2, 3: 1
        int layer = (uint8_t(b[i + 1]) >> 1) & 3; // 1: III, 2: II, 3: I
        int sr = (uint8_t(b[i + 2]) >> 2) & 3;
        // Reserved values mean this is not a real header. The test also guards the lookup: sr 3
        // lies outside the table, and version 1 would divide by zero.
        if (ver == 1 || layer == 0 || sr == 3) continue;
        int rate = rates[ver][sr];
        // An MPEG-1 layer III frame has 1152 samples, which at 44,100 Hz is 1152 * 1000 / 44100,
        // about 26.12 ms.
        int samples = layer == 3 ? 384 : (layer == 2 || ver == 3) ? 1152 : 576;
        return samples * 1000.0 / rate;
    }
    return 0;
}

// body keeps its six fixed bytes (encoding, language, stamp format, content type), which
// ParseSyltSyllables reads again.
struct SyltFrame {
    std::string body;
    int contentType = 0;
};

// The frames of an ID3v2 tag; false when the tag is damaged.
bool SyltFrames(std::string_view file, std::vector<SyltFrame>& frames, std::size_t& tagEnd) {
    if (file.size() < 10 || file.substr(0, 3) != "ID3") return false;
    int major = uint8_t(file[3]);
    uint8_t flags = uint8_t(file[5]);
    if (major < 2 || major > 4) return false;
    // The stored size leaves out the ten-byte header, hence the + 10 for tagEnd, from where the
    // search for audio frames begins.
    uint32_t size = SyncSafe(file, 6);
    if (size > file.size() - 10) return false;   // a tag past the file
    tagEnd = 10 + size;
    std::string tag(file.substr(10, size));
    // Up to version 2.3 unsynchronisation covers the whole tag, so it is undone before sizes are
    // read. In 2.4 it is undone frame by frame below.
    if ((flags & 0x80) && major < 4) tag = Unsync(tag);
    std::size_t pos = 0;
    if ((flags & 0x40) && major >= 3) {
        if (tag.size() < 4) return false;
        // The version 2.3 size leaves out its own four bytes; the 2.4 size includes them.
        uint32_t ext = major == 3 ? Be32(tag, 0) + 4 : SyncSafe(tag, 0);
        if (ext > tag.size()) return false;
        pos = ext;
    }
    // Version 2.2 frame headers have a 3-byte id, a 3-byte size and no flags. Later versions have
    // 4 bytes of each and 2 flag bytes.
    const std::size_t headLen = major == 2 ? 6 : 10;
    while (pos + headLen <= tag.size()) {
        std::string_view id = std::string_view(tag).substr(pos, major == 2 ? 3 : 4);
        if (id[0] == 0) break;   // padding
        uint32_t fsize;
        uint8_t f2 = 0;
        if (major == 2) fsize = (uint32_t(uint8_t(tag[pos + 3])) << 16) | (uint32_t(uint8_t(tag[pos + 4])) << 8) | uint8_t(tag[pos + 5]);
        else if (major == 3) fsize = Be32(tag, pos + 4);
        else fsize = SyncSafe(tag, pos + 4);
        if (major >= 3) f2 = uint8_t(tag[pos + 9]);
        pos += headLen;
        if (fsize > tag.size() - pos) return false;   // a frame past the tag
        std::string body = tag.substr(pos, fsize);
        // Advanced before the tests below, so that each continue goes on with the next frame.
        pos += fsize;
        if (id != (major == 2 ? "SLT" : "SYLT")) continue;
        // The same properties sit on different flag bits in 2.3 and 2.4. Such bodies cannot be
        // read as they stand and are skipped.
        bool compressed = major == 3 ? (f2 & 0x80) : major == 4 ? (f2 & 0x08) : false;
        bool encrypted = major == 3 ? (f2 & 0x40) : major == 4 ? (f2 & 0x04) : false;
        if (compressed || encrypted) continue;
        if (major == 4) {
            if (f2 & 0x01) {   // data-length indicator
                if (body.size() < 4) continue;
                // The four length bytes stand in front of the text data and must go first, or the
                // offsets of the fixed fields would be wrong.
                body.erase(0, 4);
            }
            if ((f2 & 0x02) || (flags & 0x80)) body = Unsync(body);
        }
        // Six bytes are the fixed fields; this makes body[5] here and b[4] in ParseSyltSyllables
        // valid.
        if (body.size() < 6) continue;
        SyltFrame fr;
        fr.contentType = uint8_t(body[5]);
        fr.body = std::move(body);
        frames.push_back(std::move(fr));
    }
    return true;
}

// A line feed anywhere but first moves to the front of the next syllable, as
// the program's own taps store it; CR LF and CR become LF.
void NormaliseSyllables(SyncSyllables& s) {
    // Remembers a line start owed to the next syllable: "Hel\n" followed by "lo" becomes "Hel" and
    // "\nlo". The line feed has to end up at index 0 because the lyric engine advances by its
    // index plus 1.
    bool carry = false;
    for (std::size_t i = 1; i < s.text.size(); ++i) {
        std::string t = s.text[i];
        std::string n;
        for (std::size_t k = 0; k < t.size(); ++k) {
            if (t[k] == '\r') {
                if (k + 1 < t.size() && t[k + 1] == '\n') ++k;
                n.push_back('\n');
            } else {
                n.push_back(t[k]);
            }
        }
        bool lead = !n.empty() && n[0] == '\n';
        std::string rest;
        bool inner = false;
        for (std::size_t k = lead ? 1 : 0; k < n.size(); ++k) {
            if (n[k] == '\n') inner = true;
            else rest.push_back(n[k]);
        }
        // Such a syllable is emptied but keeps its slot and time. carry is left as it was, so an
        // owed line start reaches the syllable after it.
        if (n.find("Syncro by Zavora 7") != std::string::npos) {
            s.text[i].clear();
            continue;
        }
        bool startsLine = lead || carry;
        if (rest.empty() && (lead || inner)) {
            // A lone line feed: its line start goes to the next syllable.
            s.text[i].clear();
            carry = true;
            continue;
        }
        // Several line feeds in one syllable do not add up: at most one goes in front here and one
        // is carried on.
        s.text[i] = (startsLine ? "\n" : "") + rest;
        carry = inner;
    }
}

}  // namespace

bool ParseSyltSyllables(std::string_view file, SyncSyllables& out) {
    std::vector<SyltFrame> frames;
    std::size_t tagEnd = 0;
    if (!SyltFrames(file, frames, tagEnd) || frames.empty()) return false;
    // Content type 1 marks lyrics. Without such a frame the first one found is used.
    const SyltFrame* pick = &frames[0];
    for (const auto& f : frames)
        if (f.contentType == 1) {
            pick = &f;
            break;
        }
    std::string_view b = pick->body;
    int enc = uint8_t(b[0]);
    if (enc > 3) return false;
    int stampFormat = uint8_t(b[4]);
    // Stamp format 1 counts MPEG frames, so the length of one frame is needed to get milliseconds.
    // If no frame is found, the times come out as 0.
    double frameMs = stampFormat == 1 ? FirstFrameMs(file, tagEnd) : 0;
    std::size_t pos = 6;
    bool bigEndian = false;
    std::string desc;
    // The content descriptor is not used, but it has to be read to find the first syllable, and
    // its byte order mark sets the default order for the syllables.
    if (!ReadTerminated(b, pos, enc, bigEndian, desc)) return false;
    out.text.assign(1, std::string());
    out.time.assign(1, 0);
    while (pos < b.size() && out.text.size() <= kMaxSyllables) {
        std::string text;
        // A fresh copy for each syllable, so a byte order mark in one does not change how the next
        // is read.
        bool be = bigEndian;
        // A cut-off list ends here, and the syllables read so far are kept.
        if (!ReadTerminated(b, pos, enc, be, text)) break;
        if (pos + 4 > b.size()) break;
        uint32_t stamp = Be32(b, pos);
        pos += 4;
        // With frames of 26.12 ms, stamp 100 gives 2612.
        int64_t ms = stampFormat == 1 ? static_cast<int64_t>(stamp * frameMs + 0.5) : stamp;
        out.text.push_back(text);
        out.time.push_back(static_cast<int32_t>(std::clamp<int64_t>(ms, INT32_MIN, INT32_MAX)));
    }
    if (out.text.size() < 2) return false;
    NormaliseSyllables(out);
    return true;
}

// --------------------------------------------------------------- Lyrics3

bool ParseLyrics3Syllables(std::string_view file, SyncSyllables& out) {
    std::size_t end = file.size();
    // An ID3v1 tag takes the last 128 bytes of a file, and the Lyrics3 block then ends right
    // before it.
    if (end >= 128 && file.substr(end - 128, 3) == "TAG") end -= 128;
    if (end < 15 || file.substr(end - 9, 9) != "LYRICS200") return false;
    std::size_t size = 0;
    // The block ends with six size digits and the nine-byte end mark, 15 bytes together. The size
    // counts from LYRICSBEGIN up to these digits, so it is at least 11.
    for (std::size_t i = end - 15; i < end - 9; ++i) {
        if (file[i] < '0' || file[i] > '9') return false;
        size = size * 10 + static_cast<std::size_t>(file[i] - '0');
    }
    if (size + 15 > end || size < 11) return false;
    std::string_view block = file.substr(end - 15 - size, size);
    if (block.substr(0, 11) != "LYRICSBEGIN") return false;
    std::size_t pos = 11;
    std::string_view lyr;
    // A field is a 3-letter id, 5 length digits and its content. A bad length makes the whole tag
    // invalid; without a LYR field lyr stays empty and no line results.
    while (pos + 8 <= block.size()) {
        std::string_view id = block.substr(pos, 3);
        std::size_t len = 0;
        for (std::size_t i = pos + 3; i < pos + 8; ++i) {
            if (block[i] < '0' || block[i] > '9') return false;
            len = len * 10 + static_cast<std::size_t>(block[i] - '0');
        }
        pos += 8;
        if (len > block.size() - pos) return false;
        if (id == "LYR") lyr = block.substr(pos, len);
        pos += len;
    }
    struct Stamped {
        int32_t time;
        std::string text;
    };
    std::vector<Stamped> lines;
    std::size_t b = 0;
    while (b <= lyr.size()) {
        std::size_t e = lyr.find('\n', b);
        std::string_view line = lyr.substr(b, e == std::string_view::npos ? std::string_view::npos : e - b);
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
        std::vector<int32_t> stamps;
        // A line may carry several stamps, as a repeated chorus does: "[00:10][01:30]La" gives two
        // entries with the same text. Reading stops at the first bracket that is no time, and a
        // line without stamps is dropped.
        while (line.size() >= 7 && line[0] == '[') {
            auto close = line.find(']');
            if (close == std::string_view::npos) break;
            std::string_view st = line.substr(1, close - 1);
            int mm = 0, ss = 0, cc = 0;
            auto colon = st.find(':');
            if (colon == std::string_view::npos) break;
            auto dot = st.find('.');
            auto digits = [](std::string_view d, int& v) {
                // At most four digits per part keep the sum inside 32 bits, as even 9999 minutes
                // are 599,940,000 ms.
                if (d.empty() || d.size() > 4) return false;
                v = 0;
                for (char c : d) {
                    if (c < '0' || c > '9') return false;
                    v = v * 10 + (c - '0');
                }
                return true;
            };
            std::string_view secs = st.substr(colon + 1, dot == std::string_view::npos ? std::string_view::npos : dot - colon - 1);
            if (!digits(st.substr(0, colon), mm) || !digits(secs, ss)) break;
            int centis = 0;
            if (dot != std::string_view::npos) {
                if (!digits(st.substr(dot + 1), cc)) break;
                // A single decimal digit means tenths: ".5" is 50 hundredths.
                centis = st.size() - dot - 1 == 1 ? cc * 10 : cc;
            }
            // "01:02.50" gives 60,000 + 2,000 + 500 = 62,500 ms.
            stamps.push_back(mm * 60000 + ss * 1000 + centis * 10);
            line.remove_prefix(close + 1);
        }
        for (int32_t t : stamps) lines.push_back({t, FromAnsi(line)});
        if (e == std::string_view::npos) break;
        b = e + 1;
    }
    if (lines.empty()) return false;
    // Lines with several stamps are out of time order until sorted. A stable sort keeps lines of
    // equal time in file order.
    std::stable_sort(lines.begin(), lines.end(), [](const Stamped& x, const Stamped& y) { return x.time < y.time; });
    out.text.assign(1, std::string());
    out.time.assign(1, 0);
    for (const auto& l : lines) {
        if (out.text.size() > kMaxSyllables) break;
        // Lyrics3 times whole lines, so each line becomes one syllable that starts a new line.
        out.text.push_back("\n" + l.text);
        out.time.push_back(l.time);
    }
    return true;
}

// ------------------------------------------------------------ loaders

void InstallAudioSyllables(App& app, const SyncSyllables& syl) {
    LyricState& l = app.song.lyric;
    for (auto& t : l.SyncText) t.clear();
    std::fill(l.SyncTime.begin(), l.SyncTime.end(), 0);
    // Entry 0 of the input is not copied. An empty input gives -1 here, which the count below
    // turns into 0.
    int n = std::min<int>(static_cast<int>(syl.text.size()) - 1, kMaxSyllables);
    for (int i = 1; i <= n; ++i) {
        l.SyncText[i] = syl.text[i];
        l.SyncTime[i] = i < static_cast<int>(syl.time.size()) ? syl.time[i] : 0;
    }
    l.SyncCount = std::max(n, 0);
    // Needs SyncText, SyncTime and SyncCount already set. The offset shifts the melody marks but
    // not the syllable times.
    RebuildAudioLines(app.song, app.core.opt.OFFSETKAR);
    l.SyncLoaded = -1;
}

void ParseSyncLyrics(App& app, const std::string& path) {
    // The program's own block wins over an ID3v2 tag. If neither yields syllables, the song's
    // lyrics stay as they were.
    if (ReadSyncBlock(app, path)) return;
    SyncSyllables syl;
    std::string bytes = ReadAll(path);
    if (!bytes.empty() && ParseSyltSyllables(bytes, syl)) InstallAudioSyllables(app, syl);
}

void LoadMp3LyricsTag(App& app, const std::string& path) {
    SyncSyllables syl;
    std::string bytes = ReadAll(path);
    // A file without a usable Lyrics3 tag leaves lyrics loaded earlier in place.
    if (!bytes.empty() && ParseLyrics3Syllables(bytes, syl)) InstallAudioSyllables(app, syl);
}

void ParseTimedLyricLines(App& app) {
    LyricState& l = app.song.lyric;
    l.TimedLyricText.clear();
    l.TimedLyricStart.clear();
    l.TimedLyricEnd.clear();
}

namespace {

std::filesystem::path StoreSide(const std::filesystem::path& programFolder, const std::string& audioPath,
                                const std::string& ext) {
    // Has to give the same path as StorePath, or detection would look for other side files than
    // the loader opens.
    return programFolder / "STORE" / (std::filesystem::path(audioPath).filename().string() + ext);
}

// The bytes [from, from + n) of an open stream; fewer at its end.
std::string ReadRange(std::ifstream& in, std::uint64_t from, std::uint64_t n) {
    std::string out(static_cast<std::size_t>(n), '\0');
    // An earlier read that met the end of the file leaves error bits set, and the read below would
    // then fail.
    in.clear();
    in.seekg(static_cast<std::streamoff>(from));
    in.read(out.data(), static_cast<std::streamsize>(n));
    out.resize(static_cast<std::size_t>(std::max<std::streamsize>(in.gcount(), 0)));
    return out;
}

// The own block found in a piece of the file as BlockContent finds it in the
// whole file: the first opening mark, a closing mark after it, and between
// them 1 to 32,000 bytes (the last byte before the closing mark excluded).
bool BlockInBytes(std::string_view b, std::string_view open, std::string_view close) {
    const std::size_t p = b.find(open);
    if (p == std::string_view::npos) return false;
    const std::size_t c = p + open.size();
    const std::size_t q = b.find(close, c + 1);
    if (q == std::string_view::npos) return false;
    // The same length as in BlockContent, here from 0-based offsets: c = 10 and q = 14 give 3. q
    // is at least c + 1, so the subtraction cannot wrap.
    const std::size_t d = q - c - 1;
    return d >= 1 && d <= 32000;
}

// Looks at the end of the file and its ID3v2 tag instead of reading it whole. The order of the
// checks matches the whole-file scan, so a file with several kinds of lyrics is reported alike.
uint8_t DetectTagAndTail(const std::string& path) {
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec) return 0;
    std::ifstream in(path, std::ios::binary);
    if (!in) return 0;
    // The tail: where the program's writer puts its blocks and where
    // Lyrics3 ends the file.
    const std::uint64_t tailFrom = size > kLyricsTailBytes ? size - kLyricsTailBytes : 0;
    const std::string tail = ReadRange(in, tailFrom, size - tailFrom);
    // The whole-file search looks at files up to the search limit only.
    if (size <= kMaxSearchedFileBytes && BlockInBytes(tail, "<ZV5SYNCT>", "/<ZV5SYNCT>")) return 4;
    // Tags are read from files up to the tag reader's limit only.
    if (size > kMaxTagFileBytes) return 0;
    // The ID3v2 tag: its ten-byte header gives the size of the rest.
    std::string head;
    if (size >= 10) {
        head = tailFrom == 0 ? tail.substr(0, 10) : ReadRange(in, 0, 10);
        if (head.size() == 10 && head.compare(0, 3, "ID3") == 0) {
            const auto b = [&](int i) { return static_cast<std::uint64_t>(static_cast<unsigned char>(head[i]) & 0x7F); };
            std::uint64_t tag = 10 + (b(6) << 21 | b(7) << 14 | b(8) << 7 | b(9));
            if (head[5] & 0x10) tag += 10;  // footer
            tag = std::min<std::uint64_t>(tag, size);
            head = tailFrom == 0 ? tail.substr(0, static_cast<std::size_t>(tag)) : ReadRange(in, 0, tag);
        }
    }
    SyncSyllables syl;
    // No audio follows the tag in head, so frame-based stamps all become 0 here; only the texts
    // are looked at.
    if (!head.empty() && ParseSyltSyllables(head, syl)) {
        for (std::size_t i = 1; i < syl.text.size(); ++i)
            if (!syl.text[i].empty()) return 1;
    }
    // The Lyrics3 parser measures back from the end of its input, so the tail serves as well as
    // the whole file.
    if (!tail.empty() && ParseLyrics3Syllables(tail, syl)) return 2;
    return 0;
}

}  // namespace

uint8_t DetectAudioLyricsKind(App& app, const std::string& path) {
    return DetectAudioLyricsKind(app.core.paths.ProgramFolder, path, LyricsScan::WholeFile);
}

// Returns 0 for no lyrics, 1 for ID3v2 synchronised lyrics, 2 for Lyrics3, 3 for a .ztl side file
// and 4 for the program's own block, in the audio file or its .ztx side file.
uint8_t DetectAudioLyricsKind(const std::filesystem::path& programFolder, const std::string& path, LyricsScan scan) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return 0;
    // Checked before the audio file is opened: a .ztl side file outranks lyrics inside it.
    if (std::filesystem::exists(StoreSide(programFolder, path, ".ztl"), ec)) return 3;
    std::string content;
    if (scan == LyricsScan::TagAndTail) {
        if (const uint8_t k = DetectTagAndTail(path)) return k;
    } else {
        if (BlockContent(path, "<ZV5SYNCT>", "/<ZV5SYNCT>", content)) return 4;
        std::string bytes = ReadAll(path);
        SyncSyllables syl;
        if (!bytes.empty() && ParseSyltSyllables(bytes, syl)) {
            // A tag whose syllables are all empty does not count, and the search goes on to
            // Lyrics3.
            for (std::size_t i = 1; i < syl.text.size(); ++i)
                if (!syl.text[i].empty()) return 1;
        }
        if (!bytes.empty() && ParseLyrics3Syllables(bytes, syl)) return 2;
    }
    // The .ztx file comes last, so it decides only when the audio file itself has no lyrics.
    const std::string ztx = StoreSide(programFolder, path, ".ztx").string();
    if (std::filesystem::is_regular_file(ztx, ec) && BlockContent(ztx, "<ZV5SYNCT>", "/<ZV5SYNCT>", content)) return 4;
    return 0;
}

}  // namespace zv
