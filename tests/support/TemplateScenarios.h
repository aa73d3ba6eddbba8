// SPDX-License-Identifier: GPL-3.0-or-later
// Definitions played through the engine's handlers into a real output, with the bytes a
// synth must get: one table that runs against each output (the JACK output in tests/midi,
// the ALSA output in tests/alsa), so what a definition makes is known to arrive byte for
// byte whichever system carries it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/AxisMapping.h"
#include "engine/ButtonEvents.h"
#include "engine/DefinitionReader.h"
#include "support/OutputEntries.h"

namespace korvane::test {

struct TemplateScenario {
  const char* what;
  const char* definition;  // as the user writes it in [Controllers]
  std::uint8_t channel;    // 0 to 15
  // The horizontal axis' positions, one after the other; none: button 1 pressed and
  // released instead.
  std::vector<std::uint16_t> positions;
  std::vector<Bytes> expected;

  // How many times the template goes out: once per position, or at press and release.
  int sends() const { return positions.empty() ? 2 : static_cast<int>(positions.size()); }
};

inline const std::vector<TemplateScenario>& TemplateScenarios() {
  static const std::vector<TemplateScenario> scenarios = {
      {"modulation, 7 bits: both ends and the middle",
       "SLIDER Modulation 176 1 L B 0 T 127",
       0,
       {0, 65535, 32768},
       {{0xB0, 0x01, 0x00}, {0xB0, 0x01, 0x78}, {0xB0, 0x01, 0x3C}}},
      {"modulation, 14 bits: two controllers per value",
       "SLIDER Mod14 176 1 H 176 33 L B 0 T 16383",
       1,
       {0, 65535},
       {{0xB1, 0x01, 0x00}, {0xB1, 0x21, 0x00}, {0xB1, 0x01, 0x7F}, {0xB1, 0x21, 0x7C}}},
      {"pitch bend: low bits first",
       "SLIDER Bend 224 L H B 0 T 16383",
       2,
       {49152, 0},
       {{0xE2, 0x78, 0x5F}, {0xE2, 0x00, 0x00}}},
      {"a note: on at T, off at B",
       "BUTTON Note 144 60 L B 0 T 100",
       3,
       {},
       {{0x93, 0x3C, 0x64}, {0x93, 0x3C, 0x00}}},
      {"sustain on the last channel",
       "BUTTON Sustain 176 64 L B 0 T 127",
       15,
       {},
       {{0xBF, 0x40, 0x7F}, {0xBF, 0x40, 0x00}}},
      {"a program change and a controller, at press and release alike",
       "BUTTON Both 192 5 176 7 100",
       9,
       {},
       {{0xC9, 0x05}, {0xB9, 0x07, 0x64}, {0xC9, 0x05}, {0xB9, 0x07, 0x64}}},
  };
  return scenarios;
}

// Plays `scenario` into `out` as the joystick would through the window's handlers. Gives
// how many times the output took the whole template: a message it refuses past the engine's
// bound is dropped (the joystick path never waits longer), which is not a loss on the way.
inline int Play(const TemplateScenario& scenario, MultimediaServices& services, MidiOutHandle out) {
  class TakenCounter : public StatusView {
   public:
    int taken = 0;

   private:
    void setStatusText(StatusLabel, std::string_view) override {}
    void setPauseDown(Axis, bool) override {}
    void messageSent(std::uint32_t) override { ++taken; }
  } view;
  Records records;
  ControlSlot slot = AxisDefaults();
  std::string_view name;
  ReadDefinition(scenario.definition, slot.Template, name);
  slot.Channel = scenario.channel;
  if (scenario.positions.empty()) {
    records.b1Slot = slot;
    JoyButton(records, services, out, JOY_BUTTON1CHG | JOY_BUTTON1, ButtonEvent::Press, view);
    JoyButton(records, services, out, JOY_BUTTON1CHG, ButtonEvent::Release, view);
    return view.taken;
  }
  records.xSlot = slot;
  records.ySlot.Stop = true;
  records.xLastValue = -1;  // so a first value of 0 goes out too
  for (const std::uint16_t position : scenario.positions)
    JoyMove(records, services, out, position, view);
  return view.taken;
}

}  // namespace korvane::test
