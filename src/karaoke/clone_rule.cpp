/*
 * Picks refresh intervals in milliseconds; the clone's song-kind check comes first, so fps 3 gives
 * 40 during video, not 400.
 */
#include "karaoke/clone_rule.h"

namespace zv {

int LedTimerInterval(int fps) {
    switch (fps) {
        case 0: return 50;
        case 1: return 100;
        case 2: return 200;
        case 3: return 400;
        default: return 0;
    }
}

int CloneFrameInterval(int fps, int songKind) {
    if (songKind == 3 || songKind == 5) return 40;
    return LedTimerInterval(fps);
}

}  // namespace zv
