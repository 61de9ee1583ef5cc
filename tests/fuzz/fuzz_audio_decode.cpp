// Fuzzes audio loading and playback: the input is an audio file. The offline
// engine loads it into deck 0 and, when that works, plays it for at most ten
// seconds of output, asks for its length, scans it for silence, seeks to a
// position taken from the input, plays a little more and closes it. Checks:
// every rendered sample is finite, the length is never negative, the silence
// scan stays inside the sound, a seek lands inside it, and a closed slot is
// empty.
// Only the engine's public calls are used, so the fuzzer keeps working
// whatever the decoder does inside.

#include "tests/fuzz/fuzz_support.h"
#include "platform/audio/amp3dj.h"
#include "platform/video/ffmpeg_log.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

using zv::platform::Amp3dj;

constexpr int kSlot = zv::platform::kSlotDeck0;
constexpr int kRate = 48000;
constexpr int kMaxFrames = 10 * kRate;  // ten seconds of output at most
constexpr int kAfterSeekFrames = kRate / 2;

std::string ScratchPath() { return zv::fuzz::ScratchPath("fuzz_audio", ".bin"); }

void Fail(const char* what) { zv::fuzz::Fail("fuzz_audio_decode", what); }

// Renders one block and insists on finite output.
void RenderBlock(Amp3dj& amp) {
    std::array<float, Amp3dj::kBlockFrames * 2> lr;
    amp.RenderOffline(lr.data(), Amp3dj::kBlockFrames);
    for (float v : lr)
        if (!std::isfinite(v)) Fail("non-finite output sample");
}

// Plays up to `frames` frames; stops early once the slot is no longer playing.
void PlayFor(Amp3dj& amp, int frames) {
    for (int done = 0; done < frames; done += Amp3dj::kBlockFrames) {
        RenderBlock(amp);
        // Events (end of sound, levels) are delivered as the UI thread would.
        if ((done / Amp3dj::kBlockFrames) % 16 == 15) amp.DeliverEvents();
        if (amp.GetState(kSlot) != zv::platform::kStatePlaying) return;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // One engine for the whole run: every input ends with its slot closed,
    // the close applied by a render and the old sound released.
    static Amp3dj amp(zv::fuzz::OfflineAudioConfig());

    const std::string path = ScratchPath();
    if (!zv::fuzz::WriteInput(path, data, size)) return 0;

    std::int64_t seekRaw = 0;
    for (std::size_t i = 0; i < 3 && i < size; ++i) seekRaw = seekRaw << 8 | data[size - 1 - i];

    const int loaded = amp.Load(kSlot, path);
    // The decoder sets its own message level on first use; damaged inputs
    // are the point here, so their complaints stay quiet.
    zv::platform::SetFfmpegMessages(false);
    if (loaded == zv::platform::kLoadOk) {
        amp.Play(kSlot);
        PlayFor(amp, kMaxFrames);

        const std::int64_t length = amp.GetLength(kSlot);
        if (length < 0) Fail("negative length");
        (void)amp.LengthText(kSlot);

        std::int64_t start = -1, end = -1;
        amp.SkipSilence(kSlot, 800, 0, start, end);
        if (start < 0 || end < 0) Fail("silence scan out of range");
        if (end > amp.GetLength(kSlot)) Fail("silence scan ends after the sound");

        // Anywhere up to twice the length, so clamping at the end is tried too.
        const std::int64_t seekTo = seekRaw % (2 * length + 1);
        amp.Seek(kSlot, seekTo);
        if (amp.GetPosition(kSlot) < 0 || amp.GetPosition(kSlot) > std::max<std::int64_t>(length, 0))
            Fail("position out of range after a seek");
        if (amp.GetState(kSlot) != zv::platform::kStatePlaying) amp.Play(kSlot);
        PlayFor(amp, kAfterSeekFrames);
    }

    amp.Close(kSlot);
    RenderBlock(amp);      // the mixer lets go of the sound ...
    amp.DeliverEvents();   // ... and the engine frees it
    if (amp.GetState(kSlot) != zv::platform::kStateStopped || amp.GetLength(kSlot) != 0)
        Fail("closed slot not empty");
    std::remove(path.c_str());
    return 0;
}
