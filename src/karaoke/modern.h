#pragma once
// The karaoke monitor's default style: two pairs of lines on rows 1 to 4.
// While the current line is in the upper pair the lower pair shows the two
// lines that follow; when singing reaches the lower pair, the upper pair is
// erased and refilled, so a pair is replaced only once it has been sung.

namespace zv {

struct App;

// Offset of the pairs from their rows: the upper pair is drawn this much
// higher and the lower pair this much lower.
inline constexpr int kModernPairOffset = 12;

void DrawMonitorModern(App& app);

}  // namespace zv
