// Bytes as a .ytb file: both readers for every line index, the reference
// rule, and the scramble's inverse. A returned reference always passes the
// rule, so a file can never put a path into the library.

#include "online/ytb.h"

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = "/tmp/zv_fuzz_ytb_" + std::to_string(::getpid()) + ".ytb";
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    {
        std::ofstream o(path, std::ios::binary | std::ios::trunc);
        o.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    const std::string ref = zv::online::ReadYtbVideoRef(path);
    if (!ref.empty() && !zv::online::IsValidVideoReference(ref)) std::abort();
    for (int i = 0; i <= 6; ++i) {
        const std::string line = zv::online::ReadYtbLine(path, i);
        if (line.size() > 4 * zv::online::kMaxYtbBytes) std::abort();  // Windows-1252 grows at most 3 times
    }
    zv::online::IsValidVideoReference(bytes);
    if (zv::online::ScrambleText(zv::online::ScrambleText(bytes)) != bytes) std::abort();
    return 0;
}
