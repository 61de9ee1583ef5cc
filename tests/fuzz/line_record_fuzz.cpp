// Any bytes given to the line-record reader: never a crash, and whatever it
// accepts it writes back in a form that reads the same.

#include "core/line_record.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    for (std::string_view line : zv::SplitLines(bytes)) {
        const auto items = zv::ParseRecord(line);
        if (!items) continue;
        zv::RecordWriter w;
        for (const auto& item : *items) {
            switch (item.kind) {
            case zv::RecordItem::Kind::Text: w.Text(item.text); break;
            case zv::RecordItem::Kind::Number: {
                const auto d = item.AsDouble();
                if (!d) std::abort();  // ParseRecord only accepts numbers it can read
                w.Double(*d);
                break;
            }
            case zv::RecordItem::Kind::Bool: w.Bool(item.flag); break;
            }
        }
        // Texts without line breaks come back unchanged.
        const auto again = zv::ParseRecord(w.Str());
        if (!again || again->size() != items->size()) std::abort();
        for (std::size_t i = 0; i < items->size(); ++i) {
            const auto& a = (*items)[i];
            const auto& b = (*again)[i];
            if (a.kind != b.kind) std::abort();
            if (a.kind == zv::RecordItem::Kind::Text && a.text.find_first_of("\r\n") == std::string::npos &&
                a.text != b.text)
                std::abort();
            if (a.kind == zv::RecordItem::Kind::Number && a.AsDouble() != b.AsDouble()) std::abort();
        }
    }

    zv::RecordReader reader(bytes);
    while (auto item = reader.Next()) {
        (void)item->AsInt();
        (void)item->AsBool();
        (void)item->AsText();
    }
    return 0;
}
