/*
 * Looks for a byte sequence in a file and copies byte ranges out of it, turning failures into
 * status lines. The two public searches differ in how they read their start value, then share a
 * helper that converts the text to Windows-1252 and maps the core search's negative codes to "0".
 * Search results count from 1, while the range reader takes 0-based offsets.
 */
#include "song/file_search.h"

#include "core/app.h"
#include "core/core_state.h"
#include "platform/text_codec.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

namespace zv {

namespace {
constexpr std::size_t kChunk = 1 << 20;   // bounded buffer: 1 MiB plus the overlap
}

int64_t FindBytesInFile(const std::string& path, const std::string& needle, int64_t fromPos) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return -1;
    auto size = std::filesystem::file_size(path, ec);
    if (ec) return -1;
    if (size > kMaxSearchedFileBytes) return -2;
    // Must be settled before the loop, where needle.size() - 1 would wrap to a huge number for an
    // empty needle.
    if (needle.empty()) return 0;
    if (fromPos < 1) fromPos = 1;
    if (static_cast<std::uintmax_t>(fromPos - 1) >= size) return 0;
    std::ifstream in(path, std::ios::binary);
    if (!in) return -1;
    in.seekg(fromPos - 1);
    std::vector<char> buf;
    buf.reserve(kChunk + needle.size());
    int64_t bufStart = fromPos;   // 1-based file position of buf[0]
    std::vector<char> chunk(kChunk);
    while (true) {
        in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
        std::streamsize got = in.gcount();
        if (got <= 0) break;
        buf.insert(buf.end(), chunk.begin(), chunk.begin() + got);
        auto it = std::search(buf.begin(), buf.end(), std::boyer_moore_horspool_searcher(needle.begin(), needle.end()));
        if (it != buf.end()) return bufStart + (it - buf.begin());
        // Keep the tail that could begin a match across chunks.
        std::size_t keep = std::min(buf.size(), needle.size() - 1);
        // With a 10-byte needle and a full first chunk read from position 1, 9 bytes stay and
        // bufStart becomes 1 + 1,048,567 = 1,048,568, the position of the first byte kept.
        bufStart += static_cast<int64_t>(buf.size() - keep);
        buf.erase(buf.begin(), buf.end() - static_cast<std::ptrdiff_t>(keep));
    }
    // Reaching the end sets the eof and fail bits but not bad, so bad() separates a read error
    // from a plain miss.
    return in.bad() ? -1 : 0;
}

namespace {

// With arf set the read error has another wording and a file that is too big gives no message.
std::string Search(App& app, const std::string& path, const std::string& text, int64_t fromPos, bool arf) {
    if (text.empty()) return "0";
    std::string bytes = platform::Utf8ToCp1252(text);
    int64_t r = FindBytesInFile(path, bytes, fromPos);
    if (r == -2) {
        std::error_code ec;
        auto size = std::filesystem::file_size(path, ec);
        if (!arf) ShowStatus(app.core.services, "FILE TOO BIG!! " + std::to_string(size));
        return "0";
    }
    if (r == -1) {
        ShowStatus(app.core.services, arf ? "A.R.F-Error reading file for text #1" : "Error #check " + path);
        return "0";
    }
    return std::to_string(r);
}

}  // namespace

std::string SearchFileBytes(App& app, const std::string& path, const std::string& text, int64_t start) {
    // start is a number of bytes to skip: 5 begins at position 6, and a negative value counts as
    // 0.
    return Search(app, path, text, std::max<int64_t>(start, 0) + 1, false);
}

std::string FindInFile(App& app, const std::string& path, const std::string& text, int64_t start) {
    // Here start is itself the position: 5 begins at position 5.
    return Search(app, path, text, start <= 0 ? 1 : start, true);
}

std::string ReadLyrics3Block(App& app, const std::string& path, int64_t from, int64_t to, bool /*plain*/) {
    std::error_code ec;
    auto size = std::filesystem::file_size(path, ec);
    // The sign tests come first, so that to is known not to be negative when it is cast to
    // unsigned.
    if (ec || from < 0 || to < from || static_cast<std::uintmax_t>(to) > size ||
        to - from > static_cast<int64_t>(kMaxSearchedFileBytes)) {
        ShowStatus(app.core.services, "Error reading file M-Live text #2");
        return "";
    }
    std::ifstream in(path, std::ios::binary);
    std::string out(static_cast<std::size_t>(to - from), '\0');
    in.seekg(from);
    in.read(out.data(), static_cast<std::streamsize>(out.size()));
    if (!in || in.gcount() != static_cast<std::streamsize>(out.size())) {
        ShowStatus(app.core.services, "Error reading file M-Live text #2");
        return "";
    }
    return out;
}

}  // namespace zv
