// SPDX-License-Identifier: GPL-3.0-or-later
// Starts Korvane: the main window, then the hidden About box, then the event loop.
#include <QApplication>
#include <QIcon>

#include "engine/ControllerTemplate.h"
#include "settings/Settings.h"
#include "system/SystemServices.h"
#include "ui/AboutBox.h"
#include "ui/CommandLine.h"
#include "ui/JoyCntrl.h"
#include "ui/MainWindowLifetime.h"
#include "ui/Resources.h"

int main(int argc, char** argv) {
  if (const auto exitCode = korvane::HandleCommandLine(argc, argv)) return *exitCode;
  QApplication app(argc, argv);
  korvane::InitResources();
  QApplication::setApplicationName(QStringLiteral("Korvane"));
  QApplication::setDesktopFileName(QStringLiteral("org.korvane.Korvane"));
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/korvane.svg")));

  const auto settingsFile = korvane::SettingsFile();
  const auto services = korvane::CreateSystemServices(settingsFile);
  korvane::Records records;
  korvane::TJoyCntrl JoyCntrl(*services, records, settingsFile);
  JoyCntrl.show();
  korvane::TAboutBox AboutBox(&JoyCntrl);
  JoyCntrl.setAboutBox(&AboutBox);
  const korvane::MainWindowLifetime lifetime(JoyCntrl);
  return QApplication::exec();
}
