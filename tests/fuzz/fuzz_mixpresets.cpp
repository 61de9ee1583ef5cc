// LoadMixPresets on arbitrary file contents: every loaded value lies in its
// range, every level the crossfade can ask for lies in 0..100, and what was
// loaded writes back and reads again unchanged.

#include "core/app.h"
#include "playback/crossfade.h"
#include "playback/mix_presets.h"
#include "platform/atomic_file.h"
#include "core/core_state.h"
#include "playback/mix_state.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace {

// A trap ends the process on the spot, so the fuzzer keeps the input that broke a rule.
void Check(bool ok) {
    if (!ok) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The process number in the name keeps fuzzers running side by side off each other's file;
    // within one process each input replaces the last.
    static const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("zv_fuzz_mixpres_" + std::to_string(::getpid()) + ".zimxp");
    zv::App app;
    // A failed write says nothing about the loader, so the input is skipped.
    if (!zv::platform::WriteFileAtomic(path, std::string_view(reinterpret_cast<const char*>(data), size))) return 0;
    zv::LoadMixPresets(app, path);
    for (int i = 0; i < zv::kMixPresetCount; ++i) {
        const zv::MixPreset& p = app.mix.MixPresets[static_cast<std::size_t>(i)];
        for (int k = 0; k < 5; ++k) {
            Check(p.InCurve[static_cast<std::size_t>(k)] >= 0 && p.InCurve[static_cast<std::size_t>(k)] <= 100);
            Check(p.OutCurve[static_cast<std::size_t>(k)] >= 0 && p.OutCurve[static_cast<std::size_t>(k)] <= 100);
        }
        Check(p.MixTimeMs >= zv::kMinMixTimeMs && p.MixTimeMs <= zv::kMaxMixTimeMs);
        // The level and progress calls below read app.core.opt, not p, so the preset must be
        // selected first.
        zv::SelectMixPreset(app, i);
        // Runs five steps past both ends, since the levels must stay in 0..100 there too.
        for (int q = -5; q <= 105; ++q) {
            const double in = zv::MixInLevel(app.core.opt, static_cast<float>(q));
            const double out = zv::MixOutLevel(app.core.opt, static_cast<float>(q));
            Check(in >= 0.0 && in <= 100.0 && out >= 0.0 && out <= 100.0);
        }
        // Goes on below zero to cover an overrun mix: from 250 the rests are 250, 150, 50, -50 and
        // -150.
        for (double rest = app.core.opt.MixTimeMs; rest > -200; rest -= 100) {
            const int p100 = zv::MixProgress(rest, app.core.opt.MixTimeMs);
            Check(p100 >= 0 && p100 <= 100);
        }
    }
    std::array<zv::MixPreset, zv::kMixPresetCount> again;
    Check(zv::ParseMixPresets(zv::SerializeMixPresets(app.mix.MixPresets), again));
    Check(zv::SerializeMixPresets(again) == zv::SerializeMixPresets(app.mix.MixPresets));
    return 0;
}
