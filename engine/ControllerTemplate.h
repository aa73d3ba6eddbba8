// SPDX-License-Identifier: GPL-3.0-or-later
// Controller definitions in ready-to-send form, and the per-input slots that use them.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "engine/ArpeggioState.h"
#include "engine/PlayMode.h"
#include "engine/SoloState.h"
#include "engine/StrumState.h"
#include "services/InputKind.h"
#include "services/MultimediaServices.h"

namespace korvane {

// How an axis's value follows the stick (engine/PlayingOptions.h).
enum class CurveKind : std::uint8_t { Linear, Exponential, Logarithmic, SCurve };

constexpr int kTemplateBytes = 11;  // message bytes one definition can hold
constexpr int kTemplateCount = 128;

struct ControllerTemplate {
  std::int32_t Bottom = 0;
  std::int32_t Top = 0;
  std::int32_t HalfSpan = 0;   // (Top - Bottom) div 2, for axis templates
  std::uint8_t ByteCount = 0;  // leading entries of Bytes that are sent, at most 11
  std::uint8_t LowSlot = 0;    // place of the value's bits 0-6 (0: none)
  std::uint8_t HighSlot = 0;   // place of bits 7-13; non-zero makes an axis 14-bit
  std::array<std::uint8_t, kTemplateBytes> Bytes{};
  // A note-playing definition (NOTE, SCALE, CHORD, DEGREE, SHIFT) plays by these instead of
  // the bytes.
  PlayMode Mode = PlayMode::Message;
  PlayParams Play;

  bool operator==(const ControllerTemplate&) const = default;
};

// The definition an input plays: its entry in the list of its kind (the axis list for an
// axis, the button list for a button or hat direction) and in the template table behind
// that list, or kNoDefinition. Every choice has this one shape: an input's own, a split
// axis's lower half, a shift layer's, in the records and in the settings alike.
using DefinitionChoice = int;
inline constexpr DefinitionChoice kNoDefinition = -1;

// The working copy for one input: the chosen definition plus the input's own settings.
struct ControlSlot {
  ControllerTemplate Template;
  std::uint8_t Channel = 0;      // 0 to 15
  std::uint8_t Sensitivity = 0;  // range bar position, 0 to 10
  std::uint8_t Center = 0;       // centre bar position, 0 to 10
  bool Reverse = false;
  bool Stop = false;              // the axis is paused
  std::uint8_t ControllerID = 0;  // the definition the settings file names for this input
  bool FineSteps = false;         // the axis curve at full resolution instead of in tenths
  std::uint16_t DeadZone = 0;     // positions this close to the middle send the centre value
  // A held button's press, as it went out: its release undoes that press even when the
  // definition or channel was changed meanwhile, so no note is left sounding.
  bool Held = false;
  ControllerTemplate HeldTemplate;
  std::uint8_t HeldChannel = 0;

  // Playing options (engine/PlayingOptions.h); their defaults play as before.
  bool Toggle = false;  // a button latches: its second press sends its release
  // The held press was a toggle's: the next press ends it; after that press, until its release.
  bool HeldLatched = false;
  CurveKind Curve = CurveKind::Linear;
  std::uint8_t CurveAmount = 50;    // 0 (straight) to 100 (steepest)
  bool Rate = false;                // the deflection moves the value; released, it stays
  std::uint16_t RateTime = 2000;    // milliseconds a full deflection takes over the travel
  std::uint16_t RateStick = 32768;  // the stick's last position, for the clock
  std::int64_t RatePosition = 32768LL << 16;  // where the value stands on the travel, 1/65536ths
  std::int64_t RateLastTick = -1;             // the clock's last reading, ms; -1: none yet
  DefinitionChoice SplitDefinition = kNoDefinition;  // what the lower half plays
  ControllerTemplate SplitTemplate;
  std::int32_t SplitLastValue = 0;
  // The notes a note-playing definition started on this input.
  Sounding Playing;
  // The axis rests at position 0, not in the middle (a pad's trigger): its dead zone is
  // measured from 0 and its status text counts from the value at rest.
  bool RestsAtZero = false;
  // Feedback on a press, where the pad has it: a short rumble; its light in the colour of
  // the input's channel.
  bool Rumble = false;
  bool Light = false;

