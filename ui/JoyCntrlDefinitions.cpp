// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's side of the definitions: the lists' context menus, the definitions
// window, and the reload that keeps every choice on its definition.
#include <QContextMenuEvent>
#include <QFileInfo>
#include <QMenu>
#include <QStandardItemModel>

#include "engine/CaptureControl.h"
#include "engine/NotePlayer.h"
#include "engine/ShiftLayer.h"
#include "settings/Settings.h"
#include "ui/DefinitionsWindow.h"
#include "ui/JoyCntrl.h"
#include "ui/SetupWindow.h"

namespace korvane {

namespace {

constexpr int kReloadDelayMs = 100;  // a save is a burst of changes: a new file, a rename

QStringList Names(const QComboBox* list) {
  QStringList names;
  for (int i = 0; i < list->count(); ++i) names << list->itemText(i);
  return names;
}

// Calls visit(place) for every list place of `kind` the set-up `pad` of `settings` keeps:
// the further inputs' definitions and, in the axis list, every axis's split.
template <class Visit>
void ForEachPlace(GamepadSettings& settings, bool pad, DefinitionKind kind, Visit visit) {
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

}  // namespace

void TJoyCntrl::connectDefinitionMenus() {
  for (DropDownList* list : {XControllers, YControllers, b1Controllers, b2Controllers}) {
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(list, &QWidget::customContextMenuRequested, this, [this, list](const QPoint& at) {
      const bool sliders = list == XControllers || list == YControllers;
      const ListedDefinition* chosen = AtListIndex(
          host_.definitions(), sliders ? DefinitionKind::Slider : DefinitionKind::Button,
          list->currentIndex());
      auto* menu = new QMenu(this);
      menu->setObjectName(QStringLiteral("definitionsMenu"));
      menu->setAttribute(Qt::WA_DeleteOnClose);
      const int key = chosen ? chosen->key : 0;
      menu->addAction(chosen ? QStringLiteral("Edit \u201C%1\u201D...").arg(list->currentText())
                             : QStringLiteral("Definitions..."),
                      this, [this, key] { editDefinitions(key); });
      if (chosen)
        menu->addAction(QStringLiteral("Definitions..."), this, [this] { editDefinitions(); });
      menu->popup(list->mapToGlobal(at));
    });
  }
}

void TJoyCntrl::editDefinitions(int key) {
  if (!definitionsWindow_) {
    definitionsWindow_ = new DefinitionsWindow(
        {settings_.file(), records_,
         [this](DefinitionKind kind, int index) { return definitionUsers(kind, index); },
         [this] { reloadDefinitions(); }, [this] { return Capturing; },
         [this](int key, DefinitionKind kind) { droppedKeys_.emplace_back(key, kind); }},
        this);
  }
  if (key != 0) definitionsWindow_->selectKey(key);
  definitionsWindow_->show();
  definitionsWindow_->raise();
  definitionsWindow_->activateWindow();
}

QStringList TJoyCntrl::definitionUsers(DefinitionKind kind, int index) {
  QStringList users;
  if (index < 0) return users;
  const bool slider = kind == DefinitionKind::Slider;
  if ((slider ? XControllers : b1Controllers)->currentIndex() == index)
    users << (slider ? QStringLiteral("the horizontal axis") : QStringLiteral("button 1"));
  if ((slider ? YControllers : b2Controllers)->currentIndex() == index)
    users << (slider ? QStringLiteral("the vertical axis") : QStringLiteral("button 2"));
  if (slider) {
    for (unsigned i = kMainInputs; i < kAxisCount; ++i) {
      if (records_.further(InputKind::Axis, i)->Definition == index)
        users << QStringLiteral("axis %1").arg(i + 1);
    }
    if (records_.xSlot.SplitDefinition == index)
      users << QStringLiteral("the horizontal axis's split");
    if (records_.ySlot.SplitDefinition == index)
      users << QStringLiteral("the vertical axis's split");
    for (unsigned i = kMainInputs; i < kAxisCount; ++i) {
      if (records_.further(InputKind::Axis, i)->Slot.SplitDefinition == index)
        users << QStringLiteral("axis %1's split").arg(i + 1);
    }
    return users << shiftLayerUsers(true, index);
  }
  for (unsigned i = kMainInputs; i < kButtonCount; ++i) {
    if (records_.further(InputKind::Button, i)->Definition == index)
      users << QStringLiteral("button %1").arg(i + 1);
  }
  for (unsigned i = 0; i < kHatDirectionCount; ++i) {
    if (records_.further(InputKind::HatDirection, i)->Definition == index)
      users << QStringLiteral("hat %1 %2").arg(i / 4 + 1).arg(HatDirectionName(i).toLower());
  }
  return users << shiftLayerUsers(false, index);
}

QStringList TJoyCntrl::shiftLayerUsers(bool slider, int index) {
  QStringList users;
  ForEachSlot(records_, [&](InputKind kind, unsigned i, const ControlSlot& slot) {
    if ((kind == InputKind::Axis) != slider || slot.ShiftDefinition != index) return;
    const QString input =
        kind == InputKind::HatDirection
            ? QStringLiteral("hat %1 %2").arg(i / 4 + 1).arg(HatDirectionName(i).toLower())
        : kind == InputKind::Axis ? (i == 0   ? QStringLiteral("the horizontal axis")
                                     : i == 1 ? QStringLiteral("the vertical axis")
                                              : QStringLiteral("axis %1").arg(i + 1))
                                  : QStringLiteral("button %1").arg(i + 1);
    users << QStringLiteral("%1 with the shift held").arg(input);
  });
  return users;
}

void TJoyCntrl::reloadDefinitions() {
  if (!initialised_ || settings_.unreadable() || closed_) return;
  if (!definitionsLoader_) {
    definitionsLoader_ = new DefinitionsLoader(
        settings_.file(), [this](const DefinitionsFile& read) { applyDefinitions(read); }, this);
  }
  definitionsLoader_->request();
}

void TJoyCntrl::applyDefinitions(const DefinitionsFile& read) {
  if (closed_) return;
  if (read.unreadable) {  // what was read goes on playing
    if (definitionsWindow_) definitionsWindow_->showDefinitions(read);
    return;
  }
  const std::vector<ListedDefinition>& now = read.listed;
  auto droppedOf = [this](DefinitionKind kind) {
    std::vector<int> keys;
    for (const auto& [key, k] : droppedKeys_)
      if (k == kind) keys.push_back(key);
    return keys;
  };
  if (now != host_.definitions()) {
    DropDownList* const lists[] = {XControllers, YControllers, b1Controllers, b2Controllers};
    // Every choice of a kind, in one row: the two lists, the places the records hold, then
    // those of the set-up they do not hold now (a pad's while a numbered joystick plays),
    // then every input's shift layer choice.
    std::vector<ControlSlot*> shiftSliders, shiftButtons;
    ForEachSlot(records_, [&](InputKind kind, unsigned, ControlSlot& slot) {
      (kind == InputKind::Axis ? shiftSliders : shiftButtons).push_back(&slot);
    });
    auto follow = [&](DefinitionKind kind, DropDownList* first, DropDownList* second,
                      std::vector<WaitingDefinition>& waiting, const TemplateTable& table) {
      std::vector<int> choices = {first->currentIndex(), second->currentIndex()};
      ForEachPlace(records_, kind, [&](DefinitionChoice place) { choices.push_back(place); });
      GamepadSettings& kept = host_.device().setUps();
      ForEachPlace(kept, !kept.padLayout, kind, [&](int place) { choices.push_back(place); });
      const std::vector<ControlSlot*>& shifts =
          kind == DefinitionKind::Slider ? shiftSliders : shiftButtons;
      for (const ControlSlot* slot : shifts) choices.push_back(slot->ShiftDefinition);
      FollowedChoices followed =
          FollowChoices(host_.definitions(), waiting, table, now, kind, choices, droppedOf(kind));
      waiting = std::move(followed.waiting);
      std::size_t next = 2;
      ForEachPlace(records_, kind,
                   [&](DefinitionChoice& place) { place = followed.choices[next++]; });
      ForEachPlace(kept, !kept.padLayout, kind,
                   [&](int& place) { place = followed.choices[next++]; });
      for (ControlSlot* slot : shifts) slot->ShiftDefinition = followed.choices[next++];
      return std::move(followed.choices);
    };
    const TemplateTable sliders = records_.SliderTemplates, buttons = records_.ButtonTemplates;
    const std::vector<int> sliderChoices =
        follow(DefinitionKind::Slider, XControllers, YControllers, waitingSliders_, sliders);
    const std::vector<int> buttonChoices =
        follow(DefinitionKind::Button, b1Controllers, b2Controllers, waitingButtons_, buttons);

    records_.SliderTemplates = {};
    records_.ButtonTemplates = {};
    for (DropDownList* list : lists) {
      const QSignalBlocker blocker(list);
      list->clear();
    }
    // The values as the read gave them: the reader sees only what the lists list.
    const DefinitionCounts counts = ReadControllerDefinitions(
        [&now](std::string_view, std::string_view key, std::size_t) {
          const int number = std::stoi(std::string(key));
          for (const ListedDefinition& d : now)
            if (d.key == number) return d.value;
          return std::string();
        },
        records_.SliderTemplates, records_.ButtonTemplates, *this);
    for (std::size_t i = 0; i < waitingSliders_.size(); ++i)
      records_.SliderTemplates[static_cast<std::size_t>(counts.sliders) + i] =
          waitingSliders_[i].played;
    for (std::size_t i = 0; i < waitingButtons_.size(); ++i)
      records_.ButtonTemplates[static_cast<std::size_t>(counts.buttons) + i] =
          waitingButtons_[i].played;
    showWaiting(XControllers, waitingSliders_);
    showWaiting(YControllers, waitingSliders_);
    showWaiting(b1Controllers, waitingButtons_);
    showWaiting(b2Controllers, waitingButtons_);
    host_.setDefinitions(now);
    const int chosen[kInputs] = {sliderChoices[0], sliderChoices[1], buttonChoices[0],
                                 buttonChoices[1]};
    // The slots play their definitions as they now read, as a choice in a list makes them;
    // a waiting one plays on what it had.
    for (int i = 0; i < kInputs; ++i) lists[i]->setCurrentIndex(chosen[i]);  // no handler
    auto axisSlot = [this](unsigned axis) -> ControlSlot& {
      if (axis < kMainInputs) return axis == 0 ? records_.xSlot : records_.ySlot;
      return records_.further(InputKind::Axis, axis)->Slot;
    };
    std::array<ControllerTemplate, kAxisCount> before;
    for (unsigned axis = 0; axis < kAxisCount; ++axis) before[axis] = axisSlot(axis).Template;
    host_.setListSelection({chosen[0], chosen[1], chosen[2], chosen[3]});
    CopyTemplates(records_, host_.choices().lists);
    // A note an axis's changed definition sounds ends now.
    for (unsigned axis = 0; axis < kAxisCount; ++axis)
      EndReplacedNotes(axisSlot(axis), before[axis], services_, MidiOut);
    if (auto* setup = findChild<SetupWindow*>(QString(), Qt::FindDirectChildrenOnly);
        setup && setup->inputs())
      setup->inputs()->setDefinitions(Names(XControllers), Names(b1Controllers));
  }
  // A key the user dropped counts as dropped until a read no longer lists it (a read begun
  // before the deletion may still come).
  std::erase_if(droppedKeys_, [&now](const std::pair<int, DefinitionKind>& dropped) {
    return ListIndexOfKey(now, dropped.second, dropped.first) < 0;
  });
  if (definitionsWindow_) definitionsWindow_->showDefinitions(read);
}

void TJoyCntrl::showWaiting(DropDownList* list, const std::vector<WaitingDefinition>& waiting) {
  auto* model = qobject_cast<QStandardItemModel*>(list->model());
  for (const WaitingDefinition& w : waiting) {
    const QString name = QString::fromStdString(w.definition.name);
    list->addItem(QStringLiteral("%1 (missing)").arg(name));
    const int index = list->count() - 1;
    list->setItemData(
        index,
        QStringLiteral("\u201C%1\u201D (key %2) is not in the settings file now. Its inputs "
                       "play it as it was, and take it again when it comes back.")
            .arg(name)
            .arg(w.definition.key),
        Qt::ToolTipRole);
    if (model) model->item(index)->setEnabled(false);  // waiting is not a choice to make
  }
}

int TJoyCntrl::savedChoice(const DropDownList* list) const {
  const bool sliders = list == XControllers || list == YControllers;
  const DefinitionKind kind = sliders ? DefinitionKind::Slider : DefinitionKind::Button;
  return SavedPlace(CountOf(host_.definitions(), kind), sliders ? waitingSliders_ : waitingButtons_,
                    list->currentIndex());
}

GamepadSettings TJoyCntrl::savedGamepadSettings() const {
  GamepadSettings settings =
      CurrentGamepadSettings(records_, host_.joystick(), host_.device().setUps());
  for (const DefinitionKind kind : {DefinitionKind::Slider, DefinitionKind::Button}) {
    const int listed = CountOf(host_.definitions(), kind);
    const auto& waiting = kind == DefinitionKind::Slider ? waitingSliders_ : waitingButtons_;
    for (const bool pad : {false, true}) {
      ForEachPlace(settings, pad, kind,
                   [&](int& place) { place = SavedPlace(listed, waiting, place); });
    }
    // The shift layer's choices, of both set-ups, likewise.
    auto layer = [&](auto& inputs) {
      for (LayerKeys& keys : inputs) keys.definition = SavedPlace(listed, waiting, keys.definition);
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

void TJoyCntrl::watchSettings() {
  reloadTimer_.setSingleShot(true);
  reloadTimer_.setInterval(kReloadDelayMs);
  const auto watch = [this] {
    // A save renames a new file over the old one, which the watcher then loses: the
    // folder tells of it, and the file is watched again. A link is followed to its target.
    const QFileInfo file(QString::fromStdString(settings_.file().string()));
    QStringList paths = {file.absoluteFilePath(), file.absolutePath()};
    if (file.isSymLink()) {
      const QFileInfo target(file.canonicalFilePath());
      paths << target.absoluteFilePath() << target.absolutePath();
    }
    for (const QString& path : paths) {
      if (QFileInfo::exists(path) && !settingsWatcher_.files().contains(path) &&
          !settingsWatcher_.directories().contains(path))
        settingsWatcher_.addPath(path);
    }
  };
  connect(&reloadTimer_, &QTimer::timeout, this, [this, watch] {
    watch();
    reloadDefinitions();
  });
  connect(&settingsWatcher_, &QFileSystemWatcher::fileChanged, &reloadTimer_,
          qOverload<>(&QTimer::start));
  connect(&settingsWatcher_, &QFileSystemWatcher::directoryChanged, &reloadTimer_,
          qOverload<>(&QTimer::start));
  watch();
}

}  // namespace korvane
