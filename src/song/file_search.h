#pragma once
// Searching audio files for the program's own blocks and reading byte ranges.
// Files are streamed through a bounded buffer, never read whole. Faults are
// status messages, never modal boxes: these run while a song loads on stage.

#include <cstdint>
#include <string>

namespace zv {

struct App;

// The largest file searched: the writer's 100,000,000-byte limit plus room
// for both blocks, so a block put into a file just under the limit is found.
inline constexpr std::uintmax_t kMaxSearchedFileBytes = 100065536;

// 1-based position of the text's Windows-1252 bytes, searching from byte
// start + 1, as decimal text; "0" when absent, empty, or the file is too big
// ("FILE TOO BIG!!" with its size) or unreadable ("Error #check " + path).
std::string SearchFileBytes(App& app, const std::string& path, const std::string& text, int64_t start);
// The same from position start (0 or less: 1).
std::string FindInFile(App& app, const std::string& path, const std::string& text, int64_t start);
// Bytes [from, to) of the file (0-based); outside the file: message #2 and "".
std::string ReadLyrics3Block(App& app, const std::string& path, int64_t from, int64_t to, bool plain);

// The search without messages: 1-based position or 0 (-1 unreadable, -2 too big).
int64_t FindBytesInFile(const std::string& path, const std::string& bytes, int64_t fromPos);

}  // namespace zv
