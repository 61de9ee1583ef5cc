#pragma once
// Event texts: the raw bytes of a file's text events shown as UTF-8, and the
// one classification of a lyric syllable's line marks that the loader, the
// lyric engine and the detectors share.

#include <string>
#include <string_view>

namespace zv {

// The iconv name of the code page a Windows font character set selects
// (0 and 1 and anything unknown: Windows-1252).
const char* CodePageForCharset(int fontCharset);

// Display text of an event text: UTF-8 kept when `utf8`, else converted from
// `codePage`. Control characters other than CR, LF and TAB are left out.
std::string DecodeEventText(std::string_view raw, bool utf8, const char* codePage);

// Bytes of a text made into an event: UTF-8 in a UTF-8 song, else
// Windows-1252 with "?" for each missing character (counted in *missing).
std::string EncodeEventText(std::string_view utf8Text, bool songIsUtf8, int* missing = nullptr);

inline bool IsLineMark(unsigned char c) { return c == '\r' || c == '\n' || c == '/' || c == '\\'; }

// Line marks of a syllable: marks at its start start a line; a mark after its
// first other character ends the line after it. `text` is the raw bytes with
// every mark left out.
struct SyllableMarks {
    bool startsLine = false;
    bool endsLine = false;
    std::string text;
};
SyllableMarks ClassifySyllable(std::string_view raw);

// Texts beginning "@" are karaoke headers, "%" chords; neither is a syllable.
inline bool IsSyllableText(std::string_view raw) {
    return raw.empty() || (raw[0] != '@' && raw[0] != '%');
}

// A chord name from its raw event text: CR, LF and NUL removed, trimmed, one
// leading "%" dropped.
std::string ChordNameBytes(std::string_view raw);

// Counts UTF-8 characters (any byte that does not continue a sequence).
std::size_t Utf8Length(std::string_view s);
// The first n characters of a UTF-8 text.
std::string Utf8Prefix(std::string_view s, std::size_t n);

}  // namespace zv
