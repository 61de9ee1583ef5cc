/*
 * Joins the arguments into one path and picks an action from its ending. The disk check is passed
 * in as a function, so the decision itself touches no file; IsRegularFile is the check that asks
 * the file system.
 */
#include "shell/command_line.h"

#include <cctype>
#include <filesystem>
#include <system_error>

namespace zv {

std::string JoinCommandLine(const std::vector<std::string>& args) {
    std::string line;
    for (size_t i = 0; i < args.size(); ++i) {
        if (i) line += ' ';
        line += args[i];
    }
    return line;
}

CommandLineDecision DecideCommandLine(const std::vector<std::string>& args,
                                      const std::function<bool(const std::string&)>& isRegularFile) {
    CommandLineDecision d;
    const std::string line = JoinCommandLine(args);
    if (line.empty() || line == "p") return d;
    for (char ch : line)
        if (ch != '"') d.path += ch;
    // The size test keeps the substr start from wrapping below zero. No dot is required: "a.mid"
    // and "amid" both give "MID".
    if (d.path.size() < 3) return d;
    std::string ending = d.path.substr(d.path.size() - 3);
    for (char& ch : ending) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    CommandLineAction action = CommandLineAction::None;
    if (ending == "MP3" || ending == "WAV") action = CommandLineAction::LoadAudio;
    else if (ending == "MID" || ending == "KAR") action = CommandLineAction::LoadSong;
    else if (ending == "YTB") action = CommandLineAction::PlayYoutube;
    if (action == CommandLineAction::None) return d;
    // An empty check function counts as a missing file, giving NotFound.
    d.action = isRegularFile && isRegularFile(d.path) ? action : CommandLineAction::NotFound;
    return d;
}

bool IsRegularFile(const std::string& path) {
    // With the error_code a file system failure returns false instead of throwing.
    std::error_code ec;
    return std::filesystem::is_regular_file(std::filesystem::path(path), ec);
}

}  // namespace zv
