// SPDX-License-Identifier: GPL-3.0-or-later
// The host's part in the definitions: the settings file followed while it runs, the reload
// that keeps every choice on its definition, and the places the close saves for them.
#include <QFileInfo>
#include <algorithm>
#include <array>
#include <string>

#include "engine/CaptureControl.h"
#include "engine/NotePlayer.h"
#include "engine/ShiftLayer.h"
#include "host/EngineHost.h"

namespace korvane {

namespace {

constexpr int kReloadDelayMs = 100;  // a save is a burst of changes: a new file, a rename

// Calls visit(place) for every list place of `kind` the set-up `pad` of `settings` keeps:
// the further inputs' definitions and, in the axis list, every axis's split.
template <class Settings, class Visit>
void ForEachPlace(Settings& settings, bool pad, DefinitionKind kind, Visit visit) {
  if (kind == DefinitionKind::Slider) {
    if (pad) {
      for (auto& axis : settings.padAxes) visit(axis.definition);
      for (auto& axis : settings.options.padAxes) visit(axis.splitDefinition);
    } else {
      for (auto& axis : settings.axes) visit(axis.definition);
      for (auto& axis : settings.options.axes) visit(axis.splitDefinition);
    }
    return;
  }
  if (pad) {
    for (auto& button : settings.padButtons) visit(button.definition);
    return;
  }
  for (auto& button : settings.buttons) visit(button.definition);
  for (auto& direction : settings.hatDirections) visit(direction.definition);
}

// The same for the records: the set-up they hold now.
template <class Visit>
void ForEachPlace(Records& records, DefinitionKind kind, Visit visit) {
  if (kind == DefinitionKind::Slider) {
    for (FurtherInput& input : records.furtherAxes) visit(input.Definition);
    visit(records.xSlot.SplitDefinition);
    visit(records.ySlot.SplitDefinition);
    for (FurtherInput& input : records.furtherAxes) visit(input.Slot.SplitDefinition);
    return;
  }
  for (FurtherInput& input : records.furtherButtons) visit(input.Definition);
  for (FurtherInput& input : records.hatDirections) visit(input.Definition);
}

ControlSlot& AxisSlot(Records& records, unsigned axis) {
  if (axis < kMainInputs) return axis == 0 ? records.xSlot : records.ySlot;
  return records.further(InputKind::Axis, axis)->Slot;
}

}  // namespace

void EngineHost::followFile() {
  if (following_) return;
  following_ = true;
  reloadTimer_.setSingleShot(true);
  reloadTimer_.setInterval(kReloadDelayMs);
  const auto watch = [this] {
    // A save renames a new file over the old one, which the watcher then loses: the
    // folder tells of it, and the file is watched again. A link is followed to its target.
    const QFileInfo file(QString::fromStdString(settingsFile_.string()));
    QStringList paths = {file.absoluteFilePath(), file.absolutePath()};
    if (file.isSymLink()) {
      const QFileInfo target(file.canonicalFilePath());
      paths << target.absoluteFilePath() << target.absolutePath();
    }
    for (const QString& path : paths) {
      if (QFileInfo::exists(path) && !watcher_.files().contains(path) &&
          !watcher_.directories().contains(path))
        watcher_.addPath(path);
    }
  };
  QObject::connect(&reloadTimer_, &QTimer::timeout, &reloadTimer_, [this, watch] {
    watch();
    reloadDefinitions();
  });
  QObject::connect(&watcher_, &QFileSystemWatcher::fileChanged, &reloadTimer_,
                   qOverload<>(&QTimer::start));
  QObject::connect(&watcher_, &QFileSystemWatcher::directoryChanged, &reloadTimer_,
                   qOverload<>(&QTimer::start));
  watch();
}

void EngineHost::stopFollowing() {
  following_ = false;
  watcher_.disconnect();
  reloadTimer_.stop();
  delete loader_;  // a read under way hands its result to no one
  loader_ = nullptr;
}

void EngineHost::reloadDefinitions() {
  if (!following_) return;
  if (!loader_) {
    loader_ = new DefinitionsLoader(
        settingsFile_, [this](const DefinitionsFile& read) { applyDefinitions(read); },
        &loaderOwner_);
  }
  loader_->request();
}

void EngineHost::applyDefinitions(const DefinitionsFile& read) {
  onOwnThread("applyDefinitions");
  if (!following_) return;
  // What was read goes on playing while the file cannot be read.
  const bool changed = !read.unreadable && read.listed != definitions_;
  if (changed) followChoices(read.listed);
  if (!read.unreadable) {
    // A key the user dropped counts as dropped until a read no longer lists it (a read
    // begun before the deletion may still come).
    std::erase_if(droppedKeys_, [&read](const std::pair<int, DefinitionKind>& dropped) {
      return ListIndexOfKey(read.listed, dropped.second, dropped.first) < 0;
    });
  }
  owner_.definitionsRead(read, changed);
}

void EngineHost::followChoices(const std::vector<ListedDefinition>& now) {
  auto droppedOf = [this](DefinitionKind kind) {
    std::vector<int> keys;
    for (const auto& [key, k] : droppedKeys_)
      if (k == kind) keys.push_back(key);
    return keys;
  };
  // Every choice of a kind, in one row: the two lists, the places the records hold, then
  // those of the set-up they do not hold now (a pad's while a numbered joystick plays),
  // then every input's shift layer choice.
  std::vector<ControlSlot*> shiftSliders, shiftButtons;
  ForEachSlot(records_, [&](InputKind kind, unsigned, ControlSlot& slot) {
    (kind == InputKind::Axis ? shiftSliders : shiftButtons).push_back(&slot);
  });
  GamepadSettings& kept = device_.setUps();
  auto follow = [&](DefinitionKind kind, DefinitionChoice& first, DefinitionChoice& second,
                    std::vector<WaitingDefinition>& waiting, const TemplateTable& table) {
    std::vector<int> choices = {first, second};
    ForEachPlace(records_, kind, [&](DefinitionChoice place) { choices.push_back(place); });
    ForEachPlace(kept, !kept.padLayout, kind, [&](int place) { choices.push_back(place); });
    const std::vector<ControlSlot*>& shifts =
        kind == DefinitionKind::Slider ? shiftSliders : shiftButtons;
    for (const ControlSlot* slot : shifts) choices.push_back(slot->ShiftDefinition);
    FollowedChoices followed =
        FollowChoices(definitions_, waiting, table, now, kind, choices, droppedOf(kind));
    waiting = std::move(followed.waiting);
    first = followed.choices[0];
    second = followed.choices[1];
    std::size_t next = 2;
    ForEachPlace(records_, kind,
                 [&](DefinitionChoice& place) { place = followed.choices[next++]; });
    ForEachPlace(kept, !kept.padLayout, kind,
                 [&](int& place) { place = followed.choices[next++]; });
    for (ControlSlot* slot : shifts) slot->ShiftDefinition = followed.choices[next++];
  };
  const TemplateTable sliders = records_.SliderTemplates, buttons = records_.ButtonTemplates;
  ListSelection& lists = choices_.lists;
  follow(DefinitionKind::Slider, lists.x, lists.y, waitingSliders_, sliders);
  follow(DefinitionKind::Button, lists.b1, lists.b2, waitingButtons_, buttons);

  // The values as the read gave them: the reader sees only what the lists list.
  records_.SliderTemplates = {};
  records_.ButtonTemplates = {};
  names_ = {};
  const DefinitionCounts counts = ReadControllerDefinitions(
      [&now](std::string_view, std::string_view key, std::size_t) {
        const int number = std::stoi(std::string(key));
        for (const ListedDefinition& d : now)
          if (d.key == number) return d.value;
        return std::string();
      },
      records_.SliderTemplates, records_.ButtonTemplates, names_);
  for (std::size_t i = 0; i < waitingSliders_.size(); ++i)
    records_.SliderTemplates[static_cast<std::size_t>(counts.sliders) + i] =
        waitingSliders_[i].played;
  for (std::size_t i = 0; i < waitingButtons_.size(); ++i)
    records_.ButtonTemplates[static_cast<std::size_t>(counts.buttons) + i] =
        waitingButtons_[i].played;
  definitions_ = now;
  // The slots play their definitions as they now read, as a choice in a list makes them;
  // a waiting one plays on what it had. A note an axis's changed definition sounds ends now.
  std::array<ControllerTemplate, kAxisCount> before;
  for (unsigned axis = 0; axis < kAxisCount; ++axis)
    before[axis] = AxisSlot(records_, axis).Template;
  CopyTemplates(records_, choices_.lists);
  for (unsigned axis = 0; axis < kAxisCount; ++axis)
    EndReplacedNotes(AxisSlot(records_, axis), before[axis], services_, midiOut_);
}

SavedControls EngineHost::savedControls() const {
  auto place = [this](DefinitionKind kind, int index) {
    return SavedPlace(CountOf(definitions_, kind), waiting(kind), index);
  };
  const ListSelection& lists = choices_.lists;
  return {choices_.xPause,
          choices_.yPause,
          place(DefinitionKind::Slider, lists.x),
          place(DefinitionKind::Slider, lists.y),
          place(DefinitionKind::Button, lists.b1),
          place(DefinitionKind::Button, lists.b2)};
}

GamepadSettings EngineHost::savedGamepadSettings() const {
  GamepadSettings settings = CurrentGamepadSettings(records_, joystick_, device_.setUps());
  for (const DefinitionKind kind : {DefinitionKind::Slider, DefinitionKind::Button}) {
    const int listed = CountOf(definitions_, kind);
    const std::vector<WaitingDefinition>& waits = waiting(kind);
    for (const bool pad : {false, true}) {
      ForEachPlace(settings, pad, kind,
                   [&](int& place) { place = SavedPlace(listed, waits, place); });
    }
    // The shift layer's choices, of both set-ups, likewise.
    auto layer = [&](auto& inputs) {
      for (LayerKeys& keys : inputs) keys.definition = SavedPlace(listed, waits, keys.definition);
    };
    if (kind == DefinitionKind::Slider) {
      layer(settings.layer.axes);
      layer(settings.layer.padAxes);
    } else {
      layer(settings.layer.buttons);
      layer(settings.layer.hatDirections);
      layer(settings.layer.padButtons);
    }
  }
  return settings;
}

}  // namespace korvane
