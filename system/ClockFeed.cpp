// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/ClockFeed.h"

namespace korvane {

void ClockFeed::follow(bool on) {
  on_.store(on, std::memory_order_release);
  clock_.followIncoming(on);
}

void ClockFeed::feed(const void* port, std::uint8_t status, std::int64_t atNs) noexcept {
  if (!on_.load(std::memory_order_acquire)) return;
  const void* holder = holder_.load(std::memory_order_acquire);
  if (holder != port) {
    if (holder != nullptr) return;
    if (!holder_.compare_exchange_strong(holder, port, std::memory_order_acq_rel)) return;
  }
  lastNs_.store(atNs, std::memory_order_relaxed);
  clock_.feedIncoming(status, atNs);
}

void ClockFeed::looked(const void* port, std::int64_t nowNs) noexcept {
  if (holder_.load(std::memory_order_relaxed) != port) return;
  if (nowNs - lastNs_.load(std::memory_order_relaxed) > kSilence)
    holder_.store(nullptr, std::memory_order_release);
}

void ClockFeed::closed(const void* port) noexcept {
  const void* expected = port;
  holder_.compare_exchange_strong(expected, nullptr, std::memory_order_acq_rel);
}

}  // namespace korvane
