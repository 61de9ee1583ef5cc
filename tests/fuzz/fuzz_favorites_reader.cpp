// Fuzzes the reader of the favourite folders (zvfav.pathlist): any bytes give
// at most twenty slots, slot 0 stays unused, and the slots write back to a
// file that reads the same.

#include "platform/text_codec.h"
#include "songlists/explorer_files.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text = zv::platform::DecodeLineFileText(std::string(reinterpret_cast<const char*>(data), size));
    const zv::FavoriteFolderSlots slots = zv::ParseFavoriteFolders(text);
    if (!slots[0].empty()) std::abort();
    for (const std::string& s : slots) {
        if (s.find('\n') != std::string::npos) std::abort();
        if (s.find('\r') != std::string::npos) return 0;  // written as a blank
    }
    if (zv::ParseFavoriteFolders(zv::FormatFavoriteFolders(slots) + "\r\n") != slots) std::abort();
    const int free = zv::FirstFreeFavoriteSlot(slots);
    if (free < 0 || free > zv::kFavoriteSlotCount) std::abort();
    if (free > 0 && !slots[static_cast<std::size_t>(free)].empty()) std::abort();
    return 0;
}
