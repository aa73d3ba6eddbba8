// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/SetSwitch.h"

#include <utility>

namespace korvane {

void SetSwitch::read(SetsRead read) {
  sets_ = std::move(read.sets);
  active_ = activeInFile_ = std::move(read.active);
  buttonsInFile_ = read.buttons;
  setButtons(std::move(read.buttons));
  reindex();
}

void SetSwitch::reindex() {
  jumps_.fill(-1);
  places_.clear();
  places_.reserve(sets_.size());
  for (std::size_t i = 0; i < sets_.size(); ++i) {
    const int place = static_cast<int>(i);
    places_.try_emplace(Lowered(sets_[i].name), place);
    const int button = SwitchButtonIndex(sets_[i].button);
    if (button >= 0 && static_cast<std::size_t>(button) < jumps_.size() &&
        jumps_[static_cast<std::size_t>(button)] < 0)
      jumps_[static_cast<std::size_t>(button)] = place;
  }
}

int SetSwitch::find(std::string_view name) const {
  const auto place = places_.find(Lowered(name));
  return place == places_.end() ? -1 : place->second;
}

int SetSwitch::target(unsigned button) const {
  const int b = static_cast<int>(button);
  if (b == next_) return neighbour(1);
  if (b == previous_) return neighbour(-1);
  return button < jumps_.size() ? jumps_[button] : -1;
}

bool SetSwitch::setButton(PrivateProfile& file, int index, const std::string& button,
                          std::string* error) {
  SetupSet changed = sets_[static_cast<std::size_t>(index)];
  changed.button = button;
  if (!WriteSet(file, changed, changed.name, activeInFile_, error)) return false;
  sets_[static_cast<std::size_t>(index)] = std::move(changed);
  reindex();
  return true;
}

void SetSwitch::setButtons(SetSwitchButtons buttons) {
  buttons_ = std::move(buttons);
  next_ = SwitchButtonIndex(buttons_.next);
  previous_ = SwitchButtonIndex(buttons_.previous);
}

int SetSwitch::neighbour(int step) const {
  const int count = static_cast<int>(sets_.size());
  if (count == 0) return -1;
  const int from = active();
  if (from < 0) return step > 0 ? 0 : count - 1;
  return ((from + step) % count + count) % count;
}

bool SetSwitch::save(PrivateProfile& file, SetupSet set, std::string* error) {
  const int existing = find(set.name);
  // Saved again, a set keeps its own button.
  if (existing >= 0 && set.button.empty())
    set.button = sets_[static_cast<std::size_t>(existing)].button;
  // Saved again under a name that differs only in letter case: the file's section keeps
  // matching, the name shown is the new one.
  if (!WriteSet(file, set, existing >= 0 ? sets_[static_cast<std::size_t>(existing)].name : "",
                set.name, error))
    return false;
  active_ = activeInFile_ = set.name;
  if (existing >= 0)
    sets_[static_cast<std::size_t>(existing)] = std::move(set);
  else
    sets_.push_back(std::move(set));
  reindex();
  return true;
}

bool SetSwitch::rename(PrivateProfile& file, int index, const std::string& name,
                       std::string* error) {
  SetupSet& set = sets_[static_cast<std::size_t>(index)];
  const int other = find(name);
  if (other >= 0 && other != index) {
    if (error)
      *error = "There is a set called " + sets_[static_cast<std::size_t>(other)].name + " already.";
    return false;
  }
  const bool wasActive = index == active();
  const std::string active = wasActive ? name : active_;
  if (!WriteSet(file, {name, set.keys, set.button, set.whole}, set.name, active, error))
    return false;
  set.name = name;
  active_ = activeInFile_ = active;
  reindex();
  return true;
}

bool SetSwitch::remove(PrivateProfile& file, int index, std::string* error) {
  const bool wasActive = index == active();
  const std::string active = wasActive ? std::string() : active_;
  if (!RemoveSet(file, sets_[static_cast<std::size_t>(index)].name, active, error)) return false;
  sets_.erase(sets_.begin() + index);
  active_ = activeInFile_ = active;
  reindex();
  return true;
}

std::vector<IniDocument::Write> SetSwitch::closeWrites() const {
  std::vector<IniDocument::Write> writes = SetSwitchWrites(buttonsInFile_, buttons_);
  if (active_ != activeInFile_) writes.push_back(ActiveSetWrite(active_));
  return writes;
}

}  // namespace korvane
