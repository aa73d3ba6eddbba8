// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's side of the definitions: the lists' context menus, the definitions
// window, and the reload that keeps every choice on its definition.
#include <QContextMenuEvent>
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
         [this](int key, DefinitionKind kind) { host_.dropDefinition(key, kind); }},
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
  const ListSelection& chosen = host_.choices().lists;
  if ((slider ? chosen.x : chosen.b1) == index)
    users << (slider ? QStringLiteral("the horizontal axis") : QStringLiteral("button 1"));
  if ((slider ? chosen.y : chosen.b2) == index)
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

void TJoyCntrl::definitionsRead(const DefinitionsFile& read, bool changed) {
  if (closed_) return;
  if (changed) {
    showLists();
    if (auto* setup = findChild<SetupWindow*>(QString(), Qt::FindDirectChildrenOnly);
        setup && setup->inputs())
      setup->inputs()->setDefinitions(Names(XControllers), Names(b1Controllers));
  }
  if (definitionsWindow_) definitionsWindow_->showDefinitions(read);
}

void TJoyCntrl::showLists() {
  DropDownList* const lists[] = {XControllers, YControllers, b1Controllers, b2Controllers};
  const ListSelection& chosen = host_.choices().lists;
  const int entries[] = {chosen.x, chosen.y, chosen.b1, chosen.b2};
  for (int i = 0; i < kInputs; ++i) {
    DropDownList* list = lists[i];
    const QSignalBlocker blocker(list);
    list->clear();
    for (const std::string& name : host_.listNames(static_cast<ControllerList>(i)))
      list->addItem(QString::fromStdString(name));
    showWaiting(list, host_.waiting(i < kAxes ? DefinitionKind::Slider : DefinitionKind::Button));
    list->setCurrentIndex(entries[i]);
  }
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

}  // namespace korvane
