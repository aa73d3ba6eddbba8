// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary [Controllers] values to the definition reader, then drives the axis
// mapping and the template output with what it read. Each input line is one key's value.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Arpeggio.h"
#include "engine/AxisMapping.h"
#include "engine/ButtonEvents.h"
#include "engine/DefinitionReader.h"
#include "engine/TemplateOutput.h"
#include "support/NullServices.h"

namespace {

using namespace korvane;

class NullSink : public ControllerListSink {
 public:
  void appendController(ControllerList, std::string_view name) override {
    if (name.size() >= kDefinitionBufferSize) __builtin_trap();
  }
};

class NullView : public StatusView {
 public:
  void setStatusText(StatusLabel, std::string_view text) override {
    if (text.empty() || text.size() > 11) __builtin_trap();
  }
  void setPauseDown(Axis, bool) override {}
};

// Takes every message, checking its shape.
class CheckingOutput : public test::NullServices {
 public:
  MMResult midiOutShortMsg(MidiOutHandle out, std::uint32_t message) override {
    if (message >> 24) __builtin_trap();  // bits 24-31 are always zero
    return NullServices::midiOutShortMsg(out, message);
  }
};

void CheckInvariants(const ControllerTemplate& t) {
  if (t.ByteCount > kTemplateBytes) __builtin_trap();
  if (t.LowSlot != 0 && t.LowSlot >= t.ByteCount) __builtin_trap();
  if (t.HighSlot != 0 && t.HighSlot >= t.ByteCount) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> values;
  for (std::size_t start = 0; start <= input.size() && values.size() < kLastDefinitionKey;) {
    const std::size_t end = std::min(input.find('\n', start), input.size());
    values.emplace_back(input.substr(start, end - start));
    start = end + 1;
  }
  const ProfileReader read = [&](std::string_view, std::string_view key, std::size_t bufferSize) {
    const std::size_t index = std::stoul(std::string(key)) - 1;
    const std::string& v = index < values.size() ? values[index] : values.front();
    return v.substr(0, bufferSize - 1);
  };
  Records records;
  NullSink sink;
  const DefinitionCounts counts =
      ReadControllerDefinitions(read, records.SliderTemplates, records.ButtonTemplates, sink);

  CheckingOutput output;
  NullView view;
  const std::uint8_t knob = size ? data[0] : 0;
  for (int i = 0; i < counts.sliders; ++i) {
    CheckInvariants(records.SliderTemplates[i]);
    CopyTemplate(records.xSlot, records.SliderTemplates, i);
    records.xSlot.Center = knob;
    records.xSlot.Sensitivity = static_cast<std::uint8_t>(knob * 7);
    records.xSlot.Reverse = knob & 1;
    for (std::uint32_t pos : {0u, 1u, 32767u, 32768u, 65535u}) {
      (void)AxisValue(static_cast<std::uint16_t>(pos), records.xSlot, Axis::Vertical);
      records.xLastValue = ~records.xLastValue;  // never a repeat, so every step sends
      JoyMove(records, output, 1, pos | pos << 16, view);
    }
  }
  // Button 2 is a shift button, and button 1's shift layer plays the next definition: the
  // presses are held across changes of layer.
  records.b2Slot.ShiftButton = true;
  for (int i = 0; i < counts.buttons; ++i) {
    CheckInvariants(records.ButtonTemplates[i]);
    CopyTemplate(records.b1Slot, records.ButtonTemplates, i);
    records.b1Slot.ShiftDefinition = static_cast<std::int16_t>((i + 1) % counts.buttons);
    CopyShiftTemplate(records.b1Slot, records.ButtonTemplates);
    SendTemplate(output, 1, records.b1Slot);
    // A note-playing button pressed and left held: ReleaseHeld below must end it.
    JoyButton(records, output, 1, JOY_BUTTON1CHG | JOY_BUTTON1, ButtonEvent::Press, view);
    JoyButton(records, output, 1, JOY_BUTTON2CHG,
              (i + knob) % 3 ? ButtonEvent::Press : ButtonEvent::Release, view);
    // An arpeggio held: the clock's ticks play its steps, whatever the positions.
    for (std::int64_t at : {std::int64_t{0}, std::int64_t{knob} * 37, std::int64_t{1} << 39})
      ArpeggioTick(records, output, 1, records.Arpeggio.generation, at, view);
  }
  ReleaseHeld(records, output, 1, view);
  if (records.Arpeggio.note >= 0 || records.Arpeggio.count != 0) __builtin_trap();
  for (const ControlSlot* slot : {&records.xSlot, &records.ySlot, &records.b1Slot})
    if (slot->Playing.Count != 0 || slot->Shifted) __builtin_trap();
  if (records.ShiftsHeld != 0) __builtin_trap();
  return static_cast<int>(output.taken & 0);
}
