#pragma once
// CD+G graphics: decodes a ".cdg" file (plain 24-byte packets, 300 per second of
// song time) in step with the song and draws into the canvas picCDG. Runs on the
// user-interface thread and never processes events, so a display tick cannot
// nest inside another one.

#include "media/cdg/cdg_state.h"

#include <cstdint>
#include <filesystem>
#include <string>

namespace zv {

struct App;
struct Settings;

// The program's entry points: they take the current CD+G options and the small
// logo from the application, then act on app.video.cdg.
void OpenCdg(App& app, const std::string& path);
void PlayCdgTo(App& app, std::int64_t ms);
void SeekCdg(App& app);
void CloseCdg(App& app);

// The options as the decoder reads them: levels clamped to bytes.
CdgOptions ReadCdgOptions(const Settings& opt);

// The decoder itself, on its state and the options held in it.
// Clears the canvas to black with the small logo, resets plane, clock and
// offsets (not the colours), releases any open file and opens path. Failures
// are silent: the canvas stays as prepared and later calls do nothing.
void OpenCdg(CdgState& st, const std::string& path);

// Consumes the packets due up to song time ms: n = (ms - clock) / 10 rounded
// half to even, the clock moves by 10 n, and 3 n packets run when n > 0.
void PlayCdgTo(CdgState& st, std::int64_t ms);

// Back to the first packet and clock 0; the picture stays until replayed
// packets overwrite it.
void SeekCdg(CdgState& st);

void CloseCdg(CdgState& st);

// Internal steps, exposed for tests and the benchmark.
void ResetCdg(CdgState& st);
bool ReadCdgPacket(CdgState& st);  // false at the end of the file or on a read error
void ExecuteCdgPacket(CdgState& st);

// The file to open for path: path itself when it exists, else an entry of the
// same folder whose name matches ignoring letter case; empty when none.
// Backslashes are read as separators.
std::filesystem::path FindFileIgnoringCase(const std::string& path);

// The colour a 12-bit CD+G colour gets with the given levels, red in the low byte.
std::uint32_t CdgColourValue(std::uint8_t hi, std::uint8_t lo, const CdgOptions& opt);

}  // namespace zv
