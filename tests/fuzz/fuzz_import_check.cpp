// Bytes written as a file under each of the import's sixteen extensions,
// then the file check with the quick check on and off, through the real
// MIDI reader and the header probe. Reads stay bounded (64 MiB of MIDI, the
// tag and tail of audio, 64 KiB of a .ytb) and the check never throws.

#include "library/import/import_check.h"
#include "mixer/key_names.h"

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::filesystem::path folder = [] {
        auto p = std::filesystem::temp_directory_path() / ("zv_fuzz_check_" + std::to_string(::getpid()));
        std::filesystem::create_directories(p);
        return p;
    }();
    static zv::library::PlatformMediaProbe probe;
    static const char* const kExtensions[] = {"mid", "kar", "mp3", "cdg", "wav", "mpg", "avi", "mp4",
                                              "flv", "wmv", "txt", "rtf", "jpg", "bmp", "gif", "ytb"};
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    for (const bool quick : {true, false}) {
        zv::library::CheckOptions o;
        o.quickCheck = quick;
        o.skipExisting = true;
        zv::WriteKeySignatureNames(o.keyNames);
        o.programFolder = folder;
        zv::library::FileChecker checker(o, probe);
        checker.duplicates().Assign({"/x/f.mid", "/y/F.MP3"});
        for (const char* ext : kExtensions) {
            const std::string path = (folder / (std::string("f.") + ext)).string();
            {
                std::ofstream out(path, std::ios::binary | std::ios::trunc);
                out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
            }
            checker.Check(path);
            const std::string& status = checker.result()[0];
            if (status != "" && status != "ok" && status != "ko" && status != "db") std::abort();
            if (checker.FileCheckKey().size() != 4) std::abort();
            std::filesystem::remove(path);
        }
    }
    return 0;
}
