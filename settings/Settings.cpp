// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/Settings.h"

#include "settings/DefinitionsFile.h"
#include "settings/SettingsPlace.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <system_error>
#include <vector>

namespace korvane {

ProfileReader MakeProfileReader(const ProfileSnapshot& profile) {
  return [&profile](std::string_view section, std::string_view key, std::size_t bufferSize) {
    return profile.getString(section, key, "", bufferSize);
  };
}

namespace {

constexpr int kLastChannelIndex = 15;
constexpr int kLastBarPosition = 10;

// The spin edit limits the value (read as 16 bits), and so does the record: a Period of
// 2 would poll every 2 ms while the window shows 10.
int LoadSpinEdit(std::int32_t read, std::uint16_t& value) {
  value = static_cast<std::uint16_t>(
      std::clamp<int>(static_cast<std::uint16_t>(read), kSpinEditMin, kSpinEditMax));
  return value;
}

// The group limits the index and its click handler copies it whenever the selection
// moves; when it stays on entry 0 the slot already holds 0.
int LoadChannel(std::int32_t read, std::uint8_t& channel) {
  channel = static_cast<std::uint8_t>(static_cast<std::uint32_t>(read) - 1u);
  channel = std::min<std::uint8_t>(channel, kLastChannelIndex);
  return channel;
}

// A scroll bar limits its position (read as 8 bits), and so does the slot: a centre of 253
// would make the axis an on/off switch while the bar shows 10.
int LoadBar(std::int32_t read, std::uint8_t& field) {
  field = std::min<std::uint8_t>(static_cast<std::uint8_t>(read), kLastBarPosition);
  return field;
}

// A list selects the entry at the index, or none when it has no such entry.
int LoadList(std::int32_t read, int entries, std::uint8_t& controllerId) {
  controllerId = static_cast<std::uint8_t>(read);
  return controllerId < entries ? controllerId : -1;
}

struct AxisKeys {
  std::string_view section, channel, reverse, stop, center, sensitivity, controllerId;
  std::int32_t reverseDefault;
};

constexpr AxisKeys kHorizontal{"HorisontalAxis",  "xChannel",
                               "xReverse",        "xStop",
                               "xCenterPosition", "xSensitivityPosition",
                               "xControllerID",   LoadedSettings{}.x.revChecked};
constexpr AxisKeys kVertical{"VerticalAxis",    "yChannel",
                             "yReverse",        "yStop",
                             "yCenterPosition", "ySensitivityPosition",
                             "yControllerID",   LoadedSettings{}.y.revChecked};

struct ButtonKeys {
  std::string_view section, controllerId, channel;
};

constexpr ButtonKeys kButton1{"Button1", "b1ControllerID", "b1Channel"};
constexpr ButtonKeys kButton2{"Button2", "b2ControllerID", "b2Channel"};

constexpr std::string_view kSettingsSection = "Settings";

// A key the file does not hold reads as `base` shows it, when there is a base; else as its
// default.
AxisControls LoadAxis(const ProfileSnapshot& file, const AxisKeys& keys, int entries,
                      ControlSlot& slot, const AxisControls* base) {
  const AxisControls defaults = base ? *base : AxisControls{.revChecked = keys.reverseDefault != 0};
  const std::int32_t channel = ReadSetting(file, keys.section, keys.channel, defaults.channel);
  slot.Reverse = ReadSetting(file, keys.section, keys.reverse, defaults.revChecked ? 1 : 0) == 1;
  slot.Stop = ReadSetting(file, keys.section, keys.stop, defaults.pauseDown ? 1 : 0) == 1;
  const std::int32_t center = ReadSetting(file, keys.section, keys.center, defaults.centerPosition);
  const std::int32_t sensitivity =
      ReadSetting(file, keys.section, keys.sensitivity, defaults.sensPosition);
  const std::int32_t controllerId = ReadSetting(file, keys.section, keys.controllerId,
                                                base ? base->definition : kControllerIdDefault);

  AxisControls shown;
  shown.revChecked = slot.Reverse;
  shown.channel = LoadChannel(channel, slot.Channel) + 1;
  shown.pauseDown = slot.Stop;
  shown.centerPosition = LoadBar(center, slot.Center);
  shown.sensPosition = LoadBar(sensitivity, slot.Sensitivity);
  shown.definition = LoadList(controllerId, entries, slot.ControllerID);
  return shown;
}

ButtonControls LoadButton(const ProfileSnapshot& file, const ButtonKeys& keys, int entries,
                          ControlSlot& slot, const ButtonControls* base) {
  const std::int32_t controllerId = ReadSetting(file, keys.section, keys.controllerId,
                                                base ? base->definition : kControllerIdDefault);
  const std::int32_t channel =
      ReadSetting(file, keys.section, keys.channel, (base ? *base : ButtonControls{}).channel);
  ButtonControls shown;
  shown.channel = LoadChannel(channel, slot.Channel) + 1;
  shown.definition = LoadList(controllerId, entries, slot.ControllerID);
  return shown;
}

// The writes of one save, in the order they are made.
class SettingWrites {
 public:
  void add(std::string_view section, std::string_view key, std::int32_t value) {
    writes_.push_back({std::string(section), std::string(key), std::to_string(value)});
  }
  void append(std::span<const IniDocument::Write> more) {
    writes_.insert(writes_.end(), more.begin(), more.end());
  }
  const std::vector<IniDocument::Write>& writes() const { return writes_; }

