#pragma once
// The ".f10list" line format shared by the quick list and the backtrack
// lists: one record per song, six items separated by commas, ended by CR LF:
//   ID (bare), "Info", #TRUE#/#FALSE#, "Title", "File", "Typ"
// The format has no escape for a double quote. The writer removes them from
// the title and the Info and writes the file path as it is (a double quote is
// legal in a Linux file name), so the reader anchors a record at both ends:
// ID, Info, Karaoke and Title from the left, the type (the last quoted item)
// from the right, and the file path is everything between.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zv {

struct F10Record {
    std::int32_t ID = 0;
    std::string Info;
    bool Karaoke = false;
    std::string Title;
    std::string File;
    std::string Type;  // exactly three characters once read or written
    bool operator==(const F10Record&) const = default;
};

// The quick list reads at most its 2,031 slots, the backtrack list 2,001.
inline constexpr std::size_t kQuickListFileLimit = 2031;
inline constexpr std::size_t kBacktrackFileLimit = 2001;
// The file chooser's filter, as both list windows show it.
inline constexpr const char* kF10ListFilter = "Zavora F10 List  (*.f10list)|*.f10list";

// Cuts or pads (with blanks) a type text to three characters (code points,
// so a cut never splits a character).
std::string FixedType(std::string_view type);

// One record, ended by CR LF.
std::string EncodeF10Record(const F10Record& r);
// The records one after another; an empty list gives an empty text.
std::string EncodeF10List(const std::vector<F10Record>& records);

// One line (without its line end), or nothing when it is not a record.
std::optional<F10Record> ParseF10Record(std::string_view line);
// Every record of a file's text (UTF-8), or nothing when any line is not a
// record or there are more than maxRecords. Blank lines are skipped, so an
// empty file is an empty list.
std::optional<std::vector<F10Record>> DecodeF10List(std::string_view utf8, std::size_t maxRecords);

// The file read whole (Windows-1252 or UTF-8, detected), or nothing when it
// cannot be read or is not a list of at most maxRecords records.
std::optional<std::vector<F10Record>> ReadF10Records(const std::filesystem::path& path, std::size_t maxRecords);
// Writes the records atomically: Windows-1252 when every character fits,
// else the whole file in UTF-8. False, with the reason, when it fails; the old
// file then stays as it was.
bool WriteF10Records(const std::filesystem::path& path, const std::vector<F10Record>& records,
                     std::string* error = nullptr);

}  // namespace zv
