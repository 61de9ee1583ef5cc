/*
 * Lists one folder in a single pass, filtering each entry by name first and by stat only when the
 * name fits, then sorts what is left. Each kept file carries its case-folded key through the sort,
 * so folding is done once per file and not at every comparison. An empty result means no match,
 * while nullopt means the folder could not be opened.
 */
#include "platform/list_folder_files.h"

#include "platform/text_codec.h"

#include <QString>

#include <algorithm>
#include <system_error>

#include <sys/stat.h>

namespace zv::platform {

namespace {

// Only A to Z change, so the bytes of multi-byte UTF-8 characters pass through untouched.
std::string AsciiLower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

bool HasControlCharacter(const std::string& name) {
    return std::any_of(name.begin(), name.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
}

// Extensions come without their dot. For "song.mid" and "mid" the last 3 bytes match and the byte
// at 8 - 3 - 1 = 4 is the dot; "songmid" fails on that byte. The size test keeps that index from
// going below zero.
bool MatchesExtension(const std::string& lowerName, const std::vector<std::string>& lowerExtensions) {
    for (const std::string& ext : lowerExtensions)
        if (lowerName.size() > ext.size() && lowerName.compare(lowerName.size() - ext.size(), ext.size(), ext) == 0 &&
            lowerName[lowerName.size() - ext.size() - 1] == '.')
            return true;
    return false;
}

}  // namespace

std::optional<std::vector<FolderFile>> ListFolderFiles(const std::filesystem::path& folder,
                                                       const std::vector<std::string>& extensions) {
    std::vector<std::string> exts;
    exts.reserve(extensions.size());
    for (const std::string& e : extensions) exts.push_back(AsciiLower(e));

    std::error_code ec;
    std::filesystem::directory_iterator it(folder, ec);
    if (ec) return std::nullopt;

    struct Keyed {
        QString key;
        FolderFile file;
    };
    std::vector<Keyed> found;
    const std::string base = folder.string();
    // Avoids a double slash for a folder such as "/".
    const std::string sep = !base.empty() && base.back() == '/' ? "" : "/";
    for (; it != std::filesystem::directory_iterator(); it.increment(ec)) {
        if (ec) return std::nullopt;
        const std::string name = it->path().filename().string();
        if (!IsValidUtf8(name) || HasControlCharacter(name)) continue;
        if (!MatchesExtension(AsciiLower(name), exts)) continue;
        // stat follows links: a link to a file is listed, one to a folder is
        // not, and nothing that is not a regular file is ever opened.
        const std::string path = base + sep + name;
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        found.push_back({QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())).toCaseFolded(),
                         FolderFile{name, path}});
    }
    // Names that differ only in case share a key; the exact name then fixes their order, which
    // std::sort alone would not.
    std::sort(found.begin(), found.end(), [](const Keyed& a, const Keyed& b) {
        if (a.key != b.key) return a.key < b.key;
        return a.file.name < b.file.name;
    });
    std::vector<FolderFile> out;
    out.reserve(found.size());
    for (Keyed& k : found) out.push_back(std::move(k.file));
    return out;
}

}  // namespace zv::platform
