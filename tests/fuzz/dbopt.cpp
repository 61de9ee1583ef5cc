// Any bytes as dbopt.ini: never a crash; a file that is taken has every
// value inside its checks, and writing it out (in the encoding that fits)
// and reading it again gives the same values.

#include "database/db_options_file.h"
#include "platform/text_codec.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {
[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "fuzz_dbopt: %s\n", what);
    std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto read = zv::ParseDbOptionsText(zv::platform::DecodeLineFileText(bytes));
    if (!read) return 0;
    for (const zv::DbFont* f : {&read->DbGridFont, &read->DbExplorerFont})
        if (f->size < zv::kDbMinFontSize || f->size > zv::kDbMaxFontSize) Fail("a font size outside its range");
    for (int c : read->DbColors)
        if (c < 0 || c > 0xFFFFFF) Fail("a colour outside 24 bits");
    for (int w : read->DbColumnWidths)
        if (w < 0 || w > zv::kDbMaxColumnWidth) Fail("a column width outside its range");

    const std::string text = zv::FormatDbOptionsText(*read);
    const auto again = zv::ParseDbOptionsText(
        zv::platform::DecodeLineFileText(zv::platform::EncodeLineFileText(text)));
    if (!again) Fail("the written file is not read back");
    if (!again->SameValues(*read)) Fail("the written file reads back other values");
    return 0;
}
