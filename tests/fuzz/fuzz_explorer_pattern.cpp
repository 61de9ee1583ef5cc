// Fuzzes the explorer's type pattern (mediapatt) and the parser that turns a
// pattern text into the walk's extension set: the boxes tick exactly as the
// text names them and never untick; the pattern the boxes make parses to the
// ticked boxes' extensions; any text gives a clean extension set.

#include "platform/walk_folders.h"
#include "songlists/explorer_files.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    // The first two bytes are the boxes ticked before the restore.
    zv::ExplorerTypeChecks before{};
    const unsigned mask = static_cast<unsigned>(data[0]) | (static_cast<unsigned>(data[1]) << 8);
    for (std::size_t i = 0; i < zv::kExplorerTypeCount; ++i) before[i] = (mask >> i) & 1u;
    const std::string text(reinterpret_cast<const char*>(data) + 2, size - 2);

    const zv::ExplorerTypeChecks after = zv::RestoreFileTypeChecks(before, text);
    for (std::size_t i = 0; i < zv::kExplorerTypeCount; ++i) {
        std::string_view part = zv::kExplorerTypePatterns[i];
        part.remove_suffix(1);
        const bool named = text.find(part) != std::string::npos;
        if (after[i] != (before[i] || named)) std::abort();
    }

    std::vector<std::string> ticked;
    for (std::size_t i = 0; i < zv::kExplorerTypeCount; ++i)
        if (after[i]) ticked.push_back(std::string(zv::kExplorerTypePatterns[i].substr(2, 3)));
    const zv::platform::ExtensionSet fromBoxes = zv::platform::ParseExtensionPattern(zv::ExplorerPatternFromChecks(after));
    if (ticked.empty() ? !fromBoxes.all : (fromBoxes.all || fromBoxes.extensions != ticked)) std::abort();

    const zv::platform::ExtensionSet set = zv::platform::ParseExtensionPattern(text);
    for (std::size_t i = 0; i < set.extensions.size(); ++i) {
        const std::string& e = set.extensions[i];
        if (e.empty() || e.find_first_of("*?/\\") != std::string::npos) std::abort();
        if (std::any_of(e.begin(), e.end(), [](char c) { return c >= 'A' && c <= 'Z'; })) std::abort();
        if (std::find(set.extensions.begin(), set.extensions.begin() + static_cast<std::ptrdiff_t>(i), e) !=
            set.extensions.begin() + static_cast<std::ptrdiff_t>(i))
            std::abort();
        if (!set.Matches("x." + e)) std::abort();
    }
    (void)set.Matches(text);
    return 0;
}
