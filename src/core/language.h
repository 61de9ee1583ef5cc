#pragma once
// The user-interface texts in the chosen language.

namespace zv {

struct LanguageState {
};

}  // namespace zv
