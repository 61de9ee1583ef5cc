#include "core/lock_files.h"

#include "core/app.h"
#include "core/core_state.h"
#include "core/line_record.h"

#include <filesystem>
#include <system_error>

namespace zv {
namespace {

// Both files are a few lines; a huge file is not one of ours.
constexpr std::uintmax_t kMaxLockFileBytes = 64 * 1024;

// Highest MIDI output index a channel can name.
constexpr int kMaxDeviceIndex = 31;

// Empty without a program folder, so nothing is read from or written to the
// working folder.
std::filesystem::path InProgramFolder(const App& app, const char* name) {
    if (app.core.paths.ProgramFolder.empty()) return {};
    return app.core.paths.ProgramFolder / name;
}

void RemoveQuietly(const std::filesystem::path& path) {
    std::error_code ec;
    std::filesystem::remove(path, ec);
}

std::optional<int> NextInt32(RecordReader& r) {
    const auto n = r.NextInt();
    if (!n || *n < INT32_MIN || *n > INT32_MAX) return std::nullopt;
    return static_cast<int>(*n);
}

}  // namespace

bool LoadLockStates(App& app) {
    const auto path = InProgramFolder(app, kLockStatesFileName);
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return false;

    const auto text = ReadLineFile(path, kMaxLockFileBytes);
    LockFiles read = app.core.derived.lockFiles;
    bool ok = false;
    if (text) {
        RecordReader r(*text);
        const auto lockVolume = r.NextBool();
        const auto lockEq = r.NextBool();
        const auto lockCover = r.NextBool();
        const auto coverSet = NextInt32(r);
        const auto volume = NextInt32(r);
        const auto eq0 = NextInt32(r);
        const auto eq1 = NextInt32(r);
        const auto eq2 = NextInt32(r);
        const auto autoLock = r.NextBool();
        ok = lockVolume && lockEq && lockCover && coverSet && volume && eq0 && eq1 && eq2 && autoLock;
        if (ok) {
            read.LockVolume = *lockVolume;
            read.LockEq = *lockEq;
            read.LockCover = *lockCover;
            read.CoverSet = *coverSet;
            read.AudioVolumeSlider = *volume;
            read.EqSliders = {*eq0, *eq1, *eq2};
            read.AutoLockKeys = *autoLock;
        }
    }
    if (!ok) {
        RemoveQuietly(path);
        return false;
    }
    // Keep the registered steps; take only the values.
    read.afterLockStatesLoaded = std::move(app.core.derived.lockFiles.afterLockStatesLoaded);
    read.afterChannelDevicesLoaded = std::move(app.core.derived.lockFiles.afterChannelDevicesLoaded);
    app.core.derived.lockFiles = std::move(read);
    RunGuardedSteps(app, app.core.derived.lockFiles.afterLockStatesLoaded);
    return true;
}

bool SaveLockStates(App& app) {
    const LockFiles& l = app.core.derived.lockFiles;
    RecordWriter w;
    w.Bool(l.LockVolume).EndRecord();
    w.Bool(l.LockEq).EndRecord();
    w.Bool(l.LockCover).EndRecord();
    w.Int(l.CoverSet).EndRecord();
    w.Int(l.AudioVolumeSlider).EndRecord();
    for (int v : l.EqSliders) w.Int(v).EndRecord();
    w.Bool(l.AutoLockKeys).EndRecord();
    const auto path = InProgramFolder(app, kLockStatesFileName);
    return !path.empty() && WriteLineFile(path, w.Str(),
                         LineFileEncoding::Cp1252UnlessItDoesNotFit);
}

bool LoadChannelDevices(App& app) {
    DerivedState& d = app.core.derived;
    if (!app.core.opt.AllowMultiMidiOut) {
        d.LockChannelPorts = false;
        return false;
    }
    const auto path = InProgramFolder(app, kChannelDevicesFileName);
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return false;

    const auto text = ReadLineFile(path, kMaxLockFileBytes);
    std::array<int, 17> ports{};
    bool ok = text.has_value();
    if (ok) {
        RecordReader r(*text);
        for (int ch = 1; ch <= 16 && ok; ++ch) {
            const auto n = r.NextInt();
            ok = n && *n >= 0 && *n <= kMaxDeviceIndex;
            if (ok) ports[static_cast<size_t>(ch)] = static_cast<int>(*n);
        }
    }
    if (!ok) {
        RemoveQuietly(path);
        return false;
    }
    d.lockFiles.ChannelPort = ports;
    d.LockChannelPorts = true;
    RunGuardedSteps(app, d.lockFiles.afterChannelDevicesLoaded);
    return true;
}

bool SaveChannelDevices(App& app) {
    RecordWriter w;
    const auto& ports = app.core.derived.lockFiles.ChannelPort;
    for (int ch = 1; ch <= 16; ++ch) w.Int(ports[static_cast<size_t>(ch)]).EndRecord();
    const auto path = InProgramFolder(app, kChannelDevicesFileName);
    return !path.empty() && WriteLineFile(path, w.Str(),
                         LineFileEncoding::Cp1252UnlessItDoesNotFit);
}

bool RemoveChannelDevices(App& app) {
    const auto path = InProgramFolder(app, kChannelDevicesFileName);
    if (path.empty()) return false;
    std::error_code ec;
    std::filesystem::remove(path, ec);
    // remove() answers no error for a file that was not there.
    return !ec && !std::filesystem::exists(path, ec) && !ec;
}

}  // namespace zv
