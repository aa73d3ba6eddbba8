// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/MidiInSettings.h"

#include <algorithm>
#include <array>
#include <utility>

#include "services/SameName.h"

namespace korvane {

namespace {

constexpr std::size_t kNameBuffer = 1024;

constexpr std::array<std::pair<LightFrom, std::string_view>, 5> kLights = {{
    {LightFrom::Controller, "Controller"},
    {LightFrom::Notes, "Notes"},
    {LightFrom::Set, "Set"},
    {LightFrom::Octave, "Octave"},
    {LightFrom::Shift, "Shift"},
}};

int Limited(int value, int low, int high) {
  return std::clamp(value, low, high);
}

}  // namespace

std::string_view InputKindText(MidiInKind kind) {
  switch (kind) {
    case MidiInKind::Alsa:
      return "ALSA";
    case MidiInKind::Jack:
      return "JACK";
    case MidiInKind::Virtual:
      return "Virtual";
    case MidiInKind::WinMm:
      return "WinMM";
  }
  return {};
}

std::optional<MidiInKind> InputKindFromText(std::string_view text) {
  for (const MidiInKind kind :
       {MidiInKind::Alsa, MidiInKind::Jack, MidiInKind::Virtual, MidiInKind::WinMm})
    if (SameName(text, InputKindText(kind))) return kind;
  return std::nullopt;
}

std::string_view LightFromText(LightFrom light) {
  for (const auto& [value, text] : kLights)
    if (value == light) return text;
  return {};
}

MidiInSettings ReadMidiInSettings(const ProfileSnapshot& file) {
  MidiInSettings s;
  s.input.kind = InputKindFromText(file.getString(kMidiInSection, "Kind", "", kNameBuffer));
  if (s.input.kind) s.input.name = file.getString(kMidiInSection, "Name", "", kNameBuffer);
  if (s.input.name.empty()) s.input.kind.reset();
  s.followClock = file.getInt(kMidiInSection, "Clock", 0) != 0;
  PadFeedbackChoice& f = s.feedback;
  if (SameName(file.getString(kPadFeedbackSection, "Rumble", "", 32), "Notes"))
    f.rumble = RumbleFrom::Notes;
  f.rumbleChannel = Limited(file.getInt(kPadFeedbackSection, "RumbleChannel", 0), 0, 16);
  const std::string light = file.getString(kPadFeedbackSection, "Light", "", 32);
  for (const auto& [value, text] : kLights)
    if (SameName(light, text)) f.light = value;
  f.lightController = Limited(file.getInt(kPadFeedbackSection, "LightController", 1), 0, 127);
  f.lightChannel = Limited(file.getInt(kPadFeedbackSection, "LightChannel", 0), 0, 16);
  return s;
}

std::vector<IniDocument::Write> MidiInWrites(const MidiInSettings& read,
                                             const MidiInSettings& now) {
  std::vector<IniDocument::Write> writes;
  const std::string in(kMidiInSection), pad(kPadFeedbackSection);
  if (now.input != read.input) {
    writes.push_back(
        {in, "Kind", now.input.kind ? std::string(InputKindText(*now.input.kind)) : ""});
    writes.push_back({in, "Name", now.input.kind ? now.input.name : ""});
  }
  if (now.followClock != read.followClock)
    writes.push_back({in, "Clock", now.followClock ? "1" : "0"});
  const PadFeedbackChoice &was = read.feedback, &is = now.feedback;
  if (is.rumble != was.rumble)
    writes.push_back({pad, "Rumble", is.rumble == RumbleFrom::Notes ? "Notes" : ""});
  if (is.rumbleChannel != was.rumbleChannel)
    writes.push_back({pad, "RumbleChannel", std::to_string(is.rumbleChannel)});
  if (is.light != was.light) writes.push_back({pad, "Light", std::string(LightFromText(is.light))});
  if (is.lightController != was.lightController)
    writes.push_back({pad, "LightController", std::to_string(is.lightController)});
  if (is.lightChannel != was.lightChannel)
    writes.push_back({pad, "LightChannel", std::to_string(is.lightChannel)});
  return writes;
}

}  // namespace korvane
