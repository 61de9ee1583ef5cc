#pragma once
// Mix presets and their file, the choice of the active preset, and the level
// functions that turn a mix progress into the levels of the two songs.
//
// mixpres.zimxp: eight records of 128 bytes, record i at byte 128 * i; in
// each, five incoming and five outgoing attenuations, the mixing time (all
// 32-bit little-endian), the name (32 Windows-1252 bytes, blank-padded) and
// 52 unused bytes. A file may end after the last record's data (972 bytes).

#include "playback/mix_state.h"

#include <array>
#include <filesystem>
#include <string>
#include <string_view>

namespace zv {

struct App;
struct Settings;

inline constexpr int kMixRecordBytes = 128;
inline constexpr int kMixFileBytes = kMixRecordBytes * kMixPresetCount;          // 1024
inline constexpr int kMixFileShortBytes = kMixFileBytes - kMixPresetFillerBytes;  // 972
inline constexpr int kDefaultMixTimeMs = 3000;
inline constexpr int kMinMixTimeMs = 1000;
inline constexpr int kMaxMixTimeMs = 10000;

// The fixed English texts of the preset file's boxes.
inline constexpr const char* kMixLoadError = "error loading mixing type";
inline constexpr const char* kMixSaveError = "Error saving mixing type :";

// A mixing time from a file or the options: 0 or less becomes 3000, the rest
// is held to the editor's 1000..10000.
int ValidMixTime(long long ms);
// Attenuations held to 0..100.
int ValidAttenuation(long long v);
// The mixing options held to their ranges ("mix type" and "Auto-Mix" outside
// their ranges fall back to 0).
void ValidateMixOptions(Settings& opt);

// Presets 0 to 4 become the built-in ones; 5 to 7 keep what they hold.
void DefaultMixPresets(MixState& mix);

// Records from the file's bytes: true when all eight were read (1024 or 972
// bytes, or more: the rest is ignored). On false the records read whole are
// in `out` and the others untouched. Values are validated.
bool ParseMixPresets(std::string_view bytes, std::array<MixPreset, kMixPresetCount>& out);
// The 1024 bytes of the eight records.
std::string SerializeMixPresets(const std::array<MixPreset, kMixPresetCount>& presets);

// Fills MixPresets from the file: a missing file gives the built-in presets
// silently; an unreadable or short one shows "error loading mixing type" and
// then gives them.
void LoadMixPresets(App& app, const std::filesystem::path& path);
// Writes the eight records (temporary file, then rename). On failure shows
// "Error saving mixing type :" with the system's text; false then.
bool SaveMixPresets(App& app, const std::filesystem::path& path);
// The preset file in the program folder.
std::filesystem::path MixPresetsPath(const App& app);

// index -1 chooses the next of presets 0..4; otherwise that preset (out of
// 0..7 is ignored). Copies it into the active set and shows its name.
void SelectMixPreset(App& app, int index);

// The performer set a new mixing time (the editor's slider): a running
// crossfade or fade goes on over the new time from now.
void ChangeMixTime(App& app, int ms);

// Levels (0 silent .. 100 full) of the incoming and outgoing song at a
// progress in per cent, piecewise linear along the active curves.
double MixInLevel(const Settings& opt, float percent);
double MixOutLevel(const Settings& opt, float percent);

// The name cut or blank-padded to 32 characters (UTF-8 aware).
std::string PadPresetName(const std::string& name);

// Start-up: the options validated, the preset file read (registered in the
// start-up hooks); the main window's load then selects MixPresetIndex.
void RegisterMixStartup(App& app);

}  // namespace zv
