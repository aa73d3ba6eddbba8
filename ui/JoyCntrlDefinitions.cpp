// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's side of the definitions: the lists' context menus, the definitions
// window, and the reload that keeps every choice on its definition.
#include <QContextMenuEvent>
#include <QFileInfo>
#include <QMenu>

#include "engine/CaptureControl.h"
#include "settings/PrivateProfile.h"
#include "settings/Settings.h"
#include "ui/DefinitionsWindow.h"
#include "ui/JoyCntrl.h"
#include "ui/JoystickTestWindow.h"

namespace korvane {

namespace {

constexpr int kReloadDelayMs = 100;  // a save is a burst of changes: a new file, a rename
const char* const kDirections[] = {"up", "right", "down", "left"};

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
        {settingsFile_, records_,
         [this](DefinitionKind kind, int index) { return definitionUsers(kind, index); },
         [this] { reloadDefinitions(); }, [this] { return Capturing; }},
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
    return users;
  }
  for (unsigned i = kMainInputs; i < kButtonCount; ++i) {
    if (records_.further(InputKind::Button, i)->Controller == index)
      users << QStringLiteral("button %1").arg(i + 1);
  }
  for (unsigned i = 0; i < kHatDirectionCount; ++i) {
    if (records_.further(InputKind::HatDirection, i)->Controller == index)
      users << QStringLiteral("hat %1 %2")
                   .arg(i / 4 + 1)
                   .arg(QString::fromLatin1(kDirections[i % 4]));
  }
  return users;
}

void TJoyCntrl::reloadDefinitions() {
  if (!initialised_ || settingsUnreadable_ || closed_) return;
  const ProfileSnapshot profile(settingsFile_);
  if (profile.unreadable()) return;  // what was read goes on playing
  std::vector<ListedDefinition> now = ListDefinitions(MakeProfileReader(profile));
  if (now != definitions_) {
    DropDownList* const lists[] = {XControllers, YControllers, b1Controllers, b2Controllers};
    auto kindOf = [](int list) {
      return list < kAxes ? DefinitionKind::Slider : DefinitionKind::Button;
    };
    int chosen[kInputs];
    for (int i = 0; i < kInputs; ++i)
      chosen[i] = FollowChoice(definitions_, now, kindOf(i), lists[i]->currentIndex());
    auto follow = [&](FurtherInput& input, DefinitionKind kind) {
      input.Controller =
          static_cast<std::int16_t>(FollowChoice(definitions_, now, kind, input.Controller));
    };
    for (FurtherInput& input : records_.furtherAxes) follow(input, DefinitionKind::Slider);
    for (FurtherInput& input : records_.furtherButtons) follow(input, DefinitionKind::Button);
    for (FurtherInput& input : records_.hatDirections) follow(input, DefinitionKind::Button);

    records_.SliderTemplates = {};
    records_.ButtonTemplates = {};
    for (DropDownList* list : lists) {
      const QSignalBlocker blocker(list);
      list->clear();
    }
    ReadControllerDefinitions(MakeProfileReader(profile), records_.SliderTemplates,
                              records_.ButtonTemplates, *this);
    definitions_ = std::move(now);
    // The slots play their definitions as they now read, as a choice in a list makes them.
    for (int i = 0; i < kInputs; ++i) lists[i]->setCurrentIndex(chosen[i]);  // no handler
    CopyTemplates(records_, {chosen[0], chosen[1], chosen[2], chosen[3]});
    if (auto* setup = findChild<JoystickTestWindow*>(QString(), Qt::FindDirectChildrenOnly);
        setup && setup->inputs())
      setup->inputs()->setDefinitions(Names(XControllers), Names(b1Controllers));
  }
  if (definitionsWindow_) definitionsWindow_->reload();
}

void TJoyCntrl::watchSettings() {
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
