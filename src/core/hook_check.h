#pragma once
// Lists the hooks a wiring left empty, by name.

#include <string>
#include <string_view>
#include <vector>

namespace zv {

class HookCheck { public: template <class F> void operator()(std::string_view name, const F& hook) { if (!hook) empty_.emplace_back(name); } const std::vector<std::string>& Empty() const { return empty_; } private: std::vector<std::string> empty_; };

}  // namespace zv
