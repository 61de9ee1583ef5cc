#pragma once
// The last run-time errors, kept in memory for the debug console (FormDebug,
// Shift+Ctrl+D). Bounded so a step that fails on every tick cannot grow it
// without end; the oldest entries go first.

#include <cstddef>
#include <deque>
#include <string>

namespace zv {

struct DebugEntry {
    std::string where;    // the step or handler that failed
    std::string message;  // what it reported
};

class DebugLog {
public:
    static constexpr std::size_t kCapacity = 200;

    void Add(std::string where, std::string message);
    const std::deque<DebugEntry>& Entries() const { return entries_; }
    void Clear() { entries_.clear(); }

private:
    std::deque<DebugEntry> entries_;
};

}  // namespace zv
