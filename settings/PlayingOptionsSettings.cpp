// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/PlayingOptionsSettings.h"

#include <algorithm>
#include <string>

#include "engine/PlayingOptions.h"
#include "settings/SectionKeys.h"

namespace korvane {

namespace {

constexpr std::size_t kTextBuffer = 32;

struct Rule : KeyRule {
  bool curveName = false;  // written and read as the curve's name
};

constexpr Rule kFlag{{0, 0, 1}};
constexpr Rule kCurve{{0, 0, 3}, true};
constexpr Rule kCurveAmount{{AxisOptions{}.curveAmount, 0, kMaxCurveAmount}};
constexpr Rule kRateTime{{AxisOptions{}.rateTime, kMinRateTime, kMaxRateTime}};

// The keys of one axis's options, in its section.
template <class Options, class Visit>
void VisitAxis(const std::string& section, Options& a, const Rule& sliderList, Visit& visit) {
  visit(section, "Curve", kCurve, a.curve);
  visit(section, "CurveAmount", kCurveAmount, a.curveAmount);
  visit(section, "Rate", kFlag, a.rate);
  visit(section, "RateTime", kRateTime, a.rateTime);
  visit(section, "SplitControllerID", sliderList, a.splitDefinition);
}

// Calls visit(section, key, rule, value) for every key of `options`, section by section:
// the numbered set-up's, then the pad's.
template <class Options, class Visit>
void ForEachKey(Options& options, int sliders, Visit visit) {
  const Rule sliderList{{-1, -1, sliders - 1, true}};
  for (std::size_t i = 0; i < options.axes.size(); ++i)
    VisitAxis(AxisSection(i), options.axes[i], sliderList, visit);
  for (std::size_t i = 0; i < options.buttons.size(); ++i)
    visit("Button" + std::to_string(i + 1), "Toggle", kFlag, options.buttons[i].toggle);
  for (std::size_t i = 0; i < options.hatDirections.size(); ++i) {
    visit("Hat" + std::to_string(i / 4 + 1), std::string(kHatDirectionNames[i % 4]) + "Toggle",
          kFlag, options.hatDirections[i].toggle);
  }
  for (std::size_t i = 0; i < options.padAxes.size(); ++i)
    VisitAxis(PadSection(kPadAxisKeys[i]), options.padAxes[i], sliderList, visit);
  for (std::size_t i = 0; i < options.padButtons.size(); ++i)
    visit(PadSection(kPadButtonKeys[i]), "Toggle", kFlag, options.padButtons[i].toggle);
}

int Read(const ProfileSnapshot& file, std::string_view section, std::string_view key,
         const Rule& rule, int missing) {
  if (rule.curveName) {
    // A marker no value can hold tells a missing key from an empty one.
    constexpr std::string_view kMissing = "\n";
    const std::string name = file.getString(section, key, kMissing, kTextBuffer);
    if (name == kMissing) return missing;
    std::string_view trimmed = name;
    while (!trimmed.empty() && (trimmed.back() == ' ' || trimmed.back() == '\t'))
      trimmed.remove_suffix(1);
    return static_cast<int>(CurveNamed(trimmed).value_or(CurveKind::Linear));
  }
  return Limited(file.getInt(section, key, missing), rule);
}

// The slot of axis or button `index` (numbered from 0), for records const or not.
template <class R>
auto& AxisSlot(R& records, std::size_t axis) {
  if (axis == 0) return records.xSlot;
  if (axis == 1) return records.ySlot;
  return records.furtherAxes[axis - kMainInputs].Slot;
}

template <class R>
auto& ButtonSlot(R& records, std::size_t button) {
  if (button == 0) return records.b1Slot;
  if (button == 1) return records.b2Slot;
  return records.furtherButtons[button - kMainInputs].Slot;
}

}  // namespace

PlayingOptions ReadPlayingOptions(const ProfileSnapshot& file, const DefinitionCounts& definitions,
                                  const PlayingOptions& base) {
  PlayingOptions options = base;
  ForEachKey(options, definitions.sliders,
             [&](std::string_view section, std::string_view key, const Rule& rule, int& value) {
               value = Read(file, section, key, rule, value);
             });
  return options;
}

void ApplyPlayingOptions(const PlayingOptions& options, Records& records, bool pad) {
  // A pad's set-up covers its own controls; the numbered inputs past them play plainly.
  auto axisOptions = [&](std::size_t i) {
    if (!pad) return options.axes[i];
    return i < options.padAxes.size() ? options.padAxes[i] : AxisOptions{};
  };
  auto buttonOptions = [&](std::size_t i) {
    if (!pad) return options.buttons[i];
    return i < options.padButtons.size() ? options.padButtons[i] : ButtonOptions{};
  };
  for (std::size_t i = 0; i < options.axes.size(); ++i) {
    const AxisOptions a = axisOptions(i);
    ControlSlot& slot = AxisSlot(records, i);
    slot.Curve = static_cast<CurveKind>(std::clamp(a.curve, 0, 3));
    slot.CurveAmount = static_cast<std::uint8_t>(std::clamp(a.curveAmount, 0, kMaxCurveAmount));
    slot.Rate = a.rate != 0;
    slot.RateTime = static_cast<std::uint16_t>(std::clamp(a.rateTime, kMinRateTime, kMaxRateTime));
    slot.SplitDefinition = std::clamp(a.splitDefinition, kNoDefinition, kTemplateCount - 1);
  }
  for (std::size_t i = 0; i < options.buttons.size(); ++i)
    ButtonSlot(records, i).Toggle = buttonOptions(i).toggle != 0;
  for (std::size_t i = 0; i < options.hatDirections.size(); ++i)
    records.hatDirections[i].Slot.Toggle = !pad && options.hatDirections[i].toggle != 0;
}

PlayingOptions CurrentPlayingOptions(const Records& records, const PlayingOptions& kept, bool pad) {
  PlayingOptions options = kept;
  auto axisOf = [&](std::size_t i) {
    const ControlSlot& slot = AxisSlot(records, i);
    return AxisOptions{static_cast<int>(slot.Curve), slot.CurveAmount, slot.Rate ? 1 : 0,
                       slot.RateTime, slot.SplitDefinition};
  };
  auto buttonOf = [&](std::size_t i) {
    return ButtonOptions{ButtonSlot(records, i).Toggle ? 1 : 0};
  };
  if (pad) {
    for (std::size_t i = 0; i < options.padAxes.size(); ++i) options.padAxes[i] = axisOf(i);
    for (std::size_t i = 0; i < options.padButtons.size(); ++i) options.padButtons[i] = buttonOf(i);
    return options;
  }
  for (std::size_t i = 0; i < options.axes.size(); ++i) options.axes[i] = axisOf(i);
  for (std::size_t i = 0; i < options.buttons.size(); ++i) options.buttons[i] = buttonOf(i);
  for (std::size_t i = 0; i < options.hatDirections.size(); ++i)
    options.hatDirections[i].toggle = records.hatDirections[i].Slot.Toggle ? 1 : 0;
  return options;
}

namespace {

std::string OptionText(const Rule& rule, int value) {
  return rule.curveName ? std::string(CurveName(static_cast<CurveKind>(value)))
                        : std::to_string(value);
}

}  // namespace

std::vector<IniDocument::Write> PlayingOptionWrites(const PlayingOptions& read,
                                                    const PlayingOptions& now) {
  return ChangedKeys(
      read, now, [](PlayingOptions& options, auto visit) { ForEachKey(options, 0, visit); },
      OptionText);
}

std::vector<IniDocument::Write> PlayingOptionKeys(const PlayingOptions& options) {
  return EveryKey(
      options, [](PlayingOptions& o, auto visit) { ForEachKey(o, 0, visit); }, OptionText);
}

}  // namespace korvane
