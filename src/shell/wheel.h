#pragma once
// The main window's mouse wheel: the list a wheel turn scrolls (the media
// explorer, the online catalogue or the song grid), and the summing of
// fine-grained wheel deltas into whole notches.

namespace zv {

struct App;
class Controls;
class IGrid;

// One notch of a classic wheel, in Qt's angle-delta units (eighths of a degree).
inline constexpr int kWheelNotch = 120;

// Touchpads and high-resolution wheels send small deltas; the lists move by
// whole notches. Add sums one event's vertical delta and returns the signed
// number of whole notches now complete; the remainder waits for the next
// event (a turn back cancels it).
class WheelNotches {
public:
    int Add(int angleDeltaY);
    int Pending() const { return rest_; }

private:
    int rest_ = 0;
};

// The wheel turned by rotation (positive away from the performer, 120 a
// notch) over the main window; keys and the pointer position x, y are not
// read. The first that applies: the media explorer shown, the catalogue
// shown (both scroll their own lists, which are not built yet: nothing
// moves), the song grid shown (a single-column layout five lines up for a
// positive turn and down for a negative one, the multi-column layout one
// column left or right); otherwise, and for a rotation of 0, nothing.
void MouseWheel(App& app, const Controls& controls, IGrid& grid, int keys, int rotation, int x, int y);

}  // namespace zv
