#pragma once
// Registers recorders for named commands: each run is written to `calls` as
// "name" or "name(1,2)" or "name(1;text)", so a test reads what a key or an
// item ran in order.

#include "shell/command_registry.h"

#include <string>
#include <vector>

namespace zv::test {

struct RecordingCommands {
    std::vector<std::string> calls;

    static std::string Format(const std::string& name, const CommandArgs& a) {
        if (a.ints.empty() && a.text.empty()) return name;
        std::string s = name + "(";
        for (size_t i = 0; i < a.ints.size(); ++i) s += (i ? "," : "") + std::to_string(a.ints[i]);
        if (!a.text.empty()) s += ";" + a.text;
        return s + ")";
    }
    // Registers a recorder under each name (replacing what was there).
    void Record(CommandRegistry& r, const std::vector<std::string>& names) {
        for (const std::string& n : names)
            r.Register(n, [this, n](const CommandArgs& a) { calls.push_back(Format(n, a)); });
    }
    // Records every command that runs, registered or recorder alike.
    void Observe(CommandRegistry& r) {
        r.SetObserver([this](const std::string& n, const CommandArgs& a) { observed.push_back(Format(n, a)); });
    }
    std::vector<std::string> observed;
};

}  // namespace zv::test
