#pragma once
// Sequencer state: channel tables, playback position, clock and outputs.

namespace zv {

struct SequencerState {
};

}  // namespace zv
