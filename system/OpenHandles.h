// SPDX-License-Identifier: GPL-3.0-or-later
// The open outputs or inputs by the handles the callers hold. A lookup neither allocates
// nor throws, so that a send can look its output up on the joystick's path.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace korvane {

template <typename Kept>
class OpenHandles {
 public:
  // May throw std::bad_alloc; `handle` is new (SystemServicesBase::newHandle).
  void add(std::uintptr_t handle, std::shared_ptr<Kept> kept) {
    kept_.emplace(handle, std::move(kept));
  }
  // The open one, or null for a handle never given or already closed.
  Kept* find(std::uintptr_t handle) const {
    const auto it = kept_.find(handle);
    return it == kept_.end() ? nullptr : it->second.get();
  }
  // The open one, no longer held here; null as for find.
  std::shared_ptr<Kept> take(std::uintptr_t handle) {
    const auto it = kept_.find(handle);
    if (it == kept_.end()) return nullptr;
    std::shared_ptr<Kept> kept = std::move(it->second);
    kept_.erase(it);
    return kept;
  }
  // Every open one, none held here any more.
  std::vector<std::shared_ptr<Kept>> takeAll() {
    std::vector<std::shared_ptr<Kept>> all;
    for (auto& [handle, kept] : kept_) all.push_back(std::move(kept));
    kept_.clear();
    return all;
  }

 private:
  std::map<std::uintptr_t, std::shared_ptr<Kept>> kept_;
};

}  // namespace korvane
