// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's part in sets: what it shows when the host switched, and the set-up
// window's Sets box handed to the host, which switches and edits them.
#include "ui/JoyCntrl.h"
#include "ui/SetupWindow.h"
#include "ui/StatusStrip.h"

namespace korvane {

void TJoyCntrl::setSwitched(const LoadedSettings& shown) {
  settings_.show(shown);
  Start->setChecked(Capturing);
  if (auto* window = findChild<SetupWindow*>(QString(), Qt::FindDirectChildrenOnly)) {
    window->setupChanged();
    if (window->sets()) window->sets()->refresh();
  }
  showActiveSet();
}

void TJoyCntrl::showActiveSet() {
  const int active = host_.sets().active();
  const QString name =
      active < 0 ? QString() : QString::fromStdString(host_.sets().sets()[active].name);
  setWindowTitle(name.isEmpty() ? QStringLiteral("Korvane")
                                : QStringLiteral("Korvane - %1").arg(name));
  Strip->showSet(name);
}

QString TJoyCntrl::HostSets::setSetButton(int index, const std::string& button) {
  return QString::fromStdString(host_.setSetButton(index, button));
}

QStringList TJoyCntrl::HostSets::setNames() const {
  QStringList names;
  for (const SetupSet& set : host_.sets().sets()) names << QString::fromStdString(set.name);
  return names;
}

QString TJoyCntrl::HostSets::edited(const std::string& error) {
  if (error.empty()) window_.showActiveSet();
  return QString::fromStdString(error);
}

QString TJoyCntrl::HostSets::saveSet(const QString& name) {
  return edited(host_.saveSet(name.toStdString()));
}

QString TJoyCntrl::HostSets::renameSet(int index, const QString& name) {
  return edited(host_.renameSet(index, name.toStdString()));
}

QString TJoyCntrl::HostSets::deleteSet(int index) {
  return edited(host_.deleteSet(index));
}

QString TJoyCntrl::HostSets::exportSet(int index, const QString& file) {
  return QString::fromStdString(host_.exportSet(index, file.toStdString()));
}

QString TJoyCntrl::HostSets::importSet(const SetupSet& set) {
  return edited(host_.importSet(set));
}

void TJoyCntrl::HostSets::setSwitchButtons(const SetSwitchButtons& buttons) {
  host_.sets().setButtons(buttons);
}

}  // namespace korvane
