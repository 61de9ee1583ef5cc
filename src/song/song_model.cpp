#include "song/song_model.h"

#include "song/song_hooks.h"

#include <algorithm>
#include <limits>

namespace zv {

void EventTextColumn::Set(int slot, std::string_view bytes) {
    if (slot < 0 || slot >= kEvSlots) return;
    if (bytes.empty()) {
        off_[slot] = 0;
        len_[slot] = 0;
        return;
    }
    // Keep the pool addressable by 32-bit offsets; compact before it would not be.
    // The bytes may be a view into this very pool (copying one slot to
    // another); appending could move it, so copy them first.
    if (!pool_.empty() && bytes.data() >= pool_.data() && bytes.data() < pool_.data() + pool_.size()) {
        std::string copy(bytes);
        Set(slot, copy);
        return;
    }
    if (pool_.size() + bytes.size() > std::numeric_limits<uint32_t>::max()) Compact();
    off_[slot] = static_cast<uint32_t>(pool_.size());
    len_[slot] = static_cast<uint32_t>(bytes.size());
    pool_.append(bytes);
}

void EventTextColumn::Permute(int first, const std::vector<int>& order) {
    std::vector<uint32_t> o(order.size()), l(order.size());
    for (std::size_t k = 0; k < order.size(); ++k) {
        o[k] = off_[order[k]];
        l[k] = len_[order[k]];
    }
    std::copy(o.begin(), o.end(), off_.begin() + first);
    std::copy(l.begin(), l.end(), len_.begin() + first);
}

void EventTextColumn::ClearAll() {
    std::fill(off_.begin(), off_.end(), 0);
    std::fill(len_.begin(), len_.end(), 0);
    pool_.clear();
    pool_.shrink_to_fit();
}

void EventTextColumn::Compact() {
    std::string fresh;
    for (int i = 0; i < kEvSlots; ++i) {
        if (len_[i] == 0) continue;
        uint32_t o = static_cast<uint32_t>(fresh.size());
        fresh.append(pool_, off_[i], len_[i]);
        off_[i] = o;
    }
    pool_.swap(fresh);
}

SongHookSet::SongHookSet()
    : load(std::make_shared<SongLoadHooks>()), playbackLock(std::make_shared<PlaybackLockHooks>()) {}

}  // namespace zv
