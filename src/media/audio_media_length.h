#pragma once
// The length of a media file from its header only, for the library and
// running-order code that shows lengths without loading a song.

#include "core/helpers.h"

namespace zv {

class AudioMediaLength : public IMediaLength {
public:
    int32_t MediaLengthMs(const std::string& path) override;
};

}  // namespace zv
