// SPDX-License-Identifier: GPL-3.0-or-later
// Sets: whole set-ups kept by name. A set is one section, [Set.<name>], whose keys are
// "<Section>/<Key>=<Value>" for every key of the set-up's sections (Resolution and Period
// of [Settings], the two axes' and two buttons' sections, [AxisN], [ButtonN], [HatN] and
// [Pad.*]), whatever keys those sections hold: a set carries keys it does not know. [Sets]
// names the active set (Active=) and the pad's buttons that step through the sets
// (Next=, Previous=). An older reader ignores all of it; the set-up's own sections always
// hold what plays, so such a reader sees the last set played. A set's own Button= key names
// the pad's button that switches to it. The definitions are shared.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "settings/IniDocument.h"
#include "settings/PrivateProfile.h"

namespace korvane {

// Every key of a set, "<Section>/<Key>" with its value, in the order of the file.
using SetKeys = std::vector<std::pair<std::string, std::string>>;

struct SetupSet {
  std::string name;
  SetKeys keys;
  // The pad's button that switches to this set from any other, named as the switch
  // buttons are (its section's Button= key); empty for none.
  std::string button = {};
  // The set holds the whole set-up (Whole=1, as the window saves one; or, without Whole=,
  // all of the 18 keys, as every set the window saved holds them): what it does not name
  // plays as its default. Any other (written by hand) names only what it changes: whatever
  // it does not name stays as it plays.
  bool whole = false;
};

// The pad's buttons that switch to the next and to the previous set, named as the sections
// name them ("Pad.Start", "Button7"); empty for none. Kept for all sets alike, so that a
// player can always switch back.
struct SetSwitchButtons {
  std::string next, previous;
  bool operator==(const SetSwitchButtons&) const = default;
};

struct SetsRead {
  std::vector<SetupSet> sets;  // in the order of the file
  std::string active;          // as Active= names it; empty for none
  SetSwitchButtons buttons;
};

inline constexpr std::string_view kSetsSection = "Sets";

SetsRead ReadSets(const ProfileSnapshot& file);

// Whether `key` of `section` belongs to the set-up a set holds.
bool IsSetupKey(std::string_view section, std::string_view key);

// Every key of the set-up's sections in `document`, as a set keeps them (a key given twice
// once, with its first value).
SetKeys SetupKeys(const IniDocument& document);

// The set's keys back in their own sections, for the set-up's readers: a key a set does not
// hold reads as the readers' base has it (what plays, for a set written by hand) or as its
// default (a whole set).
ProfileSnapshot SetupSnapshot(const SetKeys& keys);

// Why `name` cannot name a set (empty, white space around it, a character a section's
// name cannot hold); empty when it can.
std::string SetNameProblem(std::string_view name);

// The set so named, letter case aside (as the file's section names match), or -1.
int FindSet(const std::vector<SetupSet>& sets, std::string_view name);

// `set` written into the file as its section, and Active naming `active`, in one
// replacement that keeps every other byte. `replacing` names the set it takes the place of: the set
// itself (saved again: its section is changed where it stands), another (renamed: that
// one goes) or none (empty).
bool WriteSet(PrivateProfile& file, const SetupSet& set, std::string_view replacing,
              std::string_view active, std::string* error);

// The set's section removed, and Active naming `active`, in one replacement.
bool RemoveSet(PrivateProfile& file, std::string_view name, std::string_view active,
               std::string* error);

// A set in a file of its own, to keep or share: its section exactly as the settings file
// holds it ([Set.<name>] with the same keys, its Whole= and Button= among them), after a
// comment that says what the file is. The file is replaced whole, atomically.
bool ExportSet(const std::filesystem::path& file, const SetupSet& set, std::string* error);

// The first set `file` holds, read as the settings file's sets are: a file ExportSet wrote,
// or a whole settings file. Only a regular file of at most kLargestSetFile bytes is read.
// Nothing, with the reason in `error`, when it cannot be read or holds no set.
constexpr std::size_t kLargestSetFile = 16u << 20;
std::optional<SetupSet> ImportSet(const std::filesystem::path& file, std::string* error);

IniDocument::Write ActiveSetWrite(std::string_view name);
std::vector<IniDocument::Write> SetSwitchWrites(const SetSwitchButtons& read,
                                                const SetSwitchButtons& now);

// The message for a name that no set has, naming the sets there are:
// "no such set: X (the sets are: A, B)", or that there are none.
std::string NoSuchSetText(std::string_view name, const std::vector<SetupSet>& sets);

// The button a switch button's name names: "ButtonN" (N from 1) is button N - 1, and
// "Pad.<button>" the pad's button of that name, numbered as the capture numbers a pad's
// buttons; -1 for an empty or unknown name.
int SwitchButtonIndex(std::string_view name);

}  // namespace korvane
