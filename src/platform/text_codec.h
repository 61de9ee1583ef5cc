#pragma once
// The one converter between Windows-1252 and UTF-8.
//
// Text is UTF-8 in memory. Inherited line files and fixed-length binary
// records are Windows-1252 on disk; a line file holding a value that does not
// fit Windows-1252 is written in UTF-8 instead, and readers tell the two apart
// with DecodeLineFileText().

#include <string>
#include <string_view>

namespace zv::platform {

// Each byte is one Windows-1252 character. The five bytes the code page leaves
// undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the C1 controls of the same
// value, as Windows does, so every byte string survives a round trip.
std::string Cp1252ToUtf8(std::string_view cp1252);

// Characters that Windows-1252 lacks become '?'; *lossless (when given) tells
// whether that happened. Invalid UTF-8 bytes are taken as Windows-1252 bytes.
std::string Utf8ToCp1252(std::string_view utf8, bool* lossless = nullptr);

// True when the text fits Windows-1252 without loss.
bool FitsCp1252(std::string_view utf8);

// Appends one code point as UTF-8.
void AppendUtf8(std::string& out, char32_t cp);

bool IsValidUtf8(std::string_view bytes);
bool IsAscii(std::string_view bytes);

// A line file's bytes as UTF-8: bytes that are valid UTF-8 and contain a byte
// above 127 read as UTF-8, anything else as Windows-1252.
std::string DecodeLineFileText(std::string_view bytes);

// Bytes to write for a line file: Windows-1252 when every character fits
// and those bytes do not also read as UTF-8, else UTF-8 unchanged; either
// way DecodeLineFileText gives the text back.
std::string EncodeLineFileText(std::string_view utf8);

}  // namespace zv::platform
