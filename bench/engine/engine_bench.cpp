// SPDX-License-Identifier: GPL-3.0-or-later
// The cost of one joystick event through the engine, and of reading a full
// [Controllers] section at start.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>

#include "engine/AxisMapping.h"
#include "engine/ButtonEvents.h"
#include "engine/CaptureControl.h"
#include "engine/DefinitionReader.h"
#include "engine/NoteDefinitions.h"
#include "engine/PlayingOptions.h"
#include "engine/ShiftLayer.h"
#include "engine/TemplateOutput.h"
#include "settings/Settings.h"
#include "support/AllocationCounter.h"
#include "support/NullServices.h"

namespace {

using namespace korvane;

// Allocations per iteration of the timed loop, as the counter "allocs".
class AllocationCount {
 public:
  explicit AllocationCount(benchmark::State& state) : state_(state), before_(test::Allocations()) {}
  ~AllocationCount() {
    state_.counters["allocs"] = benchmark::Counter(
        static_cast<double>(test::Allocations() - before_), benchmark::Counter::kAvgIterations);
  }

 private:
  benchmark::State& state_;
  long before_;
};

class NullView : public StatusView {
 public:
  void setStatusText(StatusLabel, std::string_view text) override {
    benchmark::DoNotOptimize(text.data());
  }
  void setPauseDown(Axis, bool) override {}
};

ControlSlot Slot(std::string_view definition) {
  ControlSlot slot;
  std::string_view name;
  ReadDefinition(definition, slot.Template, name);
  slot.Sensitivity = 10;
  slot.Center = 5;
  return slot;
}

// One movement message: both axes change value, so both are mapped, sent and shown.
void BM_JoyMove(benchmark::State& state) {
  Records records;
  records.xSlot = Slot("SLIDER Mod 176 1 L B 0 T 127");
  records.ySlot = Slot(state.range(0) ? "SLIDER Mod14 176 1 H 176 33 L B 0 T 16383"
                                      : "SLIDER PB 224 L H B 0 T 16383");
  test::NullServices output;
  NullView view;
  std::uint32_t pos = 0;
  {
    const AllocationCount count(state);  // the loop alone: the figures below allocate
    for (auto _ : state) {
      pos = (pos + 5741) & 0xFFFF;
      records.xLastValue = records.yLastValue = -1;  // never a repeat
      JoyMove(records, output, 1, pos | (65535 - pos) << 16, view);
    }
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_JoyMove)->Arg(0)->Arg(1)->ArgName("two_messages_on_y");

// The same movement with the MIDI monitor's ring listening (1) or none (0): what the
// hand-over of every sent message adds to the joystick-to-MIDI path.
void BM_JoyMoveMonitored(benchmark::State& state) {
  Records records;
  records.xSlot = Slot("SLIDER Mod 176 1 L B 0 T 127");
  records.ySlot = Slot("SLIDER PB 224 L H B 0 T 16383");
  test::NullServices output;
  NullView view;
  std::optional<SentRing> ring;
  if (state.range(0)) ring.emplace();
  std::uint32_t pos = 0;
  {
    const AllocationCount count(state);
    for (auto _ : state) {
      pos = (pos + 5741) & 0xFFFF;
      records.xLastValue = records.yLastValue = -1;
      JoyMove(records, output, 1, pos | (65535 - pos) << 16, view);
    }
  }
  if (ring) benchmark::DoNotOptimize(ring->written());
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_JoyMoveMonitored)->Arg(0)->Arg(1)->ArgName("ring");

// One short message offered, with the ring listening (1) or none (0).
void BM_OfferShortMsgMonitored(benchmark::State& state) {
  test::NullServices output;
  std::optional<SentRing> ring;
  if (state.range(0)) ring.emplace();
  ControlSlot slot;
  const SendingFrom from(slot);
  std::uint32_t value = 0;
  {
    const AllocationCount count(state);
    for (auto _ : state) {
      value = (value + 1) & 0x7F;
      benchmark::DoNotOptimize(OfferShortMsg(output, 1, 0xB0 | 1 << 8 | value << 16));
    }
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_OfferShortMsgMonitored)->Arg(0)->Arg(1)->ArgName("ring");

// Stepped, fine steps, and fine steps with a dead zone.
void BM_AxisValue(benchmark::State& state) {
  ControlSlot slot = Slot("SLIDER PB 224 L H B 0 T 16383");
  slot.FineSteps = state.range(0) > 0;
  slot.DeadZone = state.range(0) > 1 ? 1000 : 0;
  std::uint16_t pos = 0;
  for (auto _ : state) {
    pos = static_cast<std::uint16_t>(pos + 4099);
    benchmark::DoNotOptimize(AxisValue(pos, slot, Axis::Horizontal));
  }
}
BENCHMARK(BM_AxisValue)->Arg(0)->Arg(1)->Arg(2)->ArgName("fine_dead_zone");

void BM_SendTemplate(benchmark::State& state) {
  const ControlSlot slot = Slot("SLIDER Bank 176 0 0 176 32 0 192 5 176 7 L");
  test::NullServices output;
  for (auto _ : state) benchmark::DoNotOptimize(SendTemplate(output, 1, slot));
}
BENCHMARK(BM_SendTemplate);

void BM_JoyButton(benchmark::State& state) {
  Records records;
  records.b1Slot = Slot("BUTTON Note 144 60 L B 0 T 100");
  test::NullServices output;
  NullView view;
  records.b1Slot.Toggle = state.range(0) != 0;
  bool press = false;
  const AllocationCount count(state);
  for (auto _ : state) {
    press = !press;
    JoyButton(records, output, 1, JOY_BUTTON1CHG, press ? ButtonEvent::Press : ButtonEvent::Release,
              view);
  }
}
BENCHMARK(BM_JoyButton)->Arg(0)->Arg(1)->ArgName("toggle");

// The response curves, at fine steps: Linear (as before), Exponential, Logarithmic, SCurve.
void BM_AxisValueCurve(benchmark::State& state) {
  ControlSlot slot = Slot("SLIDER PB 224 L H B 0 T 16383");
  slot.FineSteps = true;
  slot.Curve = static_cast<CurveKind>(state.range(0));
  std::uint16_t pos = 0;
  const AllocationCount count(state);
  for (auto _ : state) {
    pos = static_cast<std::uint16_t>(pos + 4099);
    benchmark::DoNotOptimize(AxisValue(pos, slot, Axis::Horizontal));
  }
}
BENCHMARK(BM_AxisValueCurve)->DenseRange(0, 3)->ArgName("curve");

// A movement of a split axis: both halves mapped, the ones that changed sent.
void BM_SplitMove(benchmark::State& state) {
  Records records;
  records.SliderTemplates[0] = Slot("SLIDER Cutoff 176 74 L B 0 T 127").Template;
  records.SliderTemplates[1] = Slot("SLIDER Resonance 176 71 L B 0 T 127").Template;
  FurtherInput& axis = records.furtherAxes[0];
  axis.Definition = 1;
  axis.Slot.FineSteps = true;
  axis.Slot.SplitDefinition = 0;
  CopyTemplates(records, {-1, -1, -1, -1});
  test::NullServices output;
  NullView view;
  std::uint16_t pos = 0;
  const AllocationCount count(state);
  for (auto _ : state) {
    pos = static_cast<std::uint16_t>(pos + 5741);
    JoyAxisMove(records, output, 1, 2, pos, view);
  }
}
BENCHMARK(BM_SplitMove);

// One tick of the rate clock with every axis in rate mode and pushed: eight values moved
// and sent.
void BM_TickRateAxes(benchmark::State& state) {
  Records records;
  const ControlSlot played = Slot("SLIDER PB 224 L H B 0 T 16383");
  for (ControlSlot* slot : {&records.xSlot, &records.ySlot}) *slot = played;
  for (FurtherInput& input : records.furtherAxes) input.Slot = played;
  for (ControlSlot* slot : {&records.xSlot, &records.ySlot}) slot->Rate = true;
  for (FurtherInput& input : records.furtherAxes) input.Slot.Rate = true;
  test::NullServices output;
  NullView view;
  std::int64_t now = 0;
  bool up = true;
  const AllocationCount count(state);
  for (auto _ : state) {
    if (now % 4000 == 0) {  // back and forth, so that no value rests at an end
      up = !up;
      const std::uint16_t push = up ? 65535 : 0;
      JoyMove(records, output, 1, push | std::uint32_t{push} << 16, view);
      for (unsigned a = 2; a < kAxisCount; ++a) JoyAxisMove(records, output, 1, a, push, view);
    }
    now += 10;
    TickRateAxes(records, output, 1, std::chrono::milliseconds(now), view);
  }
}
BENCHMARK(BM_TickRateAxes);

ControlSlot Played(std::string_view definition) {
  ControlSlot slot;
  std::string_view name;
  ReadPlayDefinition(definition, slot.Template, name);
  return slot;
}

// A legato scale on the main stick: each movement ends one degree and starts the next.
// Along the horizontal axis, or by the stick's direction.
void BM_ScaleMove(benchmark::State& state) {
  Records records;
  records.xSlot = Played(state.range(0) ? "SCALE S Scale MinorPentatonic Octaves 3 Pick Angle"
                                        : "SCALE S Scale MinorPentatonic Octaves 3");
  test::NullServices output;
  NullView view;
  std::uint32_t pos = 0;
  {
    const AllocationCount count(state);  // the loop alone: the figures below allocate
    for (auto _ : state) {
      pos = (pos + 5741) & 0xFFFF;
      JoyMove(records, output, 1, pos | (65535 - pos) << 16, view);
    }
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ScaleMove)->Arg(0)->Arg(1)->ArgName("angle");

// A four-note chord pressed and released in turn, after an octave shift.
void BM_ChordButton(benchmark::State& state) {
  Records records;
  records.b1Slot = Played("CHORD C Root C3 Chord Major7");
  records.Play.OctaveShift = 1;
  test::NullServices output;
  NullView view;
  bool press = false;
  const AllocationCount count(state);
  for (auto _ : state) {
    press = !press;
    JoyButton(records, output, 1, JOY_BUTTON1CHG, press ? ButtonEvent::Press : ButtonEvent::Release,
              view);
  }
}
BENCHMARK(BM_ChordButton);

// The shift button pressed and released in turn: every input switches layer. With
// `every_input` each of them has a second definition, so each axis forgets its value and
// each button is looked at for a latch; without, only the templates swap.
void BM_ShiftLayerSwitch(benchmark::State& state) {
  Records records;
  records.SliderTemplates[0] = Slot("SLIDER Cutoff 176 74 L B 0 T 127").Template;
  records.SliderTemplates[1] = Slot("SLIDER Resonance 176 71 L B 0 T 127").Template;
  records.ButtonTemplates[0] = Slot("BUTTON Kick 144 36 L B 0 T 100").Template;
  records.ButtonTemplates[1] = Slot("BUTTON Snare 144 38 L B 0 T 100").Template;
  for (FurtherInput& input : records.furtherAxes) input.Definition = 0;
  for (FurtherInput& input : records.furtherButtons) input.Definition = 0;
  for (FurtherInput& input : records.hatDirections) input.Definition = 0;
  if (state.range(0)) {
    ForEachSlot(records, [](InputKind, unsigned, ControlSlot& slot) {
      slot.ShiftDefinition = 1;
      slot.ShiftChannel = 2;
    });
  }
  constexpr unsigned kShiftButton = 7;
  records.further(InputKind::Button, kShiftButton)->Slot.ShiftButton = true;
  CopyTemplates(records, {0, 0, 0, 0});
  test::NullServices output;
  NullView view;
  bool press = false;
  const AllocationCount count(state);
  for (auto _ : state) {
    press = !press;
    JoyInputButton(records, output, 1, InputKind::Button, kShiftButton,
                   press ? ButtonEvent::Press : ButtonEvent::Release, view);
  }
}
BENCHMARK(BM_ShiftLayerSwitch)->Arg(0)->Arg(1)->ArgName("every_input");

std::string FullDefinition(int key) {
  return (key % 3 ? "SLIDER Slider" : "BUTTON Button") + std::to_string(key) +
         " 176 0 0 176 32 0 176 1 L H B 0 T 16383";
}

class NullSink : public ControllerListSink {
 public:
  void appendController(ControllerList, std::string_view name) override {
    benchmark::DoNotOptimize(name.data());
  }
};

// The reader alone, on a section held in memory.
void BM_ReadControllers_InMemory(benchmark::State& state) {
  std::map<std::string, std::string, std::less<>> section;
  for (int key = 1; key <= 127; ++key) section[std::to_string(key)] = FullDefinition(key);
  const ProfileReader read = [&](std::string_view, std::string_view key, std::size_t size) {
    return section.find(key)->second.substr(0, size - 1);
  };
  for (auto _ : state) {
    Records records;
    NullSink sink;
    benchmark::DoNotOptimize(
        ReadControllerDefinitions(read, records.SliderTemplates, records.ButtonTemplates, sink));
  }
}
BENCHMARK(BM_ReadControllers_InMemory)->Unit(benchmark::kMicrosecond);

// What the program does at start: the reader through the INI service on a real file.
void BM_ReadControllers_File(benchmark::State& state) {
  const auto path = std::filesystem::temp_directory_path() / "korvane-bench.ini";
  {
    std::ofstream file(path);
    file << "[Settings]\nResolution=600\nPeriod=10\n[Controllers]\n";
    for (int key = 1; key <= 127; ++key) file << key << "=" << FullDefinition(key) << "\n";
  }
  for (auto _ : state) {
    const ProfileSnapshot profile(path);  // the start reads the file once
    const ProfileReader read = MakeProfileReader(profile);
    Records records;
    NullSink sink;
    benchmark::DoNotOptimize(
        ReadControllerDefinitions(read, records.SliderTemplates, records.ButtonTemplates, sink));
  }
  std::filesystem::remove(path);
}
BENCHMARK(BM_ReadControllers_File)->Unit(benchmark::kMillisecond);

}  // namespace
