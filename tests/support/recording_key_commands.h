#pragma once
// A recorder under every command a shortcut key can run, each run written to
// a call log as "name" or "name(1,2)", so a test reads what a key ran even
// where the command's owner is not built.

#include "shell/command_registry.h"
#include "shell/shortcuts.h"

#include <string>
#include <vector>

namespace zv::test {

inline std::string FormatKeyCommand(const std::string& name, const CommandArgs& a) {
    if (a.ints.empty()) return name;
    std::string s = name + "(";
    for (size_t i = 0; i < a.ints.size(); ++i) s += (i ? "," : "") + std::to_string(a.ints[i]);
    return s + ")";
}

inline void RecordKeyCommands(CommandRegistry& r, std::vector<std::string>& log) {
    for (const std::string& n : ShortcutCommandNames())
        r.Register(n, [&log, n](const CommandArgs& a) { log.push_back(FormatKeyCommand(n, a)); });
}

}  // namespace zv::test
