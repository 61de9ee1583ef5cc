#pragma once
// The database window's row selection: the songs the performer picked, as
// their IDs in the order they were picked. A vector keeps the order and a
// hash set answers membership, so a Shift range or a drag over thousands of
// rows costs one hash look-up per row instead of a scan of a growing text.
// The text form ("12,40,7,") is built only when someone asks for it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace zv::db {

class SelectionStore {
public:
    bool Contains(std::int64_t id) const { return set_.count(id) != 0; }
    // Appends id; false when it was already there (the list is unchanged).
    bool Add(std::int64_t id);
    // Takes out exactly that id; false when it was not there.
    bool Remove(std::int64_t id);
    void Clear();
    // Replaces the whole list (repeated IDs kept once, first place wins).
    void Assign(const std::vector<std::int64_t>& ids);

    bool Empty() const { return order_.empty(); }
    std::size_t Count() const { return order_.size(); }
    const std::vector<std::int64_t>& Ids() const { return order_; }
    // Every ID in decimal followed by a comma, in selection order.
    std::string Text() const;

private:
    std::vector<std::int64_t> order_;
    std::unordered_set<std::int64_t> set_;
};

// The text assoMultiselection accepts: empty, or decimal IDs 1 to
// 2,147,483,647 each followed by a comma. Anything else gives nothing and
// the reason.
std::optional<std::vector<std::int64_t>> ParseSelectionText(std::string_view text, std::string* reason = nullptr);

}  // namespace zv::db
