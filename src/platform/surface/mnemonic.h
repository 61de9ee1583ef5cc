#pragma once
// Mnemonic "&" markers: the ticker draws its text the way a button caption
// would, a single "&" hiding itself and underlining the character after it.

#include <string>
#include <vector>

namespace zv::platform {

struct MnemonicText {
    std::string shown;              // UTF-8, the markers resolved
    std::vector<int> underlined;    // code-point indexes into shown, ascending
};

// "&x" shows "x" underlined, "&&" shows one "&", a final lone "&" is
// dropped. Other characters, invalid bytes included, pass through.
MnemonicText ApplyMnemonicPrefix(const std::string& utf8);

}  // namespace zv::platform