 private:
  std::vector<IniDocument::Write> writes_;
};

// The pause key comes from the pause button: the slot's Stop is forced on while the
// capture is stopped. The controller key is the list's selection, not the slot's field.
void AddAxis(SettingWrites& out, const AxisKeys& keys, const ControlSlot& slot, bool pauseDown,
             int listIndex) {
  out.add(keys.section, keys.channel, slot.Channel + 1);
  out.add(keys.section, keys.reverse, slot.Reverse ? 1 : 0);
  out.add(keys.section, keys.stop, pauseDown ? 1 : 0);
  out.add(keys.section, keys.center, slot.Center);
  out.add(keys.section, keys.sensitivity, slot.Sensitivity);
  out.add(keys.section, keys.controllerId, listIndex);
}

void AddButton(SettingWrites& out, const ButtonKeys& keys, const ControlSlot& slot, int listIndex) {
  out.add(keys.section, keys.controllerId, listIndex);
  out.add(keys.section, keys.channel, slot.Channel + 1);
}

}  // namespace

std::filesystem::path SettingsFileFor(const std::filesystem::path& executable) {
  return executable.parent_path() / kSettingsFileName;
}

std::filesystem::path InstalledStarterFor(const std::filesystem::path& executable) {
  const std::filesystem::path bin = executable.parent_path();
  if (bin.filename() != std::filesystem::path(KORVANE_INSTALL_BINDIR).filename()) return {};
  const std::filesystem::path starter = bin / KORVANE_STARTER_FROM_BIN;
  std::error_code ec;
  return std::filesystem::is_regular_file(starter, ec) ? starter.lexically_normal()
                                                       : std::filesystem::path();
}

namespace {

// A save replaces the file through its directory, so both must be writable.
bool CanKeepSettingsAt(const std::filesystem::path& file) {
  std::error_code ec;
  const std::filesystem::path directory = file.has_parent_path() ? file.parent_path() : ".";
  return MayWrite(directory) && (!std::filesystem::exists(file, ec) || MayWrite(file));
}

// The user's copy of the file beside the program: the same bytes in a file of the user's
// usual mode, never the source's (an installed file is often read-only, and a read-only
// copy would refuse every save).
bool CopyForUser(const std::filesystem::path& from, const std::filesystem::path& to) {
  const TextFileRead read = ReadTextFile(from);
  std::string error;
  return read.status == TextFileRead::Status::Read && ReplaceTextFile(to, read.text, error);
}

}  // namespace

std::filesystem::path ChooseSettingsFile(const std::filesystem::path& besideProgram,
                                         const std::filesystem::path& userDirectory) {
  if (CanKeepSettingsAt(besideProgram) || userDirectory.empty()) return besideProgram;
  return ChooseInstalledSettingsFile(besideProgram, userDirectory);
}

std::filesystem::path ChooseInstalledSettingsFile(const std::filesystem::path& source,
                                                  const std::filesystem::path& userDirectory) {
  // Without any home the starter is only read; a save then reports why it failed.
  if (userDirectory.empty()) return source;
  const std::filesystem::path userFile = userDirectory / kSettingsFileName;
  std::error_code ec;
  if (std::filesystem::exists(userFile, ec)) return userFile;
  std::filesystem::create_directories(userDirectory, ec);
  if (!std::filesystem::exists(source, ec)) return userFile;  // the first save creates it
  // Without the copy the program still reads its definitions from the source; the save
  // there then reports why it failed.
  return CopyForUser(source, userFile) ? userFile : source;
}

std::filesystem::path SettingsFile() {
  std::error_code ec;
  const std::filesystem::path executable = RunningExecutable();
  if (executable.empty()) return std::filesystem::path(kSettingsFileName);
  const std::filesystem::path besideProgram = SettingsFileFor(executable);
  const std::filesystem::path starter = InstalledStarterFor(executable);
  if (starter.empty()) return ChooseSettingsFile(besideProgram, UserConfigDirectory());
  // An installation made before the starter moved to the data folder may still hold the
  // user's own file beside the program: that one carries their definitions over.
  const bool older = std::filesystem::exists(besideProgram, ec);
  return ChooseInstalledSettingsFile(older ? besideProgram : starter, UserConfigDirectory());
}

ProfileSnapshot ReadSettingsFile(const std::filesystem::path& file) {
  RemoveLeftoverFiles(file);
  // Caught in the middle of another editor's save, the start would find no definitions,
  // choose none, and the close would save that over every choice.
  return ProfileSnapshot(ReadSettled(file, kCutShortPause, false));
}

std::int32_t ReadSetting(const ProfileSnapshot& file, std::string_view section,
                         std::string_view key, std::int32_t defaultValue) {
  return file.getInt(section, key, defaultValue);
}

LoadedSettings LoadSettings(const ProfileSnapshot& file, const DefinitionCounts& definitions,
                            Records& records, const LoadedSettings* base) {
  LoadedSettings shown;
  const std::int32_t resolution = ReadSetting(file, kSettingsSection, "Resolution",
                                              base ? base->resolution : kResolutionDefault);
  const std::int32_t period =
      ReadSetting(file, kSettingsSection, "Period", base ? base->period : kPeriodDefault);
  shown.resolution = LoadSpinEdit(resolution, records.ResolutionValue);
  shown.period = LoadSpinEdit(period, records.PeriodValue);
  shown.x =
      LoadAxis(file, kHorizontal, definitions.sliders, records.xSlot, base ? &base->x : nullptr);
  shown.y =
      LoadAxis(file, kVertical, definitions.sliders, records.ySlot, base ? &base->y : nullptr);
  shown.b1 =
      LoadButton(file, kButton1, definitions.buttons, records.b1Slot, base ? &base->b1 : nullptr);
  shown.b2 =
      LoadButton(file, kButton2, definitions.buttons, records.b2Slot, base ? &base->b2 : nullptr);
  return shown;
}

LoadedSettings ShownSettings(const Records& records, const SavedControls& controls) {
  auto axis = [](const ControlSlot& slot, bool pauseDown, DefinitionChoice definition) {
    return AxisControls{slot.Reverse, slot.Channel + 1, pauseDown,
                        slot.Center,  slot.Sensitivity, definition};
  };
  LoadedSettings shown;
  shown.resolution = records.ResolutionValue;
  shown.period = records.PeriodValue;
  shown.x = axis(records.xSlot, controls.xPauseDown, controls.xDefinition);
  shown.y = axis(records.ySlot, controls.yPauseDown, controls.yDefinition);
  shown.b1 = {records.b1Slot.Channel + 1, controls.b1Definition};
  shown.b2 = {records.b2Slot.Channel + 1, controls.b2Definition};
  return shown;
}

std::vector<IniDocument::Write> SettingsWrites(const Records& records,
                                               const SavedControls& controls) {
  SettingWrites out;
  out.add(kSettingsSection, "Resolution", records.ResolutionValue);
  out.add(kSettingsSection, "Period", records.PeriodValue);
  AddAxis(out, kHorizontal, records.xSlot, controls.xPauseDown, controls.xDefinition);
  AddAxis(out, kVertical, records.ySlot, controls.yPauseDown, controls.yDefinition);
  AddButton(out, kButton1, records.b1Slot, controls.b1Definition);
  AddButton(out, kButton2, records.b2Slot, controls.b2Definition);
  return out.writes();
}

SaveResult SaveSettings(PrivateProfile& file, const Records& records, const SavedControls& controls,
                        std::span<const IniDocument::Write> more) {
  SettingWrites out;
  out.append(SettingsWrites(records, controls));
  out.append(more);

  std::string reason;
  if (!file.writeStrings(out.writes(), &reason)) {
    return {false, "The settings could not be saved to " + file.path().string() + ": " + reason};
  }
  return {};
}

namespace {

constexpr std::string_view kOutputSection = "Output";
// Room for the longest JACK port name (client and port name fields) and then some.
constexpr std::size_t kOutputNameBuffer = 1024;

constexpr struct {
  MidiOutKind kind;
  std::string_view text;
} kKindTexts[] = {{MidiOutKind::Jack, "JACK"},
                  {MidiOutKind::Alsa, "ALSA"},
                  {MidiOutKind::Virtual, "Virtual"},
                  {MidiOutKind::Synth, "Synth"},
                  {MidiOutKind::WinMm, "WinMM"}};

}  // namespace

std::string_view OutputKindText(MidiOutKind kind) {
  for (const auto& k : kKindTexts)
    if (k.kind == kind) return k.text;
  return {};
}

std::optional<MidiOutKind> OutputKindFromText(std::string_view text) {
  for (const auto& k : kKindTexts)
    if (k.text == text) return k.kind;
  return std::nullopt;
}

std::optional<OutputChoice> LoadOutputChoice(const ProfileSnapshot& file) {
  // A marker no value can hold tells a missing key from an empty one.
  constexpr std::string_view kMissing = "\n";
  const std::string kind = file.getString(kOutputSection, "Kind", kMissing, kOutputNameBuffer);
  if (kind == kMissing) return std::nullopt;
  OutputChoice choice;
  choice.kind = OutputKindFromText(kind);
  if (choice.kind) choice.name = file.getString(kOutputSection, "Name", "", kOutputNameBuffer);
  if (choice.name.empty()) choice.kind.reset();
  return choice;
}

std::vector<IniDocument::Write> OutputChoiceWrites(const OutputChoice& choice) {
  const std::string_view kind = choice.kind ? OutputKindText(*choice.kind) : std::string_view();
  const std::string_view name = choice.kind ? std::string_view(choice.name) : std::string_view();
  const std::string section(kOutputSection);
  return {{section, "Kind", std::string(kind)}, {section, "Name", std::string(name)}};
}

}  // namespace korvane
