#pragma once
// The settings model: one variable per option of the options file.

namespace zv {

struct Settings {
};

struct DerivedState {
};

}  // namespace zv
