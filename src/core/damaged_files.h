#pragma once
// A file of ours that cannot be read whole is kept beside itself as
// NAME.bad before anything replaces it, so what the performer had set can
// still be looked at or mended by hand, and the debug list says so once.

#include <filesystem>
#include <string>
#include <string_view>

namespace zv {

struct App;

// Renames the damaged file to NAME.bad (replacing an older one). False when
// it could not be moved; the file is then left where it is.
bool MoveDamagedFileAside(App& app, const std::filesystem::path& path, std::string_view reason);

// Writes the damaged file's bytes, as they were read, to NAME.bad, for a file
// that is rewritten in place afterwards. False when the copy failed.
bool CopyDamagedFileAside(App& app, const std::filesystem::path& path, std::string_view bytes,
                          std::string_view reason);

// NAME.bad beside the file.
std::filesystem::path DamagedCopyPath(const std::filesystem::path& path);

}  // namespace zv
