// The performer's SysEx text through the parser: whatever it accepts is one
// framed message of at most 255 bytes with every data byte below 80h, and
// sending it reaches the device whole.

#include "sequencer/sequencer_state.h"
#include "tests/fuzz/fuzz_sequencer_playback.h"

#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static zv::fuzzseq::Rig rig;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto parsed = zv::ParseSysExHex(text);
    if (parsed) {
        const auto& b = *parsed;
        if (b.size() < 2 || b.size() > 255 || b.front() != 0xF0 || b.back() != 0xF7) std::abort();
        for (std::size_t i = 1; i + 1 < b.size(); ++i)
            if (b[i] >= 0x80) std::abort();
    }
    rig.rec.clear();
    const bool sent = zv::SendSysExHex(rig.app->seq, 0, text);
    if (sent && !parsed) std::abort();
    if (parsed && sent) {
        const auto& e = rig.rec.entries();
        if (e.empty() || rig.rec.bytesOf(e.back()) != *parsed) std::abort();
    }
    return 0;
}
