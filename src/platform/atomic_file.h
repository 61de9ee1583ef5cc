#pragma once
// Whole-file reads and crash-safe writes. Every file the program rewrites goes
// through WriteFileAtomic: a temporary file in the same folder, flushed to
// disk, then renamed over the old one. A crash never leaves half a file and a
// failed write never destroys the old one.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace zv::platform {

// False (with a reason in *error when given) when the file could not be
// written; the old file is then untouched.
bool WriteFileAtomic(const std::filesystem::path& path, std::string_view bytes,
                     std::string* error = nullptr);

// The whole file, or nothing when it cannot be read. maxBytes guards against
// reading a huge file by mistake.
std::optional<std::string> ReadFileBytes(const std::filesystem::path& path,
                                         std::uintmax_t maxBytes = 1ull << 31);

}  // namespace zv::platform
