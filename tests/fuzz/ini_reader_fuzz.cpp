// SPDX-License-Identifier: GPL-3.0-or-later
// Arbitrary bytes as the text of the settings file. The first bytes name a section and a
// key (a length byte, then the name, for each); the rest is the file. Reads that file,
// writes the named key, and checks that the write reads back, repeats as a no-op, and
// leaves every other key's value as it was; that a batch of writes gives what the same
// writes one by one give; and that removing the key takes it away, only it, and only bytes.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "settings/IniDocument.h"

namespace {

using korvane::IniDocument;
using korvane::SameName;

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

std::string_view TakeName(std::string_view& input) {
  if (input.empty()) return {};
  const std::size_t length =
      std::min<std::size_t>(static_cast<unsigned char>(input[0]) % 16, input.size() - 1);
  const std::string_view name = input.substr(1, length);
  input.remove_prefix(1 + length);
  return name;
}

std::optional<std::string> Owned(std::optional<std::string_view> v) {
  return v ? std::optional<std::string>(*v) : std::nullopt;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::string_view section = TakeName(input);
  const std::string_view key = TakeName(input);

  IniDocument document{std::string(input)};
  const std::pair<std::string_view, std::string_view> probes[] = {
      {"Settings", "Period"}, {"Controllers", "1"}, {"HorisontalAxis", "xChannel"},
      {section, "Period"},    {"Settings", key},    {section, key}};
  std::optional<std::string> before[std::size(probes)];
  for (std::size_t i = 0; i < std::size(probes); ++i) {
    before[i] = Owned(document.value(probes[i].first, probes[i].second));
    if (before[i]) {
      Check(before[i]->find('\n') == std::string::npos);
      korvane::DecimalValue(*before[i]);
    }
  }

  {
    const IniDocument::Write writes[] = {{"Settings", "Period", "30"},
                                         {std::string(section), std::string(key), "1"},
                                         {"HorisontalAxis", "xChannel", "2"},
                                         {std::string(section), "Period", "3"},
                                         {"Settings", std::string(key), "4"}};
    IniDocument oneByOne{std::string(input)};
    bool allWritten = true;
    for (const auto& w : writes) allWritten = oneByOne.set(w.section, w.key, w.value) && allWritten;
    IniDocument batch{std::string(input)};
    if (batch.apply(writes)) {
      Check(allWritten && batch.text() == oneByOne.text());
    } else {
      Check(!allWritten && batch.text() == input);  // one refusal refuses all
    }
  }

  {
    // A removal only takes bytes away, leaves the key unread and every other probe as it was.
    IniDocument removed{std::string(input)};
    const bool had = removed.value(section, key).has_value();
    Check(removed.remove(section, key) == had);
    Check(!removed.value(section, key));
    Check(removed.text().size() <= input.size() && (had || removed.text() == input));
    for (std::size_t i = 0; i < std::size(probes); ++i) {
      if (SameName(probes[i].first, section) && SameName(probes[i].second, key)) continue;
      Check(Owned(removed.value(probes[i].first, probes[i].second)) == before[i]);
    }
  }

  if (!document.set(section, key, "-123")) return 0;
  const std::string written = document.text();
  Check(IniDocument(written).value(section, key) == "-123");
  Check(document.set(section, key, "-123") && document.text() == written);
  for (std::size_t i = 0; i < std::size(probes); ++i) {
    if (SameName(probes[i].first, section) && SameName(probes[i].second, key)) continue;
    Check(Owned(document.value(probes[i].first, probes[i].second)) == before[i]);
  }
  // A longer and a shorter value replace in place and read back.
  Check(document.set(section, key, "a longer value") &&
        document.value(section, key) == "a longer value");
  Check(document.set(section, key, "") && document.value(section, key) == "");
  return 0;
}
