// SPDX-License-Identifier: GPL-3.0-or-later
// A fixed ring from one writing thread to one reading thread: no lock, no allocation. A
// full ring refuses the entry (the writer counts it) instead of waiting.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

namespace korvane::clock {

template <typename Entry, std::uint32_t Size>
class SingleRing {
  static_assert((Size & (Size - 1)) == 0, "a power of two");

 public:
  bool push(const Entry& entry) {
    const std::uint32_t head = head_.load(std::memory_order_relaxed);
    if (head - tail_.load(std::memory_order_acquire) == Size) return false;
    entries_[head % Size] = entry;
    head_.store(head + 1, std::memory_order_release);
    return true;
  }
  bool pop(Entry& entry) {
    const std::uint32_t tail = tail_.load(std::memory_order_relaxed);
    if (tail == head_.load(std::memory_order_acquire)) return false;
    entry = entries_[tail % Size];
    tail_.store(tail + 1, std::memory_order_release);
    return true;
  }

 private:
  std::array<Entry, Size> entries_{};
  std::atomic<std::uint32_t> head_{0};
  std::atomic<std::uint32_t> tail_{0};
};

}  // namespace korvane::clock
