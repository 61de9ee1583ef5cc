// Any text through the database window's readers: the number reader, the
// leading-number reader, the slider value, the mute preset, the preview's
// channel validator, the key cut, the editor choice and the preview edits.
// Never a crash; an accepted channel list is ascending within 1-16; a
// number text reads back as itself; a key is four characters at most that
// fit the code page.

#include "database/editor_choice.h"
#include "database/number_readers.h"
#include "database/preview.h"
#include "platform/text_codec.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

void CheckChannelList(const std::string& list) {
    if (list.empty()) return;
    int last = 0;
    std::size_t start = 0;
    while (true) {
        std::size_t end = list.find(',', start);
        if (end == std::string::npos) end = list.size();
        const std::string part = list.substr(start, end - start);
        if (part.empty() || part.size() > 2) std::abort();
        for (char c : part)
            if (c < '0' || c > '9') std::abort();
        const int n = std::stoi(part);
        if (n < 1 || n > 16 || n <= last) std::abort();
        last = n;
        if (end == list.size()) break;
        start = end + 1;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zv::db;
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    if (const auto made = MakeNumberText(text)) {
        // What the text box writes is a number the cell writer takes whole,
        // and making a number of it again changes nothing.
        if (!made->empty()) {
            if (!WholeTextNumber(*made)) std::abort();
            if (MakeNumberText(*made) != *made) std::abort();
        } else if (!text.empty()) {
            std::abort();
        }
    }
    (void)LeadingWhole(text);
    const int slider = SliderCellValue(text);
    if (slider < -32768 || slider > 32767) std::abort();

    if (const auto list = StrictChannelList(text)) {
        CheckChannelList(*list);
        if (StrictChannelList(*list) != *list) std::abort();
    }
    if (const auto key = KeyCut(text)) {
        if (!zv::platform::FitsCp1252(*key)) std::abort();
        if (zv::platform::Utf8ToCp1252(*key).size() > 4) std::abort();
    }

    // The first bytes choose a column and a field; the rest is the text.
    if (size >= 2) {
        const int col = data[0] % 20 - 1;
        const std::string_view rest = text.substr(2);
        const EditorChoice c = ChooseEditor(1, col, data[1] % 2 ? 1000 : 0, rest.substr(0, 4), rest);
        if (c.editor == CellEditor::Slider && c.slider.lowest > c.slider.highest) std::abort();
        const auto field = static_cast<EditableField>(data[1] % 5);
        const PreviewEdit e = ValidatePreviewEdit(field, rest, "", "KAR", rest.substr(0, 3));
        if (e.kind == PreviewEdit::Kind::Write && field == EditableField::CH) CheckChannelList(e.text);
        (void)PreviewPlayRoute(rest, rest.substr(0, 3));
        (void)PreviewPictureStep(rest);
    }
    return 0;
}
