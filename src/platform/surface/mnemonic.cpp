#include "platform/surface/mnemonic.h"

namespace zv::platform {

namespace {

// Length of the UTF-8 sequence that starts with this byte (1 for a stray
// continuation or invalid byte, so every byte is consumed exactly once).
size_t MnemonicSequenceLength(const std::string& s, size_t i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    size_t n = 1;
    if ((c & 0xE0) == 0xC0) n = 2;
    else if ((c & 0xF0) == 0xE0) n = 3;
    else if ((c & 0xF8) == 0xF0) n = 4;
    if (i + n > s.size()) return 1;
    for (size_t k = 1; k < n; ++k)
        if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 1;
    return n;
}

}  // namespace

MnemonicText ApplyMnemonicPrefix(const std::string& utf8) {
    MnemonicText out;
    out.shown.reserve(utf8.size());
    int shownChars = 0;
    bool underlineNext = false;
    for (size_t i = 0; i < utf8.size();) {
        if (utf8[i] == '&' && !underlineNext) {
            if (i + 1 < utf8.size() && utf8[i + 1] == '&') {
                out.shown.push_back('&');
                ++shownChars;
                i += 2;
            } else {
                underlineNext = true;   // a final lone "&" simply ends here
                ++i;
            }
            continue;
        }
        const size_t n = MnemonicSequenceLength(utf8, i);
        if (underlineNext) {
            out.underlined.push_back(shownChars);
            underlineNext = false;
        }
        out.shown.append(utf8, i, n);
        ++shownChars;
        i += n;
    }
    return out;
}

}  // namespace zv::platform
