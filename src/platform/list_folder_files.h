#pragma once
// The one-level half of the file-system listing: the files directly inside a
// folder whose extensions are among those asked for. The recursive walk of
// the media explorer is the other half.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace zv::platform {

struct FolderFile {
    std::string name;  // the file's name, UTF-8
    std::string path;  // folder + "/" + name
};

// The regular files of the folder (a link to a file counts, a link to a
// folder does not; FIFOs, sockets and devices are never listed or opened)
// whose name ends in "." and one of the extensions, compared without regard
// to case. Names that are not valid UTF-8 or hold control characters are left
// out: no song list can carry them. Sorted by the case-folded name, the exact
// name breaking ties. Nothing when the folder cannot be listed.
std::optional<std::vector<FolderFile>> ListFolderFiles(const std::filesystem::path& folder,
                                                       const std::vector<std::string>& extensions);

}  // namespace zv::platform
