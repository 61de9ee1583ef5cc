/*
 * Narrows a probed length to 32 bits: zero or less gives 0, and more than 2147483647 ms gives that
 * limit.
 */
#include "media/audio_media_length.h"

#include "platform/audio/audio_decoder.h"

#include <limits>

namespace zv {

int32_t AudioMediaLength::MediaLengthMs(const std::string& path) {
    int64_t ms = platform::ProbeMediaLength(path);
    if (ms <= 0) return 0;
    return ms > std::numeric_limits<int32_t>::max() ? std::numeric_limits<int32_t>::max()
                                                    : static_cast<int32_t>(ms);
}

}  // namespace zv
