// SPDX-License-Identifier: GPL-3.0-or-later
// The starter settings file as a first-time player meets it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "engine/AxisMapping.h"
#include "engine/ButtonEvents.h"
#include "engine/CaptureControl.h"
#include "engine/DefinitionCheck.h"
#include "joystick/JoyMessageMaker.h"
#include "settings/GamepadSettings.h"
#include "settings/Settings.h"
#include "support/RecordingServices.h"

namespace korvane {
namespace {

class NoLists : public ControllerListSink {
 public:
  void appendController(ControllerList, std::string_view) override {}
};

class NoStatus : public StatusView {
 public:
  void setStatusText(StatusLabel, std::string_view) override {}
  void setPauseDown(Axis, bool) override {}
};

// The capture's messages straight into the engine, as the window hands them on.
class EngineSink : public joystick::JoyRecordSink {
 public:
  EngineSink(Records& records, test::RecordingServices& services, MidiOutHandle out)
      : records_(records), services_(services), out_(out) {}
  void put(const joystick::JoyRecord& record) override {
    if (record.message == MM_JOY1MOVE) JoyMove(records_, services_, out_, record.lParam, view_);
  }

 private:
  Records& records_;
  test::RecordingServices& services_;
  MidiOutHandle out_;
  NoStatus view_;
};

// The largest step between consecutive pitch-bend values while the vertical axis sweeps its
// whole travel at `unitsPerMs`, read every millisecond, as the starter file sets it up.
int LargestBendStep(int unitsPerMs) {
  const ProfileSnapshot file(KORVANE_STARTER_SETTINGS);
  EXPECT_FALSE(file.unreadable()) << file.reason();
  Records records;
  NoLists lists;
  const DefinitionCounts counts = ReadControllerDefinitions(
      MakeProfileReader(file), records.SliderTemplates, records.ButtonTemplates, lists);
  const LoadedSettings shown = LoadSettings(file, counts, records);
  ApplyGamepadSettings(ReadGamepadSettings(file, counts), records);
  CopyTemplates(records,
                {shown.x.definition, shown.y.definition, shown.b1.definition, shown.b2.definition});
  ApplyStopRule(records.xSlot, shown.x.pauseDown, true);
  ApplyStopRule(records.ySlot, shown.y.pauseDown, true);

  test::RecordingServices services;
  services.devices = {"Synth"};
  MidiOutHandle out = 0;
  EXPECT_EQ(services.midiOutOpen(&out, 0), MMSYSERR_NOERROR);
  EngineSink sink(records, services, out);
  joystick::JoyMessageMaker maker;
  maker.setThreshold(records.ResolutionValue);
  constexpr std::int64_t kMs = 1'000'000;
  joystick::StickState rest;
  rest.y = 0;
  maker.start(records.PeriodValue, true, rest, 0, sink);
  std::int64_t ms = 0;
  for (int y = 0; y <= 65535; y = std::min(65535, y + unitsPerMs)) {
    maker.change({InputKind::Axis, 1, y}, ++ms * kMs, sink);
    maker.endBatch(ms * kMs, sink);
    if (y == 65535) break;
  }
  maker.endBatch((ms + 1000) * kMs, sink);

  std::vector<int> bends;
  for (const std::uint32_t word : services.sent)
    if ((word & 0xF0) == 0xE0)
      bends.push_back(static_cast<int>((word >> 8 & 0x7F) | (word >> 16 & 0x7F) << 7));
  EXPECT_GT(bends.size(), 100u) << "the vertical axis plays pitch bend";
  int largest = 0;
  for (std::size_t i = 1; i < bends.size(); ++i)
    largest = std::max(largest, std::abs(bends[i] - bends[i - 1]));
  return largest;
}

// A slow bend over the whole travel, in four and in eight seconds: consecutive pitch-bend
// messages stay close enough to sound as one smooth glide.
TEST(StarterSettings, PitchBendGlidesOnASlowMovement) {
  for (const int unitsPerMs : {16, 8}) {
    const int largest = LargestBendStep(unitsPerMs);
    EXPECT_LE(largest, 50) << unitsPerMs << " units a millisecond";
    std::printf("starter pitch bend, %d units/ms: largest step %d\n", unitsPerMs, largest);
  }
}

// The inputs that play the starter's note examples, on a numbered joystick and, by the
// names of its controls, on a pad: the right stick's axes are 2 and 3 on both.
struct NoteExampleInputs {
  bool padLayout;
  unsigned chord, octaveDown, octaveUp;
};

class StarterNoteExamples : public testing::TestWithParam<NoteExampleInputs> {};

INSTANTIATE_TEST_SUITE_P(BothLayouts, StarterNoteExamples,
                         testing::Values(NoteExampleInputs{false, 2, 4, 5},
                                         NoteExampleInputs{true, 2, 9, 10}),
                         [](const auto& info) {
                           return std::string(info.param.padLayout ? "Pad" : "Numbered");
                         });

// The starter's note-playing examples: the right stick plays a pentatonic scale by its
// direction, the shoulders shift it by octaves, a button plays a chord; the main window's
// choices are those the file always made.
TEST_P(StarterNoteExamples, TheRightStickPlaysAScaleShiftedByTheShoulders) {
  const NoteExampleInputs inputs = GetParam();
  const ProfileSnapshot file(KORVANE_STARTER_SETTINGS);
  ASSERT_FALSE(file.unreadable()) << file.reason();
  Records records;
  NoLists lists;
  const DefinitionCounts counts = ReadControllerDefinitions(
      MakeProfileReader(file), records.SliderTemplates, records.ButtonTemplates, lists);
  // Beside them the strum's and the arpeggio's: STRUM and ARPRATE on the axes, two strum
  // chords, ARPEGGIO and TAP on the buttons.
  EXPECT_EQ(counts.sliders, 10);
  EXPECT_EQ(counts.buttons, 12);
  const LoadedSettings shown = LoadSettings(file, counts, records);
  EXPECT_EQ(shown.y.definition, 5);   // PitchBend, as before
  EXPECT_EQ(shown.b1.definition, 1);  // NoteC4, as before
  GamepadSettings gamepad = ReadGamepadSettings(file, counts);
  gamepad.padLayout = inputs.padLayout;
  ApplyGamepadSettings(gamepad, records);
  CopyTemplates(records,
                {shown.x.definition, shown.y.definition, shown.b1.definition, shown.b2.definition});
  ASSERT_EQ(records.further(InputKind::Axis, 3)->Slot.Template.Mode, PlayMode::Scale);

  std::vector<SectionEntry> entries;
  for (auto& [key, value] : file.keys(kControllersSection)) entries.push_back({key, value});
  EXPECT_TRUE(SectionWarnings(entries).empty());

  test::RecordingServices services;
  services.devices = {"Synth"};
  MidiOutHandle out = 0;
  ASSERT_EQ(services.midiOutOpen(&out, 0), MMSYSERR_NOERROR);
  NoStatus view;
  auto button = [&](unsigned index) {
    for (const ButtonEvent e : {ButtonEvent::Press, ButtonEvent::Release})
      JoyInputButton(records, services, out, InputKind::Button, index, e, view);
  };
  JoyAxisMove(records, services, out, 3, 0, view);  // up: the root
  button(inputs.octaveUp);                          // the right shoulder: an octave up
  JoyAxisMove(records, services, out, 2, 65535, view);
  JoyInputButton(records, services, out, InputKind::Button, inputs.chord, ButtonEvent::Press, view);
  JoyInputButton(records, services, out, InputKind::Button, inputs.chord, ButtonEvent::Release,
                 view);
  button(inputs.octaveDown);  // the left shoulder: back down
  JoyAxisMove(records, services, out, 3, 32768, view);
  EXPECT_EQ(services.sent,
            (std::vector<std::uint32_t>{0x643C90,                      // C4
                                        0x403C80, 0x644A90,            // up-right: D5
                                        0x644890, 0x644C90, 0x644F90,  // the chord, an octave up
                                        0x404880, 0x404C80, 0x404F80,  // its release
                                        0x404A80, 0x644390}));         // right: G4
}

}  // namespace
}  // namespace korvane
