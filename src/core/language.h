#pragma once
// The user-interface texts in the chosen language.

#include <string>
#include <vector>

namespace zv {

struct LanguageState {
    std::string LanguageCode = "EN";   // IT, EN, DE, FR or ES
    std::vector<std::string> UiText;   // by slot number; 730 documented slots, new ones from 730 up
};

// The text of a slot in the current language; "" for a slot that does not exist.
inline const std::string& Ui(const LanguageState& lang, int slot) {
    static const std::string empty;
    if (slot < 0 || static_cast<size_t>(slot) >= lang.UiText.size()) return empty;
    return lang.UiText[static_cast<size_t>(slot)];
}

}  // namespace zv
