// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's side of the definitions: the lists' context menus, the definitions
// window, and the reload that keeps every choice on its definition.
#include <QContextMenuEvent>
#include <QFileInfo>
#include <QMenu>
#include <QStandardItemModel>

#include "engine/CaptureControl.h"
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

}  // namespace

void TJoyCntrl::connectDefinitionMenus() {
  for (DropDownList* list : {XControllers, YControllers, b1Controllers, b2Controllers}) {
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(list, &QWidget::customContextMenuRequested, this, [this, list](const QPoint& at) {
      const bool sliders = list == XControllers || list == YControllers;
      const ListedDefinition* chosen =
          AtListIndex(definitions_, sliders ? DefinitionKind::Slider : DefinitionKind::Button,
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
      if (records_.further(InputKind::Axis, i)->Controller == index)
        users << QStringLiteral("axis %1").arg(i + 1);
    }
    return users << shiftLayerUsers(true, index);
  }
  for (unsigned i = kMainInputs; i < kButtonCount; ++i) {
    if (records_.further(InputKind::Button, i)->Controller == index)
      users << QStringLiteral("button %1").arg(i + 1);
  }
  for (unsigned i = 0; i < kHatDirectionCount; ++i) {
    if (records_.further(InputKind::HatDirection, i)->Controller == index)
      users << QStringLiteral("hat %1 %2").arg(i / 4 + 1).arg(HatDirectionName(i).toLower());
  }
  return users << shiftLayerUsers(false, index);
}

QStringList TJoyCntrl::shiftLayerUsers(bool slider, int index) {
  QStringList users;
  ForEachSlot(records_, [&](InputKind kind, unsigned i, const ControlSlot& slot) {
    if ((kind == InputKind::Axis) != slider || slot.ShiftController != index) return;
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
  if (now != definitions_) {
    DropDownList* const lists[] = {XControllers, YControllers, b1Controllers, b2Controllers};
    // Every choice of a kind, in one row: the two lists, then the further inputs.
    std::vector<FurtherInput*> furtherSliders, furtherButtons;
    for (FurtherInput& input : records_.furtherAxes) furtherSliders.push_back(&input);
    for (FurtherInput& input : records_.furtherButtons) furtherButtons.push_back(&input);
    for (FurtherInput& input : records_.hatDirections) furtherButtons.push_back(&input);
    // The shift layer's choices, every input's, after those.
    std::vector<ControlSlot*> shiftSliders, shiftButtons;
    ForEachSlot(records_, [&](InputKind kind, unsigned, ControlSlot& slot) {
      (kind == InputKind::Axis ? shiftSliders : shiftButtons).push_back(&slot);
    });
    auto follow = [&](DefinitionKind kind, DropDownList* first, DropDownList* second,
                      const std::vector<FurtherInput*>& further,
                      std::vector<WaitingDefinition>& waiting, const TemplateTable& table) {
      std::vector<int> choices = {first->currentIndex(), second->currentIndex()};
      for (const FurtherInput* input : further) choices.push_back(input->Controller);
      for (const ControlSlot* slot : kind == DefinitionKind::Slider ? shiftSliders : shiftButtons)
        choices.push_back(slot->ShiftController);
      FollowedChoices followed =
          FollowChoices(definitions_, waiting, table, now, kind, choices, droppedOf(kind));
      waiting = std::move(followed.waiting);
      return std::move(followed.choices);
    };
    const TemplateTable sliders = records_.SliderTemplates, buttons = records_.ButtonTemplates;
    const std::vector<int> sliderChoices =
        follow(DefinitionKind::Slider, XControllers, YControllers, furtherSliders, waitingSliders_,
               sliders);
    const std::vector<int> buttonChoices =
        follow(DefinitionKind::Button, b1Controllers, b2Controllers, furtherButtons,
               waitingButtons_, buttons);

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
    definitions_ = now;
    const int chosen[kInputs] = {sliderChoices[0], sliderChoices[1], buttonChoices[0],
                                 buttonChoices[1]};
    for (std::size_t i = 0; i < furtherSliders.size(); ++i)
      furtherSliders[i]->Controller = static_cast<std::int16_t>(sliderChoices[i + 2]);
    for (std::size_t i = 0; i < furtherButtons.size(); ++i)
      furtherButtons[i]->Controller = static_cast<std::int16_t>(buttonChoices[i + 2]);
    for (std::size_t i = 0; i < shiftSliders.size(); ++i)
      shiftSliders[i]->ShiftController =
          static_cast<std::int16_t>(sliderChoices[i + 2 + furtherSliders.size()]);
    for (std::size_t i = 0; i < shiftButtons.size(); ++i)
      shiftButtons[i]->ShiftController =
          static_cast<std::int16_t>(buttonChoices[i + 2 + furtherButtons.size()]);
    // The slots play their definitions as they now read, as a choice in a list makes them;
    // a waiting one plays on what it had.
    for (int i = 0; i < kInputs; ++i) lists[i]->setCurrentIndex(chosen[i]);  // no handler
    CopyTemplates(records_, {chosen[0], chosen[1], chosen[2], chosen[3]});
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
  return SavedPlace(CountOf(definitions_, kind), sliders ? waitingSliders_ : waitingButtons_,
                    list->currentIndex());
}

GamepadSettings TJoyCntrl::savedGamepadSettings() const {
  GamepadSettings settings = CurrentGamepadSettings(records_, host_.joystick(), gamepadKept_);
  const int sliders = CountOf(definitions_, DefinitionKind::Slider);
  const int buttons = CountOf(definitions_, DefinitionKind::Button);
  for (auto& axis : settings.axes)
    axis.controller = SavedPlace(sliders, waitingSliders_, axis.controller);
  for (auto& button : settings.buttons)
    button.controller = SavedPlace(buttons, waitingButtons_, button.controller);
  for (auto& direction : settings.hatDirections)
    direction.controller = SavedPlace(buttons, waitingButtons_, direction.controller);
  for (auto& axis : settings.padAxes)
    axis.controller = SavedPlace(sliders, waitingSliders_, axis.controller);
  for (auto& button : settings.padButtons)
    button.controller = SavedPlace(buttons, waitingButtons_, button.controller);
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
