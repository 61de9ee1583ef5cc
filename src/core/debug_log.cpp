/*
 * Pops before pushing, so the list never holds more than kCapacity entries.
 */
#include "core/debug_log.h"

#include <utility>

namespace zv {

void DebugLog::Add(std::string where, std::string message) {
    if (entries_.size() >= kCapacity) entries_.pop_front();
    entries_.push_back({std::move(where), std::move(message)});
}

}  // namespace zv
