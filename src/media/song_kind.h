#pragma once
// Kind codes of the loaded song (MediaState::SongKind) and of the next one
// (PlaybackState::NextSongKind). Apart from the states, so that code which
// only compares a kind needs neither state's header.

namespace zv {

enum : int {
    kKindNone = 0,
    kKindMidi = 1,
    kKindAudio = 2,
    kKindVideo = 3,
    kKindSheet = 4,
    kKindYoutube = 5,
};

}  // namespace zv
