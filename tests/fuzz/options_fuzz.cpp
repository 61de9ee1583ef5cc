// Any bytes as the options file: never a crash, every value inside its
// row's range, and a second round of format and parse changes nothing.

#include "core/options.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    zv::Settings s;
    const auto result = zv::ParseOptionsFile(bytes, s);
    if (result.linesRead + result.badLines + result.missingLines != zv::kOptionLineCount) std::abort();

    for (const zv::OptionRow& row : zv::OptionTable()) {
        if (row.action == zv::OutOfRange::Keep) continue;
        double v = 0;
        if (row.type == zv::OptionType::Int) v = row.i.cref(s);
        else if (row.type == zv::OptionType::Double) v = row.d.cref(s);
        else continue;
        if (v < row.min || v > row.max) std::abort();
    }

    const std::string first = zv::FormatOptionsFile(s);
    zv::Settings again;
    const auto second = zv::ParseOptionsFile(first, again);
    if (second.linesRead != zv::kOptionLineCount) std::abort();
    if (zv::FormatOptionsFile(again) != first) std::abort();
    return 0;
}
