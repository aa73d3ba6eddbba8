// SPDX-License-Identifier: GPL-3.0-or-later
// The cost of one joystick event through the engine, and of reading a full
// [Controllers] section at start.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "engine/AxisMapping.h"
#include "engine/ButtonEvents.h"
#include "engine/DefinitionReader.h"
#include "engine/TemplateOutput.h"
#include "settings/Settings.h"
#include "support/NullServices.h"

namespace {

using namespace korvane;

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
  for (auto _ : state) {
    pos = (pos + 5741) & 0xFFFF;
    records.xLastValue = records.yLastValue = -1;  // never a repeat
    JoyMove(records, output, 1, pos | (65535 - pos) << 16, view);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_JoyMove)->Arg(0)->Arg(1)->ArgName("two_messages_on_y");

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
  for (auto _ : state) benchmark::DoNotOptimize(SendTemplate(slot, output, 1));
}
BENCHMARK(BM_SendTemplate);

void BM_JoyButton(benchmark::State& state) {
  Records records;
  records.b1Slot = Slot("BUTTON Note 144 60 L B 0 T 100");
  test::NullServices output;
  NullView view;
  bool press = false;
  for (auto _ : state) {
    press = !press;
    JoyButton(records, output, 1, JOY_BUTTON1CHG, press ? ButtonEvent::Press : ButtonEvent::Release,
              view);
  }
}
BENCHMARK(BM_JoyButton);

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
