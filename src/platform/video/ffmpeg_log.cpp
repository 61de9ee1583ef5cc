/*
 * Switches FFmpeg's global log level between warnings and silence, and reads it back.
 */
#include "platform/video/ffmpeg_log.h"

extern "C" {
#include <libavutil/log.h>
}

namespace zv::platform {

void SetFfmpegMessages(bool debugging) { av_log_set_level(debugging ? AV_LOG_WARNING : AV_LOG_QUIET); }

int FfmpegMessageLevel() { return av_log_get_level(); }

}  // namespace zv::platform
