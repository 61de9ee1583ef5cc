#pragma once
// Audio, video and CD+G playback state.

namespace zv {

struct MediaState {
};

}  // namespace zv
