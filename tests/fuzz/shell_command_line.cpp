// Random argument lists through the command-line decision: no crash, and
// only an existing regular file with one of the five endings is ever handed
// on to a loader.

#include "shell/command_line.h"

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Arguments are separated by NUL bytes in the input.
    std::vector<std::string> args(1);
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0) args.emplace_back();
        else args.back() += static_cast<char>(data[i]);
    }
    std::vector<std::string> asked;
    const auto d = zv::DecideCommandLine(args, [&](const std::string& p) {
        asked.push_back(p);
        return p.size() % 2 == 0;  // a stand-in file system
    });
    if (d.path.find('"') != std::string::npos) std::abort();
    if (d.action == zv::CommandLineAction::None || d.action == zv::CommandLineAction::NotFound) return 0;
    if (asked.size() != 1 || asked[0] != d.path || d.path.size() % 2 != 0) std::abort();
    std::string end = d.path.substr(d.path.size() - 3);
    for (char& c : end) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (end != "MP3" && end != "WAV" && end != "MID" && end != "KAR" && end != "YTB") std::abort();
    return 0;
}
