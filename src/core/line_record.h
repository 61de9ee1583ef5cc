#pragma once
// The record style of the program's line files (options, lock states,
// device map, database view options, quick lists, backtrack lists, ...):
// items separated by commas, texts in double quotes, numbers bare, Booleans
// as #TRUE# or #FALSE#, each record ended by CR LF.
//
// A double quote inside a text is written doubled (""), the one escape the
// style has; files written without it read the same. A text cannot span
// lines: a CR or LF inside a text is written as a blank.
//
// Everything here works on UTF-8 text in memory. ReadLineFile/WriteLineFile
// carry it to and from disk: Windows-1252 unless a value does not fit it,
// then UTF-8 (the reader tells the two apart), or always UTF-8 on request.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zv {

struct RecordItem {
    enum class Kind { Text, Number, Bool };
    Kind kind = Kind::Text;
    std::string text;  // a Text's content, or a Number's characters as written
    bool flag = false; // a Bool's value

    // The item as a whole number: a Number (a fraction rounds half to even)
    // or a Bool (-1 true, 0 false); nothing for a Text or a value outside
    // 64 bits.
    std::optional<std::int64_t> AsInt() const;
    std::optional<double> AsDouble() const;
    // A Bool, or a Number (non-zero is true).
    std::optional<bool> AsBool() const;
    // A Text as it is; a Number or Bool as written.
    std::string AsText() const;
};

// Builds records. Numbers are written in their shortest exact decimal form,
// independent of the locale ("0.6", "-30", "3000").
class RecordWriter {
public:
    RecordWriter& Text(std::string_view text);
    RecordWriter& Int(std::int64_t value);
    RecordWriter& Double(double value);
    RecordWriter& Bool(bool value);
    // Ends the current record with CR LF.
    RecordWriter& EndRecord();

    const std::string& Str() const { return out_; }

private:
    void Separator();
    std::string out_;
    bool atRecordStart_ = true;
};

// Shortest decimal form of a double that reads back to the same value.
std::string FormatNumber(double value);

// The file cut into lines at CR LF, LF or CR. A final line end does not
// start another (empty) line.
std::vector<std::string_view> SplitLines(std::string_view text);

// One line's items, or nothing when the line is not a well-formed record
// (an unterminated text, text after a closing quote, an empty item, or a
// bare item that is neither a number nor #TRUE#/#FALSE#). Blanks around
// items are ignored. An empty line has no items.
std::optional<std::vector<RecordItem>> ParseRecord(std::string_view line);

// Reads items one after another across lines, the way the line files are
// read back: each Next*() takes the next item, whatever line it is on, and
// answers nothing when the file has no more items or the item has the wrong
// kind. A line that is not a well-formed record ends the reading
// (Failed() then tells).
class RecordReader {
public:
    explicit RecordReader(std::string_view utf8Text);

    std::optional<RecordItem> Next();
    std::optional<std::string> NextText();
    std::optional<std::int64_t> NextInt();
    std::optional<double> NextDouble();
    std::optional<bool> NextBool();

    bool AtEnd();                       // no item left
    bool Failed() const { return failed_; }
    // The items left on the current line (0 at a line boundary).
    std::size_t ItemsLeftOnLine() const { return items_.size() - pos_; }

private:
    bool Fill();
    std::vector<std::string_view> lines_;
    std::size_t line_ = 0;
    std::vector<RecordItem> items_;
    std::size_t pos_ = 0;
    bool failed_ = false;
};

enum class LineFileEncoding {
    Cp1252UnlessItDoesNotFit,  // the inherited line files
    Utf8,                      // zvopt.ini
};

// The file's text as UTF-8 (Windows-1252 or UTF-8 on disk, detected), or
// nothing when it cannot be read. Files larger than maxBytes are refused.
std::optional<std::string> ReadLineFile(const std::filesystem::path& path,
                                        std::uintmax_t maxBytes = 64u << 20);

// Writes the text atomically (a failed write leaves the old file intact).
// False, with a reason in *error, on failure.
bool WriteLineFile(const std::filesystem::path& path, std::string_view utf8Text,
                   LineFileEncoding encoding, std::string* error = nullptr);

}  // namespace zv
