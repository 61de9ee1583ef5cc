// Fuzzes the CD+G decoder: the input is a ".cdg" file followed by a list of
// calls. Layout: 2 bytes (little endian) give the file's length (capped by
// the input), then the file, then 5-byte calls: an opcode byte (even: PlayCdgTo,
// odd: SeekCdg) and a signed 32-bit little-endian song time.

#include "media/cdg/cdg.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

std::string ScratchPath() {
    return "/tmp/fuzz_cdg_" + std::to_string(static_cast<long>(getpid())) + ".cdg";
}

void Check(const zv::CdgState& st) {
    if (st.CdgClockMs % 10 != 0) std::abort();
    if (st.picCDG.width() != 300 || st.picCDG.height() != 248) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    std::size_t fileLen = static_cast<std::size_t>(data[0] | data[1] << 8);
    if (fileLen > size - 2) fileLen = size - 2;
    const std::string path = ScratchPath();
    {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        if (!f) return 0;
        std::fwrite(data + 2, 1, fileLen, f);
        std::fclose(f);
    }
    zv::CdgState st;
    st.opt.CdgBorder = (fileLen & 1) != 0;
    st.opt.CdgCustomBack = (fileLen & 2) != 0;
    zv::OpenCdg(st, path);
    Check(st);
    for (std::size_t i = 2 + fileLen; i + 5 <= size; i += 5) {
        const auto t = static_cast<std::int32_t>(static_cast<std::uint32_t>(data[i + 1]) |
                                                 static_cast<std::uint32_t>(data[i + 2]) << 8 |
                                                 static_cast<std::uint32_t>(data[i + 3]) << 16 |
                                                 static_cast<std::uint32_t>(data[i + 4]) << 24);
        if (data[i] & 1)
            zv::SeekCdg(st);
        else
            zv::PlayCdgTo(st, t);
        Check(st);
    }
    zv::CloseCdg(st);
    std::remove(path.c_str());
    return 0;
}
