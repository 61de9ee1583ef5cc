// Random ticker texts, fonts, speeds and frame widths: the mnemonic markers
// and the panel's text transforms never crash or grow a text past its
// limits, and over 1,000 ticks the position stays between the text's left
// wrap point and the frame width, wrapping exactly when the text has passed.

#include "core/app.h"
#include "core/core_state.h"
#include "karaoke/karaoke_state.h"
#include "karaoke/subtitle_state.h"
#include "karaoke/ticker.h"
#include "platform/surface/mnemonic.h"
#include "tests/support/recording_surface.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// Turns raw bytes into a speed, font size, frame width, font family and text, sends the text
// through the mnemonic and subtitle transforms, then scrolls it for 1,000 ticks on a recording
// surface and aborts at the first broken rule. The text cleaned for the subtitle box is the one
// that is cut and the one that scrolls. Lengths are compared in code points, counted by skipping
// UTF-8 continuation bytes (10xxxxxx).
size_t CodePoints(const std::string& s) {
    size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 6) return 0;
    const int speed = static_cast<int8_t>(data[0]) * 9;
    const int points = data[1];
    // Twelve bits, so 0 to 4095: bytes 0x12 and 0x34 give 0x124, a frame of 292.
    const int frame = (data[2] << 4) | (data[3] & 0x0F);
    const bool bold = data[4] & 1;
    const std::string text(reinterpret_cast<const char*>(data + 6), size - 6);

    const zv::platform::MnemonicText m = zv::platform::ApplyMnemonicPrefix(text);
    const size_t shown = CodePoints(m.shown);
    int last = -1;
    for (int u : m.underlined) {
        // Starting last at -1 lets index 0 pass while still requiring strictly rising positions.
        if (u < 0 || static_cast<size_t>(u) >= shown || u <= last) std::abort();
        last = u;
    }
    const std::string sent = zv::SubtitleTextFromBox(text);
    if (sent.find_first_of("\r\n") != std::string::npos) std::abort();
    if (CodePoints(zv::CutSubtitleText(sent)) > static_cast<size_t>(zv::kSubtitleMaxChars)) std::abort();

    zv::App app;
    zv::surface_test::RecordingSurface strip(frame, 40);
    const std::string family(reinterpret_cast<const char*>(data + 5), data[5] % 2);
    zv::ApplyScrollingBar(app, strip,
                          zv::ScrollingBar{sent, true, zv::platform::FontSpec{family, double(points), 0, bold}, 0,
                                           0xFFFFFF, speed});
    const zv::SubtitleState& st = app.kar.subtitle;
    if (st.TickerStep < 0.1f - 1e-6f || st.TickerStep > 10.0f + 1e-6f) std::abort();
    if (strip.Font().pointSize < 4 || strip.Font().pointSize > 72) std::abort();
    const float width = static_cast<float>(st.SubtitleTextWidth);
    for (int i = 0; i < 1000; ++i) {
        const float before = st.TickerPos;
        zv::TickerTick(app, strip, frame);
        const float after = st.TickerPos;
        // The position before the tick picks the rule. With width 100 and step 2, -99 moves to
        // -101, and the next tick jumps to the frame width.
        if (before > -width) {
            if (std::fabs(after - (before - st.TickerStep)) > 1e-3f) std::abort();
        } else if (after != static_cast<float>(frame)) {
            std::abort();
        }
        if (after < -width - st.TickerStep - 1e-3f || after > static_cast<float>(frame)) std::abort();
    }
    return 0;
}
