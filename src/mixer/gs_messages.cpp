#include "mixer/gs_messages.h"

#include <algorithm>
#include <cstdio>

namespace zv::mixer {

namespace {

// Upper-case hexadecimal without leading zeros; the sender pads one digit.
std::string Hex(int v) {
    char buf[4];
    std::snprintf(buf, sizeof buf, "%X", v);
    return buf;
}

}  // namespace

std::string GsLevelMessage(GsEffect effect, int level) {
    const int address = effect == GsEffect::Reverb ? 0x33 : 0x3A;
    const int v = std::clamp(level, 0, 127);
    const int checksum = (128 - (0x40 + 0x01 + address + v) % 128) % 128;
    return "F0 41 10 42 12 40 01 " + Hex(address) + " " + Hex(v) + " " + Hex(checksum) + " F7";
}

}  // namespace zv::mixer
