// SPDX-License-Identifier: GPL-3.0-or-later
// The keepers' lists of devices, outputs and inputs alike: each device keeps its place (its
// identifier) for the run. A round's look at one system marks that system's devices there or
// not there by name, follows an address that changed (an ALSA client's new number), and adds
// the new ones at the end, so that no identifier ever moves.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace korvane {

// Brings the devices of `kind` up to date with the `addresses` the system has now; `nameOf`
// gives the name an address is kept by. Whether anything visible changed.
template <class Device, class Kind, class NameOf>
bool MergeAddresses(std::vector<Device>& devices, Kind kind,
                    const std::vector<std::string>& addresses, NameOf nameOf) {
  bool changed = false;
  std::vector<bool> seen(addresses.size(), false);
  for (Device& d : devices) {
    if (d.kind != kind) continue;
    bool present = false;
    for (std::size_t i = 0; i < addresses.size() && !present; ++i) {
      if (!seen[i] && nameOf(addresses[i]) == d.name) {
        seen[i] = present = true;
        changed = changed || d.address != addresses[i];
        d.address = addresses[i];
      }
    }
    changed = changed || d.present != present;
    d.present = present;
  }
  for (std::size_t i = 0; i < addresses.size(); ++i) {
    if (seen[i]) continue;
    devices.push_back({kind, nameOf(addresses[i]), addresses[i], true});
    changed = true;
  }
  return changed;
}

}  // namespace korvane
