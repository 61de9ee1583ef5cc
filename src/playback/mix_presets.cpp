/*
 * Converts mix presets between file bytes and MixPreset, copies the chosen one into the options,
 * and computes the two songs' levels from there. At start-up the registered hook validates the
 * options and loads the file, with the built-in presets as the fallback. SelectMixPreset then
 * fills the active curves and time, and MixInLevel and MixOutLevel read only that active set, so a
 * changed preset has no effect on the levels until it is selected.
 */
#include "playback/mix_presets.h"

#include "core/app.h"
#include "core/core_state.h"
#include "platform/atomic_file.h"
#include "platform/text_codec.h"
#include "playback/mix_state.h"

#include <algorithm>
#include <cstring>
#include <system_error>

namespace zv {

namespace {

// Ten curve values take bytes 0 to 39, the time 40 to 43 and the name 44 to 75; the filler
// follows.
constexpr int kDataBytes = kMixRecordBytes - kMixPresetFillerBytes;  // 76
constexpr int kNameOffset = 44;
constexpr int kTimeOffset = 40;

// Built from the highest byte down, so the machine's byte order does not matter: B8 0B 00 00 reads
// as 3000. The cast to unsigned char keeps bytes above 127 from spreading their sign into the
// rest. The caller must have checked that four bytes are there.
std::int32_t ReadLe32(std::string_view b, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[at + static_cast<std::size_t>(i)]);
    return static_cast<std::int32_t>(v);
}

// Overwrites four bytes in place, so the buffer must already reach at + 4.
void WriteLe32(std::string& b, std::size_t at, std::int32_t value) {
    const auto v = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// The name as 32 Windows-1252 bytes, cut or blank-padded.
std::string NameBytes(const std::string& utf8) {
    // Converted before the cut, because one Windows-1252 byte is one character; cutting the UTF-8
    // text could split a character.
    std::string bytes = platform::Utf8ToCp1252(utf8);
    bytes.resize(kMixPresetNameLength, ' ');
    return bytes;
}

// Curve values are attenuations, so an incoming curve from 100 to 0 rises from silence to full.
struct BuiltIn {
    const char* name;
    std::array<std::int32_t, 5> in, out;
    std::int32_t ms;
};

constexpr std::array<BuiltIn, kMixPresetsInUse> kBuiltIn{{
    {"MixStd", {100, 75, 50, 25, 0}, {0, 25, 50, 75, 100}, 3000},
    {"Quick", {35, 15, 0, 0, 0}, {0, 40, 65, 90, 100}, 2500},
    {"Slow", {100, 75, 50, 25, 0}, {0, 25, 50, 75, 100}, 5000},
    {"Switch", {0, 0, 0, 0, 0}, {0, 12, 32, 60, 100}, 1000},
    {"Dj mix", {100, 86, 0, 0, 0}, {0, 0, 0, 50, 100}, 3000},
}};

// The attenuation of a curve at progress q, with the gaps between the
// segments (q < 0, 25 < q < 26, 50 < q < 51) reading as no attenuation.
double Attenuation(const std::array<int, 5>& c, float percent) {
    const double q = percent;
    // The straight line between two neighbouring curve points. For the incoming curve of MixStd at
    // 30, seg(1, 25) gives 75 + 5 * (50 - 75) / 25 = 70, which is a level of 30.
    auto seg = [&](int i, double from) { return c[i] + (q - from) * (c[i + 1] - c[i]) / 25.0; };
    if (q >= 0 && q <= 25) return seg(0, 0);
    if (q >= 26 && q <= 50) return seg(1, 25);
    if (q >= 51 && q <= 75) return seg(2, 50);
    // Needs no upper bound, since both callers answer 100 and above themselves.
    if (q > 75) return seg(3, 75);
    return 0.0;
}

}  // namespace

int ValidMixTime(long long ms) {
    // Tested before the clamp, which would turn 0 into 1000 instead of the default 3000; a time of
    // 200 does become 1000.
    if (ms <= 0) return kDefaultMixTimeMs;
    return static_cast<int>(std::clamp<long long>(ms, kMinMixTimeMs, kMaxMixTimeMs));
}

int ValidAttenuation(long long v) { return static_cast<int>(std::clamp<long long>(v, 0, 100)); }

void ValidateMixOptions(Settings& opt) {
    for (int& v : opt.MixCurveIn) v = ValidAttenuation(v);
    for (int& v : opt.MixCurveOut) v = ValidAttenuation(v);
    opt.MixTimeMs = ValidMixTime(opt.MixTimeMs);
    // Narrower than SelectMixPreset, which also takes 5 to 7: such an index falls back to 0 here.
    if (opt.MixPresetIndex < 0 || opt.MixPresetIndex >= kMixPresetsInUse) opt.MixPresetIndex = 0;
    if (opt.AutoMix < 0 || opt.AutoMix > 2) opt.AutoMix = 0;
}

// Goes through the file's encoding and back, so the result equals the name that a save and reload
// would give.
std::string PadPresetName(const std::string& name) { return platform::Cp1252ToUtf8(NameBytes(name)); }

void DefaultMixPresets(MixState& mix) {
    for (int i = 0; i < kMixPresetsInUse; ++i) {
        MixPreset& p = mix.MixPresets[static_cast<std::size_t>(i)];
        const BuiltIn& b = kBuiltIn[static_cast<std::size_t>(i)];
        // Filler is not set here, so bytes taken from a partly read file stay in it.
        p.InCurve = b.in;
        p.OutCurve = b.out;
        p.MixTimeMs = b.ms;
        p.Name = PadPresetName(b.name);
    }
}

bool ParseMixPresets(std::string_view bytes, std::array<MixPreset, kMixPresetCount>& out) {
    for (int i = 0; i < kMixPresetCount; ++i) {
        const std::size_t at = static_cast<std::size_t>(i) * kMixRecordBytes;
        // Asks for the record's data without its filler, so the last record passes from 896 + 76 =
        // 972 bytes on.
        if (bytes.size() < at + kDataBytes) return false;
        MixPreset p;
        for (std::size_t k = 0; k < 5; ++k) {
            p.InCurve[k] = ValidAttenuation(ReadLe32(bytes, at + 4 * k));
            p.OutCurve[k] = ValidAttenuation(ReadLe32(bytes, at + 20 + 4 * k));
        }
        p.MixTimeMs = ValidMixTime(ReadLe32(bytes, at + kTimeOffset));
        p.Name = platform::Cp1252ToUtf8(bytes.substr(at + kNameOffset, kMixPresetNameLength));
        const std::size_t fillerAt = at + kDataBytes;
        // Fewer than 52 only where the file ends inside this filler: with 1000 bytes the last
        // record gets 28, and the rest of its Filler stays zero.
        const std::size_t have = std::min<std::size_t>(kMixPresetFillerBytes, bytes.size() - fillerAt);
        std::memcpy(p.Filler.data(), bytes.data() + fillerAt, have);
        out[static_cast<std::size_t>(i)] = std::move(p);
    }
    return true;
}

std::string SerializeMixPresets(const std::array<MixPreset, kMixPresetCount>& presets) {
    std::string b(kMixFileBytes, '\0');
    for (int i = 0; i < kMixPresetCount; ++i) {
        const MixPreset& p = presets[static_cast<std::size_t>(i)];
        const std::size_t at = static_cast<std::size_t>(i) * kMixRecordBytes;
        for (std::size_t k = 0; k < 5; ++k) {
            WriteLe32(b, at + 4 * k, p.InCurve[k]);
            WriteLe32(b, at + 20 + 4 * k, p.OutCurve[k]);
        }
        WriteLe32(b, at + kTimeOffset, p.MixTimeMs);
        // NameBytes returns exactly 32 bytes, so the replacement keeps the buffer's length and the
        // offsets after it.
        b.replace(at + kNameOffset, kMixPresetNameLength, NameBytes(p.Name));
        std::memcpy(b.data() + at + kDataBytes, p.Filler.data(), kMixPresetFillerBytes);
    }
    return b;
}

void LoadMixPresets(App& app, const std::filesystem::path& path) {
    MixState& mix = app.mix;
    std::error_code ec;
    // A failed lookup also returns false here, so it leads to the built-in presets without a
    // message.
    if (!std::filesystem::exists(path, ec)) {
        DefaultMixPresets(mix);
        return;
    }
    std::optional<std::string> bytes;
    // A folder at this path leaves bytes unset and so ends in the error message, unlike a missing
    // file.
    if (std::filesystem::is_regular_file(path, ec)) bytes = platform::ReadFileBytes(path);
    const bool whole = bytes && ParseMixPresets(*bytes, mix.MixPresets);
    // Some records may already be filled from a short file. The defaults replace 0 to 4, while 5
    // to 7 keep whatever was read.
    if (!whole) {
        ShowMessage(app.core.services, "", kMixLoadError, MsgIcon::None, MsgButtons::Ok);
        DefaultMixPresets(mix);
    }
}

bool SaveMixPresets(App& app, const std::filesystem::path& path) {
    std::string error;
    if (platform::WriteFileAtomic(path, SerializeMixPresets(app.mix.MixPresets), &error)) return true;
    ShowMessage(app.core.services, "", std::string(kMixSaveError) + error, MsgIcon::None, MsgButtons::Ok);
    return false;
}

std::filesystem::path MixPresetsPath(const App& app) { return app.core.paths.ProgramFolder / "mixpres.zimxp"; }

void SelectMixPreset(App& app, int index) {
    MixState& mix = app.mix;
    Settings& opt = app.core.opt;
    // With -1 the choice wraps: 4 is followed by 0, and an index outside 0 to 4 also leads to 0.
    int chosen;
    if (index == -1)
        chosen = (opt.MixPresetIndex >= kMixPresetsInUse - 1 || opt.MixPresetIndex < 0) ? 0 : opt.MixPresetIndex + 1;
    else if (index >= 0 && index < kMixPresetCount)
        chosen = index;
    else
        return;
    opt.MixPresetIndex = chosen;
    const MixPreset& p = mix.MixPresets[static_cast<std::size_t>(chosen)];
    for (std::size_t k = 0; k < 5; ++k) {
        opt.MixCurveIn[k] = ValidAttenuation(p.InCurve[k]);
        opt.MixCurveOut[k] = ValidAttenuation(p.OutCurve[k]);
    }
    // MixRemainingMs is left alone here; Fade_now sets it afresh when a fade starts.
    opt.MixTimeMs = ValidMixTime(p.MixTimeMs);
    mix.PresetCaption = p.Name;
    if (mix.window) mix.window->SetPresetCaption(p.Name);
}

void ChangeMixTime(App& app, int ms) {
    app.core.opt.MixTimeMs = ValidMixTime(ms);
    // Total and remainder change together, because FadeStep takes its progress from the pair.
    app.mix.MixRemainingMs = app.core.opt.MixTimeMs;
}

double MixInLevel(const Settings& opt, float percent) {
    // The end is fixed rather than read from the curve, so the incoming song finishes at full
    // level even if the last curve point is not 0.
    if (percent >= 100.0f) return 100.0;
    return 100.0 - Attenuation(opt.MixCurveIn, percent);
}

double MixOutLevel(const Settings& opt, float percent) {
    // Likewise silent at the end, even when the last outgoing point is below 100.
    if (percent >= 100.0f) return 0.0;
    return 100.0 - Attenuation(opt.MixCurveOut, percent);
}

void RegisterMixStartup(App& app) {
    app.core.hooks.startup.mixPresets.push_back({"LoadMixPresets", [](App& a) {
                                                     ValidateMixOptions(a.core.opt);
                                                     LoadMixPresets(a, MixPresetsPath(a));
                                                 }});
    app.core.hooks.afterOptionsApplied.push_back(
        {"ValidateMixOptions", [](App& a) { ValidateMixOptions(a.core.opt); }});
}

}  // namespace zv
