#pragma once
// YouTube song files (".ytb") and the scrambling of their video reference.
//
// A ".ytb" file stands for one YouTube item outside the library: five lines
// ended by CR LF, line 0 the video reference passed through ScrambleText,
// then title, artist, author and key. The file is read as UTF-8 when its
// bytes are valid UTF-8, else as Windows-1252 (the line-file rule), and at
// most its first 64 KiB are read: a real file is a few hundred bytes.
//
// The reference ends up in a library row's File column and is later handed
// to the player and to removals, so nothing that is not a plain video id
// with an optional query is ever returned as one.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace zv::online {

// The one substitution table of every reader and writer: positions 0 to 43,
// the character at p swaps with the one at 43 - p.
inline constexpr std::string_view ScrambleAlphabet = "ABCDEFGHIJKLMNOPQRSTUabcdefghijklmnopqrstu ,";

// Each character of the alphabet replaced by its mirror, everything else
// (digits, "-", "_", "?", "=", "&", "/", bytes above 127) kept. Its own
// inverse; the length never changes.
std::string ScrambleText(std::string_view text);

// The largest file the readers take (bytes past it are not read).
inline constexpr std::size_t kMaxYtbBytes = 64 * 1024;

// A video reference as the library may store it: an id of 1 to 64 of
// [A-Za-z0-9_-], optionally "?" and a query of 1 to 200 of [A-Za-z0-9_.=&%-].
// No blank, no "/", no "..": never a path.
bool IsValidVideoReference(std::string_view reference);

// What a reader found in a file.
struct YtbFile {
    bool readable = false;          // opened, a regular file, read
    std::string text;               // the decoded text (UTF-8)
    std::vector<std::string> parts; // text split at every CR LF (empty when it has none)
};
YtbFile ReadYtbFile(const std::filesystem::path& path);

// The video reference of the file: line 0 (the whole text when it has no
// CR LF) unscrambled and trimmed of blanks; "" when the file cannot be read
// or the reference fails IsValidVideoReference.
std::string ReadYtbVideoRef(const std::filesystem::path& path);
std::string YtbVideoRef(const YtbFile& file);

// Line `index` of the file (0 the scrambled reference, 1 title, 2 artist,
// 3 author, 4 key) as stored; "" when the file has no CR LF, fewer than
// three parts, or no line of that index (a three-line file has no author
// or key: "" rather than a failure).
std::string ReadYtbLine(const std::filesystem::path& path, int index);
std::string YtbLine(const YtbFile& file, int index);

}  // namespace zv::online
