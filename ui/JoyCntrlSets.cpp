// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's part in sets: switching from the set-up window's box, from the pad's
// switch buttons and from the command line, and the user's saves, renames and deletions.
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

QString TJoyCntrl::setSetButton(int index, const std::string& button) {
  if (index < 0) return QStringLiteral("No set plays: choose one first.");
  PrivateProfile file(host_.settingsFile());
  std::string error;
  if (!host_.sets().setButton(file, index, button, &error)) return QString::fromStdString(error);
  return {};
}

QStringList TJoyCntrl::setNames() const {
  QStringList names;
  for (const SetupSet& set : host_.sets().sets()) names << QString::fromStdString(set.name);
  return names;
}

QString TJoyCntrl::saveSet(const QString& name) {
  const std::string text = name.toStdString();
  if (const std::string problem = SetNameProblem(text); !problem.empty())
    return QString::fromStdString(problem);
  if (settings_.unreadable())
    return QStringLiteral(
        "The settings file could not be read at the start: nothing is saved into it.");
  PrivateProfile file(host_.settingsFile());
  std::string error;
  if (!host_.sets().save(file, {text, host_.setupKeys()}, &error))
    return QStringLiteral("The set could not be saved to %1: %2")
        .arg(QString::fromStdString(file.path().string()), QString::fromStdString(error));
  showActiveSet();
  return {};
}

QString TJoyCntrl::renameSet(int index, const QString& name) {
  if (index < 0) return QStringLiteral("No set plays: choose one first.");
  const std::string text = name.toStdString();
  if (const std::string problem = SetNameProblem(text); !problem.empty())
    return QString::fromStdString(problem);
  PrivateProfile file(host_.settingsFile());
  std::string error;
  if (!host_.sets().rename(file, index, text, &error)) return QString::fromStdString(error);
  showActiveSet();
  return {};
}

QString TJoyCntrl::deleteSet(int index) {
  if (index < 0) return QStringLiteral("No set plays: choose one first.");
  PrivateProfile file(host_.settingsFile());
  std::string error;
  if (!host_.sets().remove(file, index, &error)) return QString::fromStdString(error);
  showActiveSet();
  return {};
}

void TJoyCntrl::setSwitchButtons(const SetSwitchButtons& buttons) {
  host_.sets().setButtons(buttons);
}

}  // namespace korvane
