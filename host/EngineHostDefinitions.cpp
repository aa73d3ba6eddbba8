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
  // Every choice, in the one walk: the four lists', the set-up the records hold, and the
  // one they do not hold now (a pad's while a numbered joystick plays).
  GamepadSettings all = CurrentGamepadSettings(records_, joystick_, device_.setUps());
  ListSelection& lists = choices_.lists;
  auto follow = [&](DefinitionKind kind, std::vector<WaitingDefinition>& waiting,
                    const TemplateTable& table) {
    std::vector<DefinitionChoice> choices;
    ForEachChoice(all, lists, [&](const ChoiceKey& key, DefinitionChoice& choice) {
      if (key.kind == kind) choices.push_back(choice);
    });
    FollowedChoices followed =
        FollowChoices(definitions_, waiting, table, now, kind, choices, droppedOf(kind));
    waiting = std::move(followed.waiting);
    std::size_t next = 0;
    ForEachChoice(all, lists, [&](const ChoiceKey& key, DefinitionChoice& choice) {
      if (key.kind == kind) choice = followed.choices[next++];
    });
  };
  const TemplateTable sliders = records_.SliderTemplates, buttons = records_.ButtonTemplates;
  follow(DefinitionKind::Slider, waitingSliders_, sliders);
  follow(DefinitionKind::Button, waitingButtons_, buttons);
  ApplyChoices(all, records_);
  device_.setUps() = all;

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
    EndReplacedNotes(services_, midiOut_, AxisSlot(records_, axis), before[axis]);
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
  ListSelection lists = choices_.lists;
  settings.names = SavedChoices(settings, lists, definitions_, waitingSliders_, waitingButtons_);
  return settings;
}

}  // namespace korvane
