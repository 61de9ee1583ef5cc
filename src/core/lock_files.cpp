#include "core/lock_files.h"

#include "core/app.h"
#include "core/core_state.h"
#include "core/damaged_files.h"
#include "core/line_record.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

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
        MoveDamagedFileAside(app, path, text ? "not nine lock values" : "unreadable");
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

namespace {

// The devices the system lists now, by position; empty when nobody lists
// them (the positions are then taken as stored).
std::vector<std::string> DeviceNamesNow(const App& app) {
    const auto& names = app.core.derived.lockFiles.DeviceNames;
    return names ? names() : std::vector<std::string>{};
}

// A stored device found by its name where the list has moved it. A name
// that is not listed (the device unplugged) keeps its position, so the
// channel finds the device again once it is back at its old place.
void FollowDevicesByName(App& app, std::array<int, 17>& ports, const std::array<std::string, 17>& stored) {
    const std::vector<std::string> now = DeviceNamesNow(app);
    if (now.empty()) return;
    for (int ch = 1; ch <= 16; ++ch) {
        const auto c = static_cast<size_t>(ch);
        const std::string& name = stored[c];
        const int at = ports[c];
        if (name.empty() || (at < static_cast<int>(now.size()) && now[static_cast<size_t>(at)] == name)) continue;
        const auto found = std::find(now.begin(), now.end(), name);
        if (found == now.end()) {
            app.core.debug.Add("MIDI devices", "channel " + std::to_string(ch) + ": its device \"" + name +
                                                   "\" is not connected; it keeps device " + std::to_string(at + 1));
            continue;
        }
        const int moved = static_cast<int>(found - now.begin());
        app.core.debug.Add("MIDI devices", "channel " + std::to_string(ch) + ": its device \"" + name +
                                               "\" moved from device " + std::to_string(at + 1) + " to device " +
                                               std::to_string(moved + 1));
        ports[c] = moved;
    }
}

}  // namespace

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
    std::array<std::string, 17> names{};
    bool ok = text.has_value();
    if (ok) {
        RecordReader r(*text);
        for (int ch = 1; ch <= 16 && ok; ++ch) {
            const auto n = r.NextInt();
            ok = n && *n >= 0 && *n <= kMaxDeviceIndex;
            if (ok) ports[static_cast<size_t>(ch)] = static_cast<int>(*n);
        }
        // The names follow the positions; a file written before them has
        // none, and its positions are taken as they stand.
        for (int ch = 1; ch <= 16 && ok && !r.AtEnd(); ++ch) {
            const auto name = r.NextText();
            ok = name.has_value();
            if (ok) names[static_cast<size_t>(ch)] = *name;
        }
    }
    if (!ok) {
        MoveDamagedFileAside(app, path, text ? "not 16 device numbers from 0 to 31 and their names" : "unreadable");
        return false;
    }
    FollowDevicesByName(app, ports, names);
    d.lockFiles.ChannelPort = ports;
    d.lockFiles.ChannelPortName = names;
    d.lockFiles.ChannelPortNameAt = ports;
    d.LockChannelPorts = true;
    RunGuardedSteps(app, d.lockFiles.afterChannelDevicesLoaded);
    return true;
}

bool SaveChannelDevices(App& app) {
    LockFiles& l = app.core.derived.lockFiles;
    const std::vector<std::string> now = DeviceNamesNow(app);
    RecordWriter w;
    for (int ch = 1; ch <= 16; ++ch) w.Int(l.ChannelPort[static_cast<size_t>(ch)]).EndRecord();
    // Each device's name beside its position, so a change of ports (a
    // device plugged in or out) cannot send a channel to another device. A
    // channel still on the place of a device that is not connected keeps
    // that device's name, whatever now stands there.
    bool anyName = false;
    for (int ch = 1; ch <= 16; ++ch) {
        const auto c = static_cast<size_t>(ch);
        const int at = l.ChannelPort[c];
        std::string& name = l.ChannelPortName[c];
        const bool absent = std::find(now.begin(), now.end(), name) == now.end();
        if (name.empty() || l.ChannelPortNameAt[c] != at || !absent)
            name = at >= 0 && at < static_cast<int>(now.size()) ? now[static_cast<size_t>(at)] : std::string();
        l.ChannelPortNameAt[c] = at;
        anyName = anyName || !name.empty();
    }
    // With no device names known the file keeps its positions alone.
    if (anyName)
        for (int ch = 1; ch <= 16; ++ch) w.Text(l.ChannelPortName[static_cast<size_t>(ch)]).EndRecord();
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
