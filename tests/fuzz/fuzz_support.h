#pragma once
// What several fuzzers share: one scratch file per process for inputs that
// must be read from disk, an offline audio engine, and a loud stop.

#include "platform/audio/amp3dj.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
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

// Offline: no thread, no device; every other setting at its default (set
// by field, so new settings leave the fuzzers alone).
inline platform::AudioEngineConfig OfflineAudioConfig() {
    platform::AudioEngineConfig cfg;
    cfg.offline = true;
    return cfg;
}

// A broken promise: says which, and stops so the fuzzer keeps the input.
[[noreturn]] inline void Fail(const char* fuzzer, const char* what) {
    std::fprintf(stderr, "%s: %s\n", fuzzer, what);
    std::abort();
}

}  // namespace zv::fuzz
