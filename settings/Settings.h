// SPDX-License-Identifier: GPL-3.0-or-later
// The settings file: its place, one-key reads and writes, the load of the user's choices
// at start and their save at close. The [Controllers] section is only read, by the
// definition reader.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/ControllerTemplate.h"
#include "engine/DefinitionReader.h"
#include "services/MultimediaServices.h"
#include "settings/PrivateProfile.h"

namespace korvane {

inline constexpr std::string_view kSettingsFileName = "korvane.ini";

// The definition reader's view of the file read once; the snapshot must outlive it.
ProfileReader MakeProfileReader(const ProfileSnapshot& profile);

// "korvane.ini" in the directory of `executable`, the path kept whole however long.
std::filesystem::path SettingsFileFor(const std::filesystem::path& executable);

// The user's own folder for Korvane's settings: $XDG_CONFIG_HOME/korvane, or
// ~/.config/korvane with ~ from $HOME or else the user's entry in the password database;
// on Windows %APPDATA%\Korvane. Empty when none is known.
std::filesystem::path UserConfigDirectory();

// The starter settings of an installed program: <prefix>/share/korvane/korvane.ini for a
// program in <prefix>/bin (the folders the build was configured to install to), when that
// file exists. Empty for a program run from its build tree or from a folder of its own.
std::filesystem::path InstalledStarterFor(const std::filesystem::path& executable);

// Where an installed program's settings live: in `userDirectory`, whoever runs it, root
// included, so that nothing is ever written into the installation. At the first start
// the file is made there as a copy of `source`, so that its definitions come along; once
// made, that copy is never replaced.
std::filesystem::path ChooseInstalledSettingsFile(const std::filesystem::path& source,
                                                  const std::filesystem::path& userDirectory);

// Where the settings live. Beside the program while its directory holds a writable
// settings file or can hold one, as a portable installation expects. Otherwise (an
// installed program in a directory its user cannot write) in `userDirectory`, where the
// file is first made as a copy of the one beside the program, so that its definitions
// come along; once made, that copy is never replaced.
std::filesystem::path ChooseSettingsFile(const std::filesystem::path& besideProgram,
                                         const std::filesystem::path& userDirectory);

// The settings file of the running program, whatever the current directory is: the
// installed program's rule when it is installed, otherwise the one beside the program.
// When the system does not tell the executable's path, the bare name (the current
// directory).
std::filesystem::path SettingsFile();

// The settings file as the program reads it at start, once for the definitions and the
// user's choices: leftovers of a save that was killed are removed first, and a file that
// looks cut short (unreadable, empty, not text, no [Controllers]) is read again after a
// pause.
ProfileSnapshot ReadSettingsFile(const std::filesystem::path& file);

std::int32_t ReadSetting(const ProfileSnapshot& file, std::string_view section,
                         std::string_view key, std::int32_t defaultValue);

// The 18 keys of the user's choices, section and key, in the order the save writes them.
inline constexpr std::array<std::pair<std::string_view, std::string_view>, 18> kEighteenKeys = {{
    {"Settings", "Resolution"},
    {"Settings", "Period"},
    {"HorisontalAxis", "xChannel"},
    {"HorisontalAxis", "xReverse"},
    {"HorisontalAxis", "xStop"},
    {"HorisontalAxis", "xCenterPosition"},
    {"HorisontalAxis", "xSensitivityPosition"},
    {"HorisontalAxis", "xControllerID"},
    {"VerticalAxis", "yChannel"},
    {"VerticalAxis", "yReverse"},
    {"VerticalAxis", "yStop"},
    {"VerticalAxis", "yCenterPosition"},
    {"VerticalAxis", "ySensitivityPosition"},
    {"VerticalAxis", "yControllerID"},
    {"Button1", "b1ControllerID"},
    {"Button1", "b1Channel"},
    {"Button2", "b2ControllerID"},
    {"Button2", "b2Channel"},
}};

// The spin edits Resolution and Period hold 10 to 1000.
inline constexpr int kSpinEditMin = 10;
inline constexpr int kSpinEditMax = 1000;

// The defaults of the 18 keys, given once: what a file without them reads as, and so what
// LoadedSettings holds before a load. An axis's and a button's own are the engine's slot's
// (AxisDefaults), the channel counted 1 to 16 as the file and the window count it.
inline constexpr std::int32_t kResolutionDefault = 0;  // the spin edit raises it to 10
inline constexpr std::int32_t kPeriodDefault = 50;
inline constexpr std::int32_t kControllerIdDefault = 0;  // the first entry, where there is one
inline constexpr bool kVerticalReverseDefault = true;    // a new installation reverses it

// What one axis's controls show after the load.
struct AxisControls {
  bool revChecked = false;
  int channel = AxisDefaults().Channel + 1;  // 1 to 16
  bool pauseDown = false;
  int centerPosition = AxisDefaults().Center;     // 0 to 10
  int sensPosition = AxisDefaults().Sensitivity;  // 0 to 10
  DefinitionChoice definition = kNoDefinition;    // the list's selection
  bool operator==(const AxisControls&) const = default;
};

// What one button's controls show after the load.
struct ButtonControls {
  int channel = AxisDefaults().Channel + 1;  // 1 to 16
  DefinitionChoice definition = kNoDefinition;
  bool operator==(const ButtonControls&) const = default;
};

// What the window's controls show after the load, to be set without running their
// handlers: the handlers' effects are already in the records. Before a load: what a file
// without the keys (and lists without entries) gives.
struct LoadedSettings {
  int resolution = std::clamp<int>(kResolutionDefault, kSpinEditMin, kSpinEditMax);
  int period = std::clamp<int>(kPeriodDefault, kSpinEditMin, kSpinEditMax);
  AxisControls x;
  AxisControls y{.revChecked = kVerticalReverseDefault};
  ButtonControls b1, b2;
  bool operator==(const LoadedSettings&) const = default;
};

// Reads the user's choices into ResolutionValue, PeriodValue and the four slots (their
// templates untouched) as the window's controls leave them when the values are set on
// them, and gives what the controls then show. A value beyond its control's bounds is
// limited to them in the records too, so that what the window shows is what plays and
// what the close saves. `definitions` tells how many entries the axis lists and the
// button lists hold.
// A key the file does not hold reads as `base` shows it when given (what plays, for a set
// that names only some keys), else as its default.
LoadedSettings LoadSettings(const ProfileSnapshot& file, const DefinitionCounts& definitions,
                            Records& records, const LoadedSettings* base = nullptr);

// The controls' states that the save takes instead of the slots' fields.
struct SavedControls {
  bool xPauseDown = false;
  bool yPauseDown = false;
  // The four lists' selections (kNoDefinition when a list has none).
  DefinitionChoice xDefinition = kNoDefinition;
  DefinitionChoice yDefinition = kNoDefinition;
  DefinitionChoice b1Definition = kNoDefinition;
  DefinitionChoice b2Definition = kNoDefinition;
};

// What the controls show for the records and the controls' own states: what LoadSettings
// would give for the file the close writes of them.
LoadedSettings ShownSettings(const Records& records, const SavedControls& controls);

struct SaveResult {
  bool saved = true;
  std::string message;  // when not saved: names the file and the reason, for an error box
};

// The 18 keys of the user's choices as writes, section by section.
std::vector<IniDocument::Write> SettingsWrites(const Records& records,
                                               const SavedControls& controls);

// Writes the 18 keys of the user's choices, section by section, and then `more` (the
// close's other keys: the gamepad's, the output's), in one replacement of the file: all of
// them or none.
SaveResult SaveSettings(PrivateProfile& file, const Records& records, const SavedControls& controls,
                        std::span<const IniDocument::Write> more = {});

// The output chosen last, in its own section, by kind and full port name (never by its
// place in the list, which changes):
//   [Output]
//   Kind=JACK        (or ALSA, Virtual, Synth; empty when the user chose "None")
//   Name=<full port name>
struct OutputChoice {
  std::optional<MidiOutKind> kind;  // none: the user chose "None"
  std::string name;
};

// The kind as the file spells it, and back; nullopt for a text that names no kind.
std::string_view OutputKindText(MidiOutKind kind);
std::optional<MidiOutKind> OutputKindFromText(std::string_view text);

// The remembered output; nullopt when the file remembers none (no Kind key), so that a file
// without the section behaves as before. A Kind the program does not know reads as "None".
std::optional<OutputChoice> LoadOutputChoice(const ProfileSnapshot& file);

// The two keys, as writes for a save. The window saves them only when the user chose an
// output in the run.
std::vector<IniDocument::Write> OutputChoiceWrites(const OutputChoice& choice);

}  // namespace korvane
