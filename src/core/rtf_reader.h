#pragma once
// A small RTF reader: turns a rich-text file into paragraphs of styled runs,
// from which the reading desk builds its document. It covers what lyric and
// lead sheets use (alignment, bold, italic, underline, sizes, fonts, colours,
// Windows-1252 and Unicode escapes, field results) and skips destinations it
// does not show (pictures, objects, document info, style sheets, headers).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zv {

enum class RtfAlign { Left, Center, Right, Justify };

struct RtfRun {
    std::string text;        // UTF-8
    bool bold = false, italic = false, underline = false;
    int fontHalfPoints = 0;  // 0: the desk's size
    int font = -1;           // index into fonts, -1: the desk's font
    int64_t color = -1;      // 0xRRGGBB, -1: the desk's default
    int64_t background = -1; // 0xRRGGBB, -1: none
    bool operator==(const RtfRun&) const = default;
};

struct RtfParagraph {
    RtfAlign align = RtfAlign::Left;
    std::vector<RtfRun> runs;
};

struct RtfDocument {
    std::vector<RtfParagraph> paragraphs;
    std::vector<std::string> fonts;  // by \fN number (empty names for gaps)
    // Plain text of the whole document, paragraphs joined by "\n".
    std::string PlainText() const;
};

// Nothing when the bytes do not start with "{\rtf" (after blanks or a BOM).
// Damaged input (unbalanced braces, huge words or numbers, deep nesting) is
// read as far as it makes sense, never past its end.
std::optional<RtfDocument> ReadRtf(std::string_view bytes);

}  // namespace zv
