#pragma once
// The fuzzers that need a file on disk write each input to one scratch
// file of their own process.

#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

namespace zv::fuzz {

inline std::string ScratchPath(const std::string& stem, const std::string& extension) {
    return "/tmp/" + stem + "_" + std::to_string(static_cast<long>(getpid())) + extension;
}

inline bool WriteInput(const std::string& path, const std::uint8_t* data, std::size_t size) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && ok;
}

}  // namespace zv::fuzz
