#pragma once
// The file named on the command line, opened at the main window's first
// activation. Only an existing regular file with one of the five known
// endings is ever handed on; nothing on the line is run or interpreted.

#include <functional>
#include <string>
#include <vector>

namespace zv {

enum class CommandLineAction { None, LoadAudio, LoadSong, PlayYoutube, NotFound };

struct CommandLineDecision {
    CommandLineAction action = CommandLineAction::None;
    std::string path;  // quotes removed
    bool operator==(const CommandLineDecision&) const = default;
};

// The program's arguments (after Qt's and --program-folder) joined by single
// blanks, the way the whole line names one path.
std::string JoinCommandLine(const std::vector<std::string>& args);

// Empty, exactly "p" (safe mode) or an unknown ending: None. A known ending
// (MP3/WAV audio, MID/KAR song, YTB YouTube item, any case) whose path is
// not an existing regular file: NotFound.
CommandLineDecision DecideCommandLine(const std::vector<std::string>& args,
                                      const std::function<bool(const std::string&)>& isRegularFile);

// The real check: an existing regular file (a folder or a device is not).
bool IsRegularFile(const std::string& path);

}  // namespace zv
