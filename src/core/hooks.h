#pragma once
// Ordered hook lists that later subsystems register their steps into.

namespace zv {

struct HookLists {
};

}  // namespace zv
