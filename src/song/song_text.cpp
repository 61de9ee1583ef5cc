/*
 * Turns the raw bytes of a song's text events into UTF-8 for display and back again, and takes
 * syllables and chord names apart. Decoding leaves ASCII and UTF-8 bytes unconverted, sends
 * Windows-1252 through the platform codec and other code pages through iconv, and ends on each
 * route in the same control-character filter. Encoding produces only UTF-8 or Windows-1252. The
 * syllable and chord functions work on undecoded bytes, so their results are still in the song's
 * encoding.
 */
#include "song/song_text.h"

#include "platform/text_codec.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>

namespace zv {

const char* CodePageForCharset(int cs) {
    switch (cs) {
    case 161: return "CP1253";
    case 162: return "CP1254";
    case 177: return "CP1255";
    case 178: return "CP1256";
    case 186: return "CP1257";
    case 204: return "CP1251";
    case 238: return "CP1250";
    case 222: return "CP874";
    case 128: return "CP932";
    case 129: return "CP949";
    case 134: return "CP936";
    case 136: return "CP950";
    default: return "CP1252";
    }
}

namespace {

std::string DropControls(std::string s) {
    std::string out;
    out.reserve(s.size());
    for (char c : s) {
        // Bytes of 128 and above must compare as positive numbers; as a signed char they would be
        // below 32 and every accented letter would be dropped.
        unsigned char u = static_cast<unsigned char>(c);
        if (u < 32 && u != '\r' && u != '\n' && u != '\t') continue;
        if (u == 127) continue;
        out.push_back(c);
    }
    return out;
}

std::string IconvToUtf8(std::string_view raw, const char* codePage) {
    iconv_t cd = iconv_open("UTF-8", codePage);
    // A code page iconv does not offer is read as Windows-1252 instead, so the text still appears.
    if (cd == reinterpret_cast<iconv_t>(-1)) return platform::Cp1252ToUtf8(raw);
    std::string out;
    std::string in(raw);
    char* inp = in.data();
    size_t inLeft = in.size();
    char buf[256];
    while (inLeft > 0) {
        char* outp = buf;
        size_t outLeft = sizeof buf;
        size_t r = iconv(cd, &inp, &inLeft, &outp, &outLeft);
        out.append(buf, sizeof buf - outLeft);
        if (r == static_cast<size_t>(-1)) {
            // The 256-byte buffer is full: iconv has already advanced inp and inLeft, so the next
            // round goes on from there.
            if (errno == E2BIG) continue;
            // A byte the code page does not map (or a cut multibyte character):
            // shown as "?" so the rest of the text still reads.
            out.push_back('?');
            // Skipping exactly one byte after each error guarantees that the loop ends.
            ++inp;
            --inLeft;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
    iconv_close(cd);
    return out;
}

}  // namespace

std::string DecodeEventText(std::string_view raw, bool utf8, const char* codePage) {
    if (platform::IsAscii(raw)) return DropControls(std::string(raw));
    if (utf8) return DropControls(std::string(raw));
    // A null code page counts as Windows-1252.
    if (!codePage || std::strcmp(codePage, "CP1252") == 0) return DropControls(platform::Cp1252ToUtf8(raw));
    return DropControls(IconvToUtf8(raw, codePage));
}

std::string EncodeEventText(std::string_view utf8Text, bool songIsUtf8, int* missing) {
    if (missing) *missing = 0;
    if (songIsUtf8) return std::string(utf8Text);
    std::string out = platform::Utf8ToCp1252(utf8Text);
    if (missing) {
        // Characters that became "?" are those the input did not have as "?".
        int qIn = 0, qOut = 0;
        for (char c : utf8Text) qIn += c == '?';
        for (char c : out) qOut += c == '?';
        *missing = qOut - qIn;
    }
    return out;
}

// For example "/Hel/lo" gives startsLine, endsLine and the text "Hello", while a text of marks
// alone gives only startsLine and an empty text.
SyllableMarks ClassifySyllable(std::string_view raw) {
    SyllableMarks m;
    std::size_t i = 0;
    while (i < raw.size() && IsLineMark(static_cast<unsigned char>(raw[i]))) {
        m.startsLine = true;
        ++i;
    }
    m.text.reserve(raw.size() - i);
    for (; i < raw.size(); ++i) {
        if (IsLineMark(static_cast<unsigned char>(raw[i]))) m.endsLine = true;
        else m.text.push_back(raw[i]);
    }
    return m;
}

std::string ChordNameBytes(std::string_view raw) {
    std::string s;
    for (char c : raw)
        if (c != '\r' && c != '\n' && c != '\0') s.push_back(c);
    auto b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return {};
    auto e = s.find_last_not_of(" \t");
    s = s.substr(b, e - b + 1);
    // Blanks are trimmed before this test and again after the "%", so " % Am " becomes "Am" and
    // "%" alone becomes empty.
    if (!s.empty() && s[0] == '%') {
        s.erase(0, 1);
        auto b2 = s.find_first_not_of(" \t");
        s = b2 == std::string::npos ? std::string() : s.substr(b2);
    }
    return s;
}

std::size_t Utf8Length(std::string_view s) {
    std::size_t n = 0;
    for (char c : s)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
    return n;
}

std::string Utf8Prefix(std::string_view s, std::size_t n) {
    std::size_t i = 0, count = 0;
    while (i < s.size()) {
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
            // Stopping only at the next character's first byte keeps the nth character's
            // continuation bytes: two-byte "é" followed by "a" with n = 1 returns both bytes of
            // "é".
            if (count == n) break;
            ++count;
        }
        ++i;
    }
    return std::string(s.substr(0, i));
}

}  // namespace zv
