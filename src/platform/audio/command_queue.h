#pragma once
// Bounded lock-free multi-producer queue (a ring of sequence-stamped cells).
// Producers never lock or allocate; the single consumer is the mixer (or the
// event notifier). When the ring is full a producer yields until a cell frees:
// with the sizes used here that means the consumer has stalled.

#include <atomic>
#include <cstddef>
#include <memory>
#include <thread>

namespace zv::platform {

template <typename T>
class MpscQueue {
public:
    explicit MpscQueue(size_t capacityPow2) : mask_(capacityPow2 - 1), cells_(new Cell[capacityPow2]) {
        for (size_t i = 0; i < capacityPow2; ++i) cells_[i].seq.store(i, std::memory_order_relaxed);
    }

    // Never fails; spins only when the ring is full.
    void Push(const T& v) {
        while (!TryPush(v)) std::this_thread::yield();
    }

    bool TryPush(const T& v) {
        size_t pos = head_.load(std::memory_order_relaxed);
        for (;;) {
            Cell& c = cells_[pos & mask_];
            size_t seq = c.seq.load(std::memory_order_acquire);
            intptr_t dif = static_cast<intptr_t>(seq) - static_cast<intptr_t>(pos);
            if (dif == 0) {
                if (head_.compare_exchange_weak(pos, pos + 1, std::memory_order_relaxed)) {
                    c.value = v;
                    c.seq.store(pos + 1, std::memory_order_release);
                    return true;
                }
            } else if (dif < 0) {
                return false;
            } else {
                pos = head_.load(std::memory_order_relaxed);
            }
        }
    }

    bool Pop(T& out) {
        Cell& c = cells_[tail_ & mask_];
        size_t seq = c.seq.load(std::memory_order_acquire);
        if (static_cast<intptr_t>(seq) - static_cast<intptr_t>(tail_ + 1) < 0) return false;
        out = c.value;
        c.seq.store(tail_ + mask_ + 1, std::memory_order_release);
        ++tail_;
        return true;
    }

private:
    struct Cell {
        std::atomic<size_t> seq;
        T value;
    };
    const size_t mask_;
    std::unique_ptr<Cell[]> cells_;
    alignas(64) std::atomic<size_t> head_{0};
    alignas(64) size_t tail_ = 0;
};

}  // namespace zv::platform
