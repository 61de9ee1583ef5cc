#pragma once
// The in-memory song: event table, tempo map, beat table, melody line,
// lyric lines and chord list.

namespace zv {

struct SongModel {
};

}  // namespace zv
