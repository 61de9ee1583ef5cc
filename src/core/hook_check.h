#pragma once
// Names the upward hooks that no wiring installed. Every hooks struct lists
// its members in a Check(HookCheck&) const; the wiring asks them all at
// start-up (the debug list shows what is missing) and the tests fail on any.

#include <string>
#include <string_view>
#include <vector>

namespace zv {

class HookCheck {
public:
    template <class F>
    void operator()(std::string_view name, const F& hook) {
        if (!hook) empty_.emplace_back(name);
    }
    const std::vector<std::string>& Empty() const { return empty_; }

private:
    std::vector<std::string> empty_;
};

}  // namespace zv
