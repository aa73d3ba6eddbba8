// SPDX-License-Identifier: GPL-3.0-or-later
// The sets a host can switch between (settings/SetSettings): held in memory from the
// start on, so that a switch reads no file; the user's saves, renames and deletions are
// written at once, the active set and the pad's switch buttons at the close. The pad's
// switch buttons are looked up by number, without allocating, on the joystick path, and a
// set by name through an index: thousands of sets cost no search through all of them.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "services/MultimediaServices.h"
#include "settings/SetSettings.h"

namespace korvane {

class SetSwitch {
 public:
  // What the start read.
  void read(SetsRead read);

  const std::vector<SetupSet>& sets() const { return sets_; }
  // The active set's place, or -1 when none is (no sets, or Active names none of them).
  int active() const { return find(active_); }
  // The set so named, letter case aside, as FindSet finds it; -1 for none.
  int find(std::string_view name) const;
  const std::string& activeName() const { return active_; }
  void setActive(int index) { active_ = sets_[static_cast<std::size_t>(index)].name; }

  const SetSwitchButtons& buttons() const { return buttons_; }
  void setButtons(SetSwitchButtons buttons);
  // Whether `button` (numbered from 0, as the capture numbers them) switches sets: the
  // next, the previous, or a set's own button.
  bool switches(unsigned button) const {
    const int b = static_cast<int>(button);
    return b == next_ || b == previous_ || (button < jumps_.size() && jumps_[button] >= 0);
  }
  // The set that `button` switches to; -1 when there are no sets or it switches none.
  int target(unsigned button) const;
  // The set `step` places from the active one, round the list; from none, the first or the
  // last. -1 when there are no sets.
  int neighbour(int step) const;

  // The user's edits, each written into `file` at once in one replacement, the memory
  // changed only when it was: a set saved (a new one, or one of that name again, which
  // keeps its own button) becomes the active one; a rename keeps the set's place; deleting the
  // active set leaves none.
  bool save(PrivateProfile& file, SetupSet set, std::string* error);
  bool rename(PrivateProfile& file, int index, const std::string& name, std::string* error);
  bool remove(PrivateProfile& file, int index, std::string* error);
  // Set `index`'s own button (empty: none), written into its section at once.
  bool setButton(PrivateProfile& file, int index, const std::string& button, std::string* error);

  // The close's writes: Active and the switch buttons where they differ from the file.
  std::vector<IniDocument::Write> closeWrites() const;

 private:
  std::vector<SetupSet> sets_;
  std::string active_;
  std::string activeInFile_;  // what Active holds in the file
  SetSwitchButtons buttons_, buttonsInFile_;
  int next_ = -1, previous_ = -1;
  // By the button's number: the first set whose own button it is; -1 for none.
  std::array<int, kJoyInputButtons> jumps_{};
  std::unordered_map<std::string, int> places_;  // the first set of each lowered name
  void reindex();                                // after every change of the sets' names or buttons
};

}  // namespace korvane
