// SPDX-License-Identifier: GPL-3.0-or-later
// The joystick the user chose, kept by SDL's GUID and name so that it is found again
// after a restart or a replug, wherever it then sits in the list.
#pragma once

#include <cstring>
#include <string>

#include "services/MultimediaServices.h"

namespace korvane {

struct JoystickChoice {
  std::string guid;  // empty, with an empty name: nothing chosen, the first joystick plays
  std::string name;

  bool chosen() const { return !guid.empty() || !name.empty(); }
  bool operator==(const JoystickChoice&) const = default;
};

// A caps field as one line of text: control characters become blanks, and blanks at the
// ends go, so that the settings file keeps it as it is.
inline std::string CapsText(const char* field, std::size_t size) {
  std::string text(field, strnlen(field, size));
  for (char& c : text)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

inline JoystickChoice ChoiceOf(const JoyCaps& caps) {
  return {CapsText(caps.szGuid, sizeof caps.szGuid), CapsText(caps.szPname, sizeof caps.szPname)};
}

// Whether `found` is the chosen joystick itself, or one of its model that reports its name
// differently (the same GUID).
inline bool IsChoice(const JoystickChoice& choice, const JoystickChoice& found) {
  return found == choice || (!choice.guid.empty() && found.guid == choice.guid);
}

// The chosen joystick's number among `count` joysticks, each told by `identity(id,
// found)` (false when it cannot be read): the first with the same GUID and name, else the
// first with the same GUID (a model that reports its name differently); -1 when it is not
// among them. With nothing chosen, the first joystick.
template <class Identity>
int FindJoystickAmong(const JoystickChoice& choice, unsigned count, Identity identity) {
  if (!choice.chosen()) return count > 0 ? 0 : -1;
  int sameGuid = -1;
  for (unsigned id = 0; id < count; ++id) {
    JoystickChoice found;
    if (!identity(id, found)) continue;
    if (found == choice) return static_cast<int>(id);
    if (sameGuid < 0 && !choice.guid.empty() && found.guid == choice.guid)
      sameGuid = static_cast<int>(id);
  }
  return sameGuid;
}

// The same among the joysticks connected now.
inline int FindJoystick(const JoystickChoice& choice, MultimediaServices& services) {
  return FindJoystickAmong(choice, services.joyGetNumDevs(),
                           [&](unsigned id, JoystickChoice& found) {
                             JoyCaps caps;
                             if (services.joyGetDevCaps(id, caps) != JOYERR_NOERROR) return false;
                             found = ChoiceOf(caps);
                             return true;
                           });
}

}  // namespace korvane
