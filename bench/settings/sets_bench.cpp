// SPDX-License-Identifier: GPL-3.0-or-later
// The settings' share of a switch between sets, as the window's thread does it between two
// of the capture's messages: the set's keys back in their sections and read through the
// start's readers into the records. A small set (the main window's keys) and a whole
// gamepad's set (every axis, button, hat direction and pad control given) are measured,
// the making of a set from a settings file, as Save does it, and the start's read of a
// file that holds many sets.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "settings/GamepadSettings.h"
#include "settings/PlayingOptionsSettings.h"
#include "settings/SetSettings.h"
#include "settings/Settings.h"

namespace korvane {
namespace {

constexpr DefinitionCounts kCounts{60, 60};

std::string SetUpText(bool whole) {
  std::string text =
      "[Settings]\nResolution=50\nPeriod=10\n"
      "[HorisontalAxis]\nxChannel=2\nxControllerID=3\nCurve=Exponential\n"
      "[VerticalAxis]\nyChannel=3\nyControllerID=4\nRate=1\n"
      "[Button1]\nb1ControllerID=1\nb1Channel=4\nToggle=1\n"
      "[Button2]\nb2ControllerID=2\nb2Channel=5\n";
  if (!whole) return text;
  for (int a = 3; a <= 8; ++a)
    text += "[Axis" + std::to_string(a) +
            "]\nControllerID=5\nChannel=6\nFineSteps=1\nDeadZone=900\nCurve=SCurve\n";
  for (int b = 3; b <= 32; ++b)
    text += "[Button" + std::to_string(b) + "]\nControllerID=7\nChannel=8\nToggle=1\n";
  for (int h = 1; h <= 4; ++h)
    text += "[Hat" + std::to_string(h) +
            "]\nUpControllerID=1\nDownControllerID=2\nLeftControllerID=3\nRightControllerID=4\n";
  for (const char* pad : {"RightX", "RightY", "LeftTrigger", "RightTrigger"})
    text += std::string("[Pad.") + pad + "]\nControllerID=9\nChannel=10\n";
  for (const char* pad : {"West", "North", "Start", "LeftShoulder", "DpadUp"})
    text += std::string("[Pad.") + pad + "]\nControllerID=11\nRumble=1\n";
  return text;
}

void BM_ReadSet(benchmark::State& state) {
  const SetKeys keys = SetupKeys(IniDocument(SetUpText(state.range(0) != 0)));
  Records records;
  for (auto _ : state) {
    const ProfileSnapshot set = SetupSnapshot(keys);
    benchmark::DoNotOptimize(LoadSettings(set, kCounts, records));
    ApplyGamepadSettings(ReadGamepadSettings(set, kCounts), records);
    ApplyPlayingOptions(ReadPlayingOptions(set, kCounts), records);
  }
  state.SetLabel(std::to_string(keys.size()) + " keys");
}
BENCHMARK(BM_ReadSet)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_MakeSet(benchmark::State& state) {
  const IniDocument document(SetUpText(true));
  for (auto _ : state) benchmark::DoNotOptimize(SetupKeys(document));
}
BENCHMARK(BM_MakeSet)->Unit(benchmark::kMicrosecond);

// A file of `count` sets of the main window's keys, each with its own button, after the
// set-up's sections and a [Sets] section: what the start reads them from.
std::string ManySetsText(int count) {
  std::string text = SetUpText(false) + "[Sets]\nActive=Set " + std::to_string(count / 2) + "\n";
  for (int i = 0; i < count; ++i) {
    text += "\n[Set.Set " + std::to_string(i) + "]\nButton=Button" + std::to_string(i % 32 + 1) +
            "\nSettings/Resolution=50\nSettings/Period=10\nHorisontalAxis/xChannel=2\n"
            "HorisontalAxis/xControllerID=3\nVerticalAxis/yChannel=3\n"
            "VerticalAxis/yControllerID=4\nButton1/b1ControllerID=1\nButton1/b1Channel=4\n"
            "Button2/b2ControllerID=2\nButton2/b2Channel=5\n";
  }
  return text;
}

void BM_ReadManySets(benchmark::State& state) {
  const std::string text = ManySetsText(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    const ProfileSnapshot file(TextFileRead{TextFileRead::Status::Read, text, {}});
    benchmark::DoNotOptimize(ReadSets(file));
  }
  state.SetLabel(std::to_string(text.size() / 1024) + " KiB");
}
BENCHMARK(BM_ReadManySets)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace korvane
