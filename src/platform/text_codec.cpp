/*
 * Converts text between Windows-1252 and UTF-8 and picks the encoding for line file text. The
 * conversions work one character at a time through a shared byte table and a strict UTF-8 decoder,
 * which also serves as the validity test. Reading guesses the encoding from the bytes alone, so
 * writing checks how its own output would be read back before settling on Windows-1252.
 */
#include "platform/text_codec.h"

#include <array>
#include <cstdint>

namespace zv::platform {
namespace {

// Code points of bytes 0x80..0x9F; the undefined ones keep their own value.
constexpr std::array<char32_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char32_t ByteToCodePoint(unsigned char b) {
    if (b >= 0x80 && b <= 0x9F) return kHigh[b - 0x80];
    return b;
}

// -1 when the code point has no Windows-1252 byte.
int CodePointToByte(char32_t cp) {
    // Code points 0x80..0x9F must go through the table: 0x81 is found there and maps to itself,
    // but 0x80 is not, because that byte means 0x20AC, so it yields -1.
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<int>(cp);
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] == cp) return 0x80 + i;
    return -1;
}

// Decodes one UTF-8 sequence at s[i]; returns its length, 0 when invalid.
size_t DecodeOne(std::string_view s, size_t i, char32_t& cp) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) {
        cp = b0;
        return 1;
    }
    size_t len = 0;
    char32_t min = 0;
    if ((b0 & 0xE0) == 0xC0) { len = 2; cp = b0 & 0x1F; min = 0x80; }
    else if ((b0 & 0xF0) == 0xE0) { len = 3; cp = b0 & 0x0F; min = 0x800; }
    else if ((b0 & 0xF8) == 0xF0) { len = 4; cp = b0 & 0x07; min = 0x10000; }
    else return 0;
    if (i + len > s.size()) return 0;
    for (size_t k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (b & 0x3F);
    }
    // The minimum rejects overlong forms: C0 80 decodes to 0, below 0x80. Surrogates and values
    // above 0x10FFFF are refused too.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return len;
}

}  // namespace

void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        // For example, 0x20AC becomes E2 82 AC.
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

std::string Cp1252ToUtf8(std::string_view cp1252) {
    std::string out;
    out.reserve(cp1252.size() + cp1252.size() / 4);
    for (char c : cp1252) AppendUtf8(out, ByteToCodePoint(static_cast<unsigned char>(c)));
    return out;
}

std::string Utf8ToCp1252(std::string_view utf8, bool* lossless) {
    std::string out;
    out.reserve(utf8.size());
    bool ok = true;
    for (size_t i = 0; i < utf8.size();) {
        char32_t cp = 0;
        const size_t n = DecodeOne(utf8, i, cp);
        // A kept byte leaves the lossless flag alone; only a valid code point with no Windows-1252
        // byte clears it.
        if (n == 0) {  // not UTF-8: keep the byte as it is
            out += utf8[i];
            ++i;
            continue;
        }
        const int b = CodePointToByte(cp);
        if (b < 0) {
            out += '?';
            ok = false;
        } else {
            out += static_cast<char>(b);
        }
        i += n;
    }
    if (lossless) *lossless = ok;
    return out;
}

bool FitsCp1252(std::string_view utf8) {
    bool ok = true;
    (void)Utf8ToCp1252(utf8, &ok);
    return ok;
}

bool IsValidUtf8(std::string_view bytes) {
    for (size_t i = 0; i < bytes.size();) {
        char32_t cp = 0;
        const size_t n = DecodeOne(bytes, i, cp);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

bool IsAscii(std::string_view bytes) {
    for (char c : bytes)
        if (static_cast<unsigned char>(c) > 127) return false;
    return true;
}

std::string DecodeLineFileText(std::string_view bytes) {
    if (IsAscii(bytes)) return std::string(bytes);
    // UTF-8 has to be tried before Windows-1252, since the latter accepts every byte sequence and
    // would never fail.
    if (IsValidUtf8(bytes)) return std::string(bytes);
    return Cp1252ToUtf8(bytes);
}

std::string EncodeLineFileText(std::string_view utf8) {
    bool ok = true;
    std::string cp = Utf8ToCp1252(utf8, &ok);
    // One character outside Windows-1252 sends the whole text out as UTF-8, so no '?' reaches the
    // result.
    if (!ok) return std::string(utf8);
    // Windows-1252 bytes that happen to be valid UTF-8 would read back as
    // UTF-8 ("Ã©" in 1252 is "é" in UTF-8): such a text goes out in UTF-8,
    // which reads back as itself.
    if (!IsAscii(cp) && IsValidUtf8(cp) && IsValidUtf8(utf8)) return std::string(utf8);
    // "é" alone gets here as the byte E9, a three-byte lead with nothing after it, so
    // DecodeLineFileText falls back to Windows-1252 and restores it.
    return cp;
}

}  // namespace zv::platform
