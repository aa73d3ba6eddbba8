// SPDX-License-Identifier: GPL-3.0-or-later
// The work of a reload of the definitions on [Controllers] sections of 1,000, 10,000 and
// 100,000 lines (keys past 127 are never read, but a script or a careless edit leaves
// them; every tenth line gives a key twice): the check of the section, the listing of the
// definitions, and the whole reload as it runs off the window's thread (read, list,
// check). The reload of a 50 MB file is measured too.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "engine/DefinitionCheck.h"
#include "settings/DefinitionsFile.h"
#include "settings/Settings.h"
#include "support/TempDir.h"

namespace korvane {
namespace {

std::string SectionText(std::int64_t lines) {
  std::string text = "[Controllers]\n";
  for (std::int64_t line = 1; line <= lines; ++line) {
    const std::int64_t key = line % 10 == 0 ? line / 10 : line;  // every tenth: a duplicate
    text += std::to_string(key) + "=SLIDER Control" + std::to_string(line) + " 176 " +
            std::to_string(line % 120) + " L B 0 T 127\n";
  }
  return text + "\n[HorisontalAxis]\nxControllerID=3\n";
}

std::vector<SectionEntry> Entries(const std::string& text) {
  std::vector<SectionEntry> entries;
  for (auto& [key, value] : ProfileSnapshot(TextFileRead{TextFileRead::Status::Read, text, {}})
                                .keys(kControllersSection))
    entries.push_back({std::move(key), std::move(value)});
  return entries;
}

void BM_SectionCheck(benchmark::State& state) {
  const std::vector<SectionEntry> entries = Entries(SectionText(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(SectionWarnings(entries));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SectionCheck)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The file's text parsed and its 127 keys listed, as the lists show them.
void BM_Listing(benchmark::State& state) {
  const std::string text = SectionText(state.range(0));
  for (auto _ : state) {
    const ProfileSnapshot profile(TextFileRead{TextFileRead::Status::Read, text, {}});
    benchmark::DoNotOptimize(ListDefinitions(MakeProfileReader(profile)));
  }
}
BENCHMARK(BM_Listing)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The whole reload off the window's thread: read, list, check, on a real file.
void Reload(benchmark::State& state, const std::string& text) {
  test::TempDir dir;
  const std::filesystem::path file = dir.path() / "korvane.ini";
  std::ofstream(file, std::ios::binary) << text;
  for (auto _ : state) benchmark::DoNotOptimize(ReadDefinitionsFile(file));
  state.counters["bytes"] = static_cast<double>(text.size());
}

void BM_Reload(benchmark::State& state) {
  Reload(state, SectionText(state.range(0)));
}
BENCHMARK(BM_Reload)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// 50 MB: 127 definitions, then notes in a section of their own.
void BM_Reload50MB(benchmark::State& state) {
  std::string text = SectionText(127) + "[Notes]\n";
  for (int note = 0; text.size() < (50u << 20); ++note)
    text += "note" + std::to_string(note) + "=a line the user keeps for the next gig\n";
  Reload(state, text);
}
BENCHMARK(BM_Reload50MB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
}  // namespace korvane
