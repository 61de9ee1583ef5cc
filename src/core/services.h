#pragma once
// Services that reach outside the engine (dialogs, status line, clocks, key
// state). Production code installs the real ones, tests install fakes.

namespace zv {

struct Services {
};

}  // namespace zv
