// SPDX-License-Identifier: GPL-3.0-or-later
// Runs the INI fuzz target without libFuzzer, so the test command exercises it in every
// build: each file of the seed corpus as it is, then deterministic mutations of them.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

int Run(const std::string& input) {
  return LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
}

// Bytes that steer the INI parser: line breaks, brackets, separators, quotes, blanks.
constexpr char kInteresting[] =
    "\r\n[]=;#\"' \t\xEF\xBB\xBF"
    "0123456789-+";

std::string Mutate(std::string s, std::mt19937& random) {
  const int edits = 1 + static_cast<int>(random() % 8);
  for (int i = 0; i < edits; ++i) {
    const std::size_t at = s.empty() ? 0 : random() % (s.size() + 1);
    const char c = (random() % 2) ? kInteresting[random() % (sizeof kInteresting - 1)]
                                  : static_cast<char>(random());
    switch (random() % 3) {
      case 0:
        s.insert(at, 1, c);
        break;
      case 1:
        if (at < s.size()) s[at] = c;
        break;
      default:
        if (at < s.size()) s.erase(at, 1 + random() % 4);
        break;
    }
  }
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s CORPUS_DIRECTORY\n", argv[0]);
    return 2;
  }
  std::vector<std::string> seeds;
  for (const auto& entry : std::filesystem::directory_iterator(argv[1])) {
    std::ifstream in(entry.path(), std::ios::binary);
    seeds.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  if (seeds.empty()) return 2;
  for (const std::string& seed : seeds) Run(seed);

  std::mt19937 random(20240611);
  constexpr int kMutations = 20000;
  for (int i = 0; i < kMutations; ++i) Run(Mutate(seeds[random() % seeds.size()], random));
  std::printf("%zu seeds and %d mutations passed\n", seeds.size(), kMutations);
  return 0;
}
