/*
 * Keeps an ordered list of picked IDs beside a hash set of the same IDs, and converts such a list
 * to text and back. Add and Remove ask the set first and touch the list only when the set changed,
 * which keeps the two in step; Assign goes through Clear and Add.
 */
#include "database/selection.h"

#include <algorithm>

namespace zv::db {

bool SelectionStore::Add(std::int64_t id) {
    if (!set_.insert(id).second) return false;
    order_.push_back(id);
    return true;
}

bool SelectionStore::Remove(std::int64_t id) {
    if (set_.erase(id) == 0) return false;
    // The set has just confirmed the ID, so find cannot give end(), which erase must not receive.
    order_.erase(std::find(order_.begin(), order_.end(), id));
    return true;
}

void SelectionStore::Clear() {
    order_.clear();
    set_.clear();
}

void SelectionStore::Assign(const std::vector<std::int64_t>& ids) {
    Clear();
    order_.reserve(ids.size());
    for (std::int64_t id : ids) Add(id);
}

std::string SelectionStore::Text() const {
    std::string s;
    s.reserve(order_.size() * 8);
    for (std::int64_t id : order_) {
        s += std::to_string(id);
        s += ',';
    }
    return s;
}

std::optional<std::vector<std::int64_t>> ParseSelectionText(std::string_view text, std::string* reason) {
    constexpr std::int64_t kMaxId = 2147483647;
    std::vector<std::int64_t> ids;
    std::size_t i = 0;
    auto refuse = [&](const std::string& why) -> std::optional<std::vector<std::int64_t>> {
        if (reason) *reason = why + " at character " + std::to_string(i + 1);
        return std::nullopt;
    };
    while (i < text.size()) {
        std::int64_t v = 0;
        const std::size_t start = i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
            v = v * 10 + (text[i] - '0');
            // Tested after each digit, so v never outgrows 64 bits however long the run of digits
            // is.
            if (v > kMaxId) return refuse("an ID beyond 2147483647");
            ++i;
        }
        if (i == start) return refuse("not a decimal ID");
        // The last ID needs its comma too: "12,40" is refused at character 6, one past its end.
        if (i >= text.size() || text[i] != ',') return refuse("an ID without its comma");
        if (v < 1) return refuse("an ID below 1");
        ids.push_back(v);
        ++i;
    }
    return ids;
}

}  // namespace zv::db
