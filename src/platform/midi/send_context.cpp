/*
 * Hands each thread its own SendContext, kept between calls.
 */
#include "platform/midi/midi_device.h"

namespace zv::platform {

SendContext& CurrentSendContext() {
    thread_local SendContext ctx;
    return ctx;
}

}  // namespace zv::platform
