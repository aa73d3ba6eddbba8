// SPDX-License-Identifier: GPL-3.0-or-later
// The start's read (definitions and choices) and the close's save, on settings files of
// 10 KB, 1 MB and 50 MB: the usual file with a long section of notes the user keeps in it.
// The key-by-key read, as every read was made before, is measured beside the start's read.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "settings/Settings.h"
#include "support/TempDir.h"

namespace korvane {
namespace {

class NullSink : public ControllerListSink {
 public:
  void appendController(ControllerList, std::string_view name) override {
    benchmark::DoNotOptimize(name.data());
  }
};

// About `bytes` of settings: 127 definitions, the user's choices, and notes between them.
std::string SettingsText(std::int64_t bytes) {
  std::string text = "[Controllers]\n";
  for (int key = 1; key <= 127; ++key) {
    text += std::to_string(key) + "=SLIDER Control" + std::to_string(key) + " 176 " +
            std::to_string(key % 120) + " L B 0 T 127\n";
  }
  text += "\n[Notes]\n";
  for (int note = 0; static_cast<std::int64_t>(text.size()) < bytes; ++note) {
    text += "note" + std::to_string(note) + "=a line the user keeps for the next gig\n";
  }
  text +=
      "\n[Settings]\nResolution=600\nPeriod=10\n"
      "\n[HorisontalAxis]\nxChannel=1\nxReverse=0\nxStop=0\nxCenterPosition=5\n"
      "xSensitivityPosition=10\nxControllerID=0\n"
      "\n[VerticalAxis]\nyChannel=1\nyReverse=1\nyStop=0\nyCenterPosition=5\n"
      "ySensitivityPosition=10\nyControllerID=0\n"
      "\n[Button1]\nb1ControllerID=0\nb1Channel=1\n\n[Button2]\nb2ControllerID=0\nb2Channel=1\n";
  return text;
}

// What the window does at its first activation.
void BM_StartRead(benchmark::State& state) {
  test::TempDir dir;
  test::WriteFile(dir / "korvane.ini", SettingsText(state.range(0)));
  for (auto _ : state) {
    const ProfileSnapshot profile = ReadSettingsFile(dir / "korvane.ini");
    Records records;
    NullSink sink;
    const DefinitionCounts counts = ReadControllerDefinitions(
        MakeProfileReader(profile), records.SliderTemplates, records.ButtonTemplates, sink);
    benchmark::DoNotOptimize(LoadSettings(profile, counts, records));
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_StartRead)
    ->Arg(10 << 10)
    ->Arg(1 << 20)
    ->Arg(50 << 20)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The definitions alone, each key read from the file afresh: what the start did before
// it read the file once (the choices added 18 reads more).
void BM_DefinitionsKeyByKey(benchmark::State& state) {
  test::TempDir dir;
  test::WriteFile(dir / "korvane.ini", SettingsText(state.range(0)));
  const PrivateProfile profile(dir / "korvane.ini");
  const ProfileReader read = [&](std::string_view section, std::string_view key, std::size_t size) {
    return profile.getString(section, key, "", size);
  };
  for (auto _ : state) {
    Records records;
    NullSink sink;
    benchmark::DoNotOptimize(
        ReadControllerDefinitions(read, records.SliderTemplates, records.ButtonTemplates, sink));
  }
}
BENCHMARK(BM_DefinitionsKeyByKey)->Arg(10 << 10)->Unit(benchmark::kMillisecond)->UseRealTime();

// What the window does at its close: the 18 keys in one replacement, fsyncs included.
void BM_CloseSave(benchmark::State& state) {
  test::TempDir dir;
  test::WriteFile(dir / "korvane.ini", SettingsText(state.range(0)));
  PrivateProfile file(dir / "korvane.ini");
  Records records;
  const SavedControls controls{false, false, 0, 0, 0, 0};
  std::uint8_t center = 0;
  for (auto _ : state) {
    records.xSlot.Center = center = static_cast<std::uint8_t>((center + 1) % 11);  // a change
    if (!SaveSettings(file, records, controls).saved) state.SkipWithError("not saved");
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CloseSave)
    ->Arg(10 << 10)
    ->Arg(1 << 20)
    ->Arg(50 << 20)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace korvane
