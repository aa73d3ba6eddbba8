// SPDX-License-Identifier: GPL-3.0-or-later
// Starts Korvane: the main window, then the hidden About box, then the event loop; or,
// from the command line, the rig without any window, or the list of the outputs.
#include <QApplication>
#include <QCoreApplication>
#include <QIcon>
#include <cstdio>

#include "engine/ControllerTemplate.h"
#include "host/OutputList.h"
#include "host/Rig.h"
#include "settings/SetSettings.h"
#include "settings/Settings.h"
#include "system/SystemServices.h"
#include "ui/AboutBox.h"
#include "ui/CommandLine.h"
#include "ui/JoyCntrl.h"
#include "ui/MainWindowLifetime.h"
#include "ui/ProgramConsole.h"
#include "ui/Resources.h"

namespace {

// Without a window: no display needed, nothing of Qt Widgets made.
int RunWithoutWindow(int argc, char** argv, const korvane::CommandLine& options,
                     const std::filesystem::path& settingsFile) {
  const QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("Korvane"));
  const auto services = korvane::CreateSystemServices(settingsFile);
  if (options.listOutputs) return korvane::PrintOutputs(*services, stdout, stderr);
  return korvane::RunRig(*services, settingsFile, {options.output, options.start, options.set});
}

}  // namespace

int main(int argc, char** argv) {
  korvane::UseParentConsole();
  korvane::UseUtf8Arguments(argc, argv);
  korvane::CommandLine options;
  if (const auto exitCode = korvane::HandleCommandLine(argc, argv, options)) return *exitCode;
  const auto settingsFile = options.settings.empty() ? korvane::SettingsFile() : options.settings;
  if (options.listPads) return korvane::ListPads(settingsFile);
  if (options.noWindow || options.listOutputs)
    return RunWithoutWindow(argc, argv, options, settingsFile);

  QApplication app(argc, argv);
  if (const auto exitCode = korvane::RefuseLeftOver(argc, argv)) return *exitCode;
  korvane::InitResources();
  QApplication::setApplicationName(QStringLiteral("Korvane"));
  QApplication::setDesktopFileName(QStringLiteral("org.korvane.Korvane"));
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/korvane.svg")));

  const auto services = korvane::CreateSystemServices(settingsFile);
  korvane::Records records;
  korvane::TJoyCntrl JoyCntrl(*services, records, settingsFile);
  if (!options.output.empty()) {
    const auto output = korvane::OutputOfEntry(*services, options.output);
    if (!output) {
      std::fprintf(stderr, "korvane: no such output: %s (korvane --list-outputs lists them)\n",
                   options.output.c_str());
      return 2;
    }
    JoyCntrl.openAtStart(*output);
  }
  if (!options.set.empty()) {
    // Asked before the window opens, as the rig asks, so that a wrong name ends at once.
    const korvane::SetsRead sets = korvane::ReadSets(korvane::ProfileSnapshot(settingsFile));
    if (korvane::FindSet(sets.sets, options.set) < 0) {
      std::fprintf(stderr, "korvane: %s\n", korvane::NoSuchSetText(options.set, sets.sets).c_str());
      return 2;
    }
    JoyCntrl.playSetAtStart(options.set);
  }
  if (options.start) JoyCntrl.startAtOnce();
  JoyCntrl.show();
  korvane::TAboutBox AboutBox(&JoyCntrl);
  JoyCntrl.setAboutBox(&AboutBox);
  const korvane::MainWindowLifetime lifetime(JoyCntrl);
  return QApplication::exec();
}
