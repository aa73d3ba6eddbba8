// SPDX-License-Identifier: GPL-3.0-or-later
// The sets a host can switch between (settings/SetSettings): held in memory from the
// start on, so that a switch reads no file; the user's saves, renames and deletions are
// written at once, the active set and the pad's switch buttons at the close. The pad's
// switch buttons are looked up by number, without allocating, on the joystick path.
#pragma once

#include <string>
#include <vector>

#include "settings/SetSettings.h"

namespace korvane {

class SetSwitch {
 public:
  // What the start read.
  void read(SetsRead read);

  const std::vector<SetupSet>& sets() const { return sets_; }
  // The active set's place, or -1 when none is (no sets, or Active names none of them).
  int active() const { return FindSet(sets_, active_); }
  const std::string& activeName() const { return active_; }
  void setActive(int index) { active_ = sets_[static_cast<std::size_t>(index)].name; }

  const SetSwitchButtons& buttons() const { return buttons_; }
  void setButtons(SetSwitchButtons buttons);
  // +1 for the button that switches to the next set, -1 for the previous one, 0 for any
  // other button (numbered from 0, as the capture numbers them).
  int stepOf(unsigned button) const {
    if (static_cast<int>(button) == next_) return 1;
    if (static_cast<int>(button) == previous_) return -1;
    return 0;
  }
  // The set `step` places from the active one, round the list; from none, the first or the
  // last. -1 when there are no sets.
  int neighbour(int step) const;

  // The user's edits, each written into `file` at once in one replacement, the memory
  // changed only when it was: a set saved (a new one, or one of that name again) becomes
  // the active one; a rename keeps the set's place; deleting the active set leaves none.
  bool save(PrivateProfile& file, SetupSet set, std::string* error);
  bool rename(PrivateProfile& file, int index, const std::string& name, std::string* error);
  bool remove(PrivateProfile& file, int index, std::string* error);

  // The close's writes: Active and the switch buttons where they differ from the file.
  std::vector<IniDocument::Write> closeWrites() const;

 private:
  std::vector<SetupSet> sets_;
  std::string active_;
  std::string activeInFile_;  // what Active holds in the file
  SetSwitchButtons buttons_, buttonsInFile_;
  int next_ = -1, previous_ = -1;
};

}  // namespace korvane
