// SPDX-License-Identifier: GPL-3.0-or-later
// The MIDI input and what it makes the pad do, in sections of their own (an old reader
// passes them over; a file without them listens to nothing and gives no such feedback):
//   [MidiIn]
//   Kind=JACK          (or ALSA, Virtual, WinMM on Windows; empty: none)
//   Name=<full port name>
//   Clock=1            the arpeggios follow the input's MIDI clock instead of their tempo
//   [PadFeedback]
//   Rumble=Notes       each incoming note on rumbles the pad, as strong as its velocity
//   RumbleChannel=0    the notes of channel 1 to 16 only; 0: of every channel
//   Light=Controller   the light's colour: Controller (its value around the colour wheel),
//                      Notes (the note's pitch class), or the state, with or without an
//                      input: Set (the set that plays), Octave (the octave shift), Shift
//                      (the shift layer); empty: none
//   LightController=1  the controller's number (0 to 127) for Light=Controller
//   LightChannel=0     the channel of the controller or the notes; 0: every channel
// The close writes a key only when its value changed in the run.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "services/MidiInput.h"
#include "settings/IniDocument.h"
#include "settings/PrivateProfile.h"

namespace korvane {

inline constexpr std::string_view kMidiInSection = "MidiIn";
inline constexpr std::string_view kPadFeedbackSection = "PadFeedback";

struct InputChoice {
  std::optional<MidiInKind> kind;  // none: no input
  std::string name;
  bool operator==(const InputChoice&) const = default;
};

enum class RumbleFrom : std::uint8_t { None, Notes };
enum class LightFrom : std::uint8_t { None, Controller, Notes, Set, Octave, Shift };

struct PadFeedbackChoice {
  RumbleFrom rumble = RumbleFrom::None;
  int rumbleChannel = 0;  // 1 to 16; 0: every channel
  LightFrom light = LightFrom::None;
  int lightController = 1;  // 0 to 127
  int lightChannel = 0;     // 1 to 16; 0: every channel
  bool operator==(const PadFeedbackChoice&) const = default;
};

struct MidiInSettings {
  InputChoice input;
  bool followClock = false;
  PadFeedbackChoice feedback;
  bool operator==(const MidiInSettings&) const = default;
};

std::string_view InputKindText(MidiInKind kind);
std::optional<MidiInKind> InputKindFromText(std::string_view text);
std::string_view LightFromText(LightFrom light);

// What the file holds; values out of their ranges are limited to them, words the program
// does not know read as none.
MidiInSettings ReadMidiInSettings(const ProfileSnapshot& file);
// The close's writes: the keys whose value differs from what the start read.
std::vector<IniDocument::Write> MidiInWrites(const MidiInSettings& read, const MidiInSettings& now);

}  // namespace korvane