  // The shift layer (engine/ShiftLayer.h): what the input plays while a shift button is
  // held (none: the first layer's); the channel 1 to 16 (0: the first layer's).
  DefinitionChoice ShiftDefinition = kNoDefinition;
  std::uint8_t ShiftChannel = 0;
  bool ShiftButton = false;  // this button is a shift button: it plays nothing else
  bool HeldShift = false;    // the held press was a shift button's: its release ends it
  // The shift layer plays: Template holds its definition and LayerTemplate the first
  // layer's (the other way round otherwise).
  bool Shifted = false;
  ControllerTemplate LayerTemplate;
};

// The widest dead zone: the stick's end at 0 lies this far from the middle, so this zone
// already covers the whole travel. Every reader of a dead zone limits it to this.
constexpr int kMaxDeadZone = 32768;

using TemplateTable = std::array<ControllerTemplate, kTemplateCount>;

// Replaces the slot's first layer's whole template by table entry `index`, or by the
// all-zero template when index is outside the table (a list with no selection gives -1):
// Template, or LayerTemplate while the shift layer plays. A shift layer without a
// definition of its own plays the same. The slot's other fields keep their values.
inline void CopyTemplate(ControlSlot& slot, const TemplateTable& table, int index) {
  const ControllerTemplate chosen =
      (index >= 0 && index < kTemplateCount) ? table[index] : ControllerTemplate{};
  (slot.Shifted ? slot.LayerTemplate : slot.Template) = chosen;
  if (slot.ShiftDefinition < 0) (slot.Shifted ? slot.Template : slot.LayerTemplate) = chosen;
}

// The same for the shift layer, from the slot's own ShiftDefinition: its entry, or the
// first layer's template when it has none (or one outside the table).
inline void CopyShiftTemplate(ControlSlot& slot, const TemplateTable& table) {
  const int index = slot.ShiftDefinition;
  const ControllerTemplate& first = slot.Shifted ? slot.LayerTemplate : slot.Template;
  (slot.Shifted ? slot.Template : slot.LayerTemplate) =
      (index >= 0 && index < kTemplateCount) ? table[index] : first;
}

// The channel the slot plays on now: the shift layer's own while it plays and has one.
constexpr std::uint8_t PlayingChannel(const ControlSlot& slot) {
  return slot.Shifted && slot.ShiftChannel != 0 ? static_cast<std::uint8_t>(slot.ShiftChannel - 1)
                                                : slot.Channel;
}

enum class Axis { Horizontal, Vertical };

// Inputs beyond the two axes and two buttons of the main window (InputKind): a hat
// direction is numbered hat * 4 + direction.
enum class HatDirection : std::uint8_t { Up, Right, Down, Left };
// The directions' names in that order, as the settings keys spell them ("UpControllerID").
constexpr std::array<std::string_view, 4> kHatDirectionNames = {"Up", "Right", "Down", "Left"};

// As many inputs as the capture reads.
constexpr int kMainInputs = 2;  // axes and buttons the main window plays
constexpr int kAxisCount = static_cast<int>(kJoyInputAxes);
constexpr int kNumberedAxisCount = static_cast<int>(kNumberedAxes);  // [Axis3] to [Axis8]
constexpr int kButtonCount = static_cast<int>(kJoyInputButtons);
constexpr int kHatCount = static_cast<int>(kJoyInputHats);
constexpr int kHatDirectionCount = 4 * kHatCount;

// One further input: its slot, the definition chosen for it and, for an axis, its pause
// button and its last value. Nothing is chosen at first, so nothing is sent.
// An axis at the window's defaults: full range, centred.
constexpr ControlSlot AxisDefaults() {
  ControlSlot slot;
  slot.Sensitivity = 10;
  slot.Center = 5;
  return slot;
}

struct FurtherInput {
  ControlSlot Slot = AxisDefaults();
  DefinitionChoice Definition = kNoDefinition;
  bool PauseDown = false;
  std::int32_t LastValue = 0;
};

// The records that live for the whole run: definitions, the four slots, the axis memory
// and the capture parameters.
struct Records {
  TemplateTable SliderTemplates{};
  TemplateTable ButtonTemplates{};
  ControlSlot xSlot, ySlot, b1Slot, b2Slot;
  std::int32_t xLastValue = 0;
  std::int32_t yLastValue = 0;
  std::uint16_t ResolutionValue = 600;  // joystick movement threshold
  std::uint16_t PeriodValue = 50;       // joystick polling period, milliseconds
  std::array<FurtherInput, kAxisCount - kMainInputs> furtherAxes{};
  std::array<FurtherInput, kButtonCount - kMainInputs> furtherButtons{};
  std::array<FurtherInput, kHatDirectionCount> hatDirections{};
  PlayState Play;  // what the note-playing inputs share
  // Further axes (bit n: axis n) whose movement waits for the last axis of its read
  // (JOYINPUT_MORE), their positions in Play.Positions.
  std::uint32_t WaitingAxes = 0;
  // The device was unplugged and not yet opened again: what the capture reports meanwhile
  // (its releases, its axes back at rest) ends the playing and starts nothing.
  bool DeviceGone = false;
  std::uint8_t ShiftsHeld = 0;  // shift buttons held: the shift layer plays while any is
  PadTilt TiltCentre;           // a pad's tilt that plays the middle of its tilt axes
  StrumState Strum;             // the chords a strum plays and where the axes stand
  ArpeggioState Arpeggio;       // the notes an arpeggio plays and its steps on the clock
  SoloState Solo;               // one input plays, the others are held silent (engine/Solo.h)

  ControlSlot& axisSlot(Axis axis) { return axis == Axis::Horizontal ? xSlot : ySlot; }
  // The further input `index` of `kind`; null for the main window's four and for
  // numbers past the last.
  FurtherInput* further(InputKind kind, unsigned index) {
    switch (kind) {
      case InputKind::Axis:
        return index >= kMainInputs && index < kAxisCount ? &furtherAxes[index - kMainInputs]
                                                          : nullptr;
      case InputKind::Button:
        return index >= kMainInputs && index < kButtonCount ? &furtherButtons[index - kMainInputs]
                                                            : nullptr;
      case InputKind::HatDirection:
        return index < kHatDirectionCount ? &hatDirections[index] : nullptr;
    }
    return nullptr;
  }
};

}  // namespace korvane
