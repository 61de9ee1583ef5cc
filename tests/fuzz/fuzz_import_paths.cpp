// Fuzzes the import's handling of the paths another window hands over: the
// input is a copy folder, a newline, then the NUL-joined text of the file
// dialog (a folder and names, or one path). Every path the run would handle
// must be the folder joined with a plain name (or the one path), and every
// copy target must lie directly in the copy folder under the source's own
// name: never "." or "..", never a name with a separator.

#include "core/helpers.h"
#include "library/import/import_job.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string in(reinterpret_cast<const char*>(data), size);
    const std::size_t nl = in.find('\n');
    if (nl == std::string::npos) return 0;
    const std::string copyFolder = in.substr(0, nl);
    std::vector<std::string> parts;
    std::size_t start = nl + 1;
    while (start <= in.size()) {
        std::size_t end = in.find('\0', start);
        if (end == std::string::npos) end = in.size();
        parts.push_back(in.substr(start, end - start));
        start = end + 1;
    }
    std::string invalid;
    const std::vector<std::string> paths = zv::library::FileImportPaths(parts, invalid);
    if (parts.size() > 1) {
        const std::string& folder = parts[0];
        for (const std::string& p : paths) {
            const std::string prefix = folder.empty() || folder.back() != '/' ? folder + "/" : folder;
            if (p.compare(0, prefix.size(), prefix) != 0) std::abort();
            const std::string name = p.substr(prefix.size());
            if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos ||
                name.find('\\') != std::string::npos)
                std::abort();
        }
    }
    for (const std::string& p : paths) {
        const std::string target = zv::library::CopyTarget(copyFolder, p);
        if (target.empty()) continue;
        const std::string prefix = copyFolder.empty() || copyFolder.back() != '/' ? copyFolder + "/" : copyFolder;
        if (target.compare(0, prefix.size(), prefix) != 0) std::abort();
        const std::string name = target.substr(prefix.size());
        if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos) std::abort();
        if (name != zv::FileNameFromPath(p, true)) std::abort();
    }
    return 0;
}
