// The mixer must never allocate in steady state: an allocation can take the
// allocator's lock and miss a block. Every operator new of this test binary
// is counted while a thread has asked for it.

#include "platform/audio/amp3dj.h"
#include "platform/audio/effect_params.h"
#include "tests/media/audio_test_util.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
// Replaces the global operator new and delete of the whole test binary and counts allocations made
// while the calling thread has its flag set. The test raises the flag only around the offline
// render call, changes many parameters between renders and expects a count of zero. The flag is
// per thread while the counter is shared, so allocations of other threads do not disturb the
// result.
thread_local bool tCounting = false;
// Relaxed order is enough, because the counter guards no other data.
std::atomic<long> gCounted{0};

// malloc(0) may return null, so zero becomes one byte and null can only mean failure.
void* Allocate(std::size_t n) {
    if (tCounting) gCounted.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* AllocateAligned(std::size_t n, std::align_val_t a) {
    if (tCounting) gCounted.fetch_add(1, std::memory_order_relaxed);
    const std::size_t al = static_cast<std::size_t>(a);
    // The size is rounded up to a multiple of the alignment, as aligned_alloc requires: 100 bytes
    // at 64 become 163 / 64 * 64 = 128.
    if (void* p = std::aligned_alloc(al, (n + al - 1) / al * al)) return p;
    throw std::bad_alloc();
}
}  // namespace

void* operator new(std::size_t n) { return Allocate(n); }
void* operator new[](std::size_t n) { return Allocate(n); }
// This form reports failure by returning null, so it cannot go through Allocate, which throws.
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    if (tCounting) gCounted.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(n ? n : 1);
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
    if (tCounting) gCounted.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(n ? n : 1);
}
void* operator new(std::size_t n, std::align_val_t a) { return AllocateAligned(n, a); }
void* operator new[](std::size_t n, std::align_val_t a) { return AllocateAligned(n, a); }
// Memory from malloc and aligned_alloc alike goes back through free, so all the delete forms do
// the same. They must be replaced together with the new forms.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace zv::test {
namespace alloc_test {

using namespace zv::platform;

TEST(AudioEngineAllocations, RenderingWithEverythingMovingNeverAllocates) {
    TempDir dir;
    Amp3dj amp(AudioEngineConfig{true, nullptr, nullptr, nullptr});
    ASSERT_EQ(amp.Load(0, WriteSine(dir / "a.wav", 440, 20.0, -6)), kLoadOk);
    ASSERT_EQ(amp.Load(1, WriteSine(dir / "b.wav", 660, 20.0, -6)), kLoadOk);
    // What may allocate happens on the caller's side first: the effects of
    // a slot are created by their first switch-on.
    for (int slot : {0, 1}) {
        amp.EffectOn(slot, kEffectCompressor, 1);
        amp.EffectOn(slot, kEffectReverb, 1);
        amp.VocalRemoverOn(slot, 80, 100, 200);
        amp.Play(slot);
    }
    std::vector<float> out(Amp3dj::kBlockFrames * 2);
    // Events are delivered with the flag down, so what their handling allocates is not counted.
    auto render = [&](int blocks) {
        for (int b = 0; b < blocks; ++b) {
            tCounting = true;
            amp.RenderOffline(out.data(), Amp3dj::kBlockFrames);
            tCounting = false;
            amp.DeliverEvents();
        }
    };
    render(188);  // a second of warm-up
    // Drops what the warm-up counted; only the steady state has to be free of allocations.
    gCounted = 0;
    // The extra block makes up for the integer division, so a step lasts at least 100 ms.
    const int blocksPerStep = 48000 / 10 / Amp3dj::kBlockFrames + 1;
    for (int step = 0; step < 100; ++step) {  // ten seconds, a change every 100 ms
        for (int slot : {0, 1}) {
            // The cycles of 7, 5 and 13 steps differ, so the combinations keep changing: tempo
            // runs from -15 to 15, pitch from -1 to 1 and the band from -6 to 6. The setters run
            // uncounted, but work they leave to the next render is counted.
            amp.SetTempo(slot, static_cast<float>(step % 7 - 3) * 5);
            amp.SetPitch(slot, static_cast<float>(step % 5 - 2) * 0.5f);
            amp.SetEqBand(slot, 1000, 12, static_cast<float>(step % 13 - 6));
            amp.VocalRemoverOn(slot, 50 + step % 50, 100, 200);
            EffectParams c = EffectParams::Default(kEffectCompressor);
            c.compressor.Threshold = -10.0f - step % 20;
            amp.SetEffectParams(slot, c);
            EffectParams r = EffectParams::Default(kEffectReverb);
            r.reverb.ReverbTime = 500.0f + 20 * step;
            amp.SetEffectParams(slot, r);
            amp.SetVolume(slot, static_cast<float>(40 + step % 60), 0);
        }
        render(blocksPerStep);
    }
    EXPECT_EQ(gCounted.load(), 0);
    // Slot 0 must still be playing, or the zero could come from rendering a song that had ended.
    EXPECT_EQ(amp.GetState(0), kStatePlaying);
}

}  // namespace alloc_test
}  // namespace zv::test
