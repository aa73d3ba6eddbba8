// SPDX-License-Identifier: GPL-3.0-or-later
// Controller definitions in ready-to-send form, and the per-input slots that use them.
#pragma once

#include <array>
#include <cstdint>

namespace korvane {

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
};

// The working copy for one input: the chosen definition plus the input's own settings.
struct ControlSlot {
  ControllerTemplate Template;
  std::uint8_t Channel = 0;      // 0 to 15
  std::uint8_t Sensitivity = 0;  // range bar position, 0 to 10
  std::uint8_t Center = 0;       // centre bar position, 0 to 10
  bool Reverse = false;
  bool Stop = false;              // the axis is paused
  std::uint8_t ControllerID = 0;  // the definition the settings file names for this input
};

using TemplateTable = std::array<ControllerTemplate, kTemplateCount>;

// Replaces the slot's whole template by table entry `index`, or by the all-zero
// template when index is outside the table (a list with no selection gives -1).
// The slot's other fields keep their values.
inline void CopyTemplate(ControlSlot& slot, const TemplateTable& table, int index) {
  slot.Template = (index >= 0 && index < kTemplateCount) ? table[index] : ControllerTemplate{};
}

enum class Axis { Horizontal, Vertical };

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

  ControlSlot& axisSlot(Axis axis) { return axis == Axis::Horizontal ? xSlot : ySlot; }
};

}  // namespace korvane
