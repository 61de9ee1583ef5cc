#pragma once
// CD+G graphics and video playback state.

namespace zv {

struct VideoState {
};

}  // namespace zv
