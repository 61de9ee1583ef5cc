// Fuzzes the ".f10list" reader: any bytes are read whole or refused, never
// partly, and every list it accepts writes back to records it reads again
// unchanged. The first byte picks the limit: even, the quick list's 2,031
// records; odd, the backtrack list's 2,001.

#include "platform/text_codec.h"
#include "songlists/f10list.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const std::size_t limit = data[0] % 2 == 0 ? zv::kQuickListFileLimit : zv::kBacktrackFileLimit;
    const std::string text =
        zv::platform::DecodeLineFileText(std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
    const auto list = zv::DecodeF10List(text, limit);
    if (!list) return 0;
    if (list->size() > limit) std::abort();
    const auto again = zv::DecodeF10List(zv::EncodeF10List(*list), limit);
    if (!again || *again != *list) std::abort();
    for (const zv::F10Record& r : *list)
        if (zv::FixedType(r.Type) != r.Type) std::abort();
    return 0;
}
