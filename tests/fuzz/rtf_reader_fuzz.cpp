// Fuzzes the RTF reader on arbitrary bytes: it must never read past its input
// and must hand back valid UTF-8 runs.

#include "core/rtf_reader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

bool ValidUtf8(std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        const size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (n == 0 || i + n > s.size()) return false;
        for (size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) >> 6) != 2) return false;
        i += n;
    }
    return true;
}

void Check(std::string_view in) {
    if (auto doc = zv::ReadRtf(in)) {
        if (doc->paragraphs.empty()) std::abort();
        for (const auto& p : doc->paragraphs)
            for (const auto& r : p.runs)
                if (!ValidUtf8(r.text)) std::abort();
    }
}

}  // namespace

// Each input is read as it is and behind an RTF header, so the body gets
// explored too.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view in(reinterpret_cast<const char*>(data), size);
    Check(in);
    Check(std::string("{\\rtf1 ") + std::string(in));
    return 0;
}
