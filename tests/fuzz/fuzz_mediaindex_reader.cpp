// Fuzzes the reader of the explorer's saved scan (mediaindex.idx): any bytes
// give at most a million rows, never sized by the count the file claims, and
// what it reads writes back to a file that reads the same.

#include "platform/text_codec.h"
#include "songlists/explorer_files.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text = zv::platform::DecodeLineFileText(std::string(reinterpret_cast<const char*>(data), size));
    const zv::MediaIndex index = zv::ParseMediaIndex(text);
    if (index.paths.size() > zv::kMediaIndexRowCap) std::abort();
    bool oneLine = index.folder.find('\r') == std::string::npos;
    for (const std::string& p : index.paths) {
        if (p.empty() || p.find('\n') != std::string::npos) std::abort();
        if (p.find('\r') != std::string::npos) oneLine = false;
    }
    if (!oneLine) return 0;  // a CR inside a text is written as a blank
    const zv::MediaIndex again = zv::ParseMediaIndex(zv::FormatMediaIndex(index.folder, index.paths));
    if (again.paths != index.paths || again.folder != index.folder) std::abort();
    return 0;
}
